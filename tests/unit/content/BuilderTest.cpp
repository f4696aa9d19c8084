// The content builder on small content folders written by each test: what lands in which bundle,
// what the engine reads back, which faults stop the build (and that a stopped build writes
// nothing), and that rebuilding is byte-identical and served from the cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/templates/ComponentRegistry.h"
#include "engine/templates/EngineComponents.h"
#include "engine/templates/Template.h"
#include "tests/unit/assets/AssetTestSupport.h"
#include "tools/content/Builder.h"

using namespace engine;
using engine::test::TempDir;
namespace fs = std::filesystem;

namespace {

// The five content bundles in build order, then the manifest bundle, which carries the platform's
// name. Tests walk this list to compare or look for the files on disk.
const char* const kAllBundles[] = {"gamedatas", "textures", "prefabs", "sounds", "others", "Linux"};

// Replaces a file that is already there, which the rebuild tests use to change content between
// runs. Binary mode keeps the bytes as given, and the temporary stream is closed before the
// function returns, so a build started next sees the whole file.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A missing file reads as an empty string, so two missing files compare equal; a caller comparing
// bundles must also know that they exist.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// 40 x 30, left half red, right half blue.
const char* const kDoorSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 40 30">)"
    R"(<rect x="0" y="0" width="20" height="30" fill="#ff0000"/><rect x="20" y="0" width="20" height="30" fill="#0000ff"/></svg>)";
// It has no viewBox and gets no sidecar, so it stands for a picture built at its natural 12 x 7
// size. The fill covers it all, leaving no margin to trim.
const char* const kKeySvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="7"><rect width="12" height="7" fill="#00ff00"/></svg>)";
// Exactly a quarter of a second at 8 kHz.
const char* const kClickSfx = "length 0.25\nrate 8000\nlayer sine\n  dur 0.2\n  freq 440\n  env 0.01 0 1 0.05\n";

// A language row is a key and seven texts, eight entries in all; the fault cases below break this
// by leaving one out or leaving one blank.
const char* const kLanguage =
    R"({"Datas":[{"Data":["100","开始","Start","スタート","시작","Empezar","Commencer","Старт"]}]})";

// A window with a sliced door image, a sound, a button calling the sound, and a nested template.
const char* const kWindow = R"({
  "name": "Window_Start",
  "components": [ { "type": "Image", "fields": { "m_Sprite": "door", "m_Type": "Sliced" } } ],
  "children": [
    { "name": "Sound", "components": [ { "type": "AudioSource", "fields": { "m_Clip": "effect_click" } } ] },
    { "name": "Go", "components": [
        { "type": "Image", "fields": { "m_Sprite": "key" } },
        { "type": "Button", "fields": { "m_TargetGraphic": "Go",
            "m_OnClick": [ { "target": "Sound", "component": "AudioSource", "method": "Play" } ] } } ] },
    { "name": "Badge", "template": "Badge" } ]
})";
// Names the picture by its texture, key_tex, where the window's button names the sprite, key. Both
// lead to the same image.
const char* const kBadge = R"({ "name": "Badge", "components": [ { "type": "RawImage", "fields": { "m_Texture": "key_tex" } } ] })";

// A level-like component whose door the template must name.
class Doorway : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> m_DoorClose;
    // Required makes an unset reference a build error, which the "required reference left unset"
    // case depends on.
    void Reflect(engine::Reflector& r) { r.Required("m_DoorClose", m_DoorClose); }
};

// Gives a test its own content, output and cache folders under one temporary directory. A test
// writes sources with Put, builds them with Run, and then looks at the result through Open or at
// the raw bundle files through Read.
class Builder : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEngineComponents();
        // The registry is a singleton that outlives a single test, while SetUp runs before each of
        // them, so Doorway is registered just the first time.
        if (!engine::ComponentRegistry::Instance().Find("Doorway"))
            engine::ComponentRegistry::Instance().Register<Doorway>("Doorway");
        // A fatal failure here keeps the test body from running, so nothing is written or removed
        // when there is no temporary directory.
        ASSERT_FALSE(m_Tmp.Path().empty());
    }

    fs::path Content() const { return m_Tmp / "content"; }
    // Different names let one test keep several builds side by side and compare them.
    fs::path Out(const std::string& n = "out") const { return m_Tmp / n; }
    void Put(const std::string& rel, const std::string& text) const { Write(Content() / rel, text); }

    // A folder with something of every kind.
    void WriteFullContent() const {
        Put("tables/Language.json", kLanguage);
        Put("tables/LevelInfo.json", R"({"Datas":[{"Data":["0","Door"]},{"Data":["1","Key"]}]})");
        Put("art/ui/door.svg", kDoorSvg);
        // The sidecar is matched to door.svg by its folder and stem, and changes both the size and
        // the border of the sprite.
        Put("art/ui/door.json", R"({"scale": 2, "border": [3, 4, 5, 6]})");
        Put("textures/icons/key.svg", kKeySvg);
        Put("sounds/effect_click.sfx", kClickSfx);
        Put("templates/Window_Start.json", kWindow);
        Put("templates/parts/Badge.json", kBadge);
        Put("others/config.json", R"({"ads": false})");
        // Together with the README this checks that stray files neither reach a bundle nor raise a
        // warning.
        Put("others/.hidden.swp", "editor leftovers");
        Put("art/README.md", "notes, not content");
    }

    content::BuildResult Run(const std::string& out = "out") const {
        content::BuildOptions o;
        o.contentDir = Content();
        o.outDir = Out(out);
        // The cache lies outside the output folder, so builds into "a" and "b" share it and
        // removing an output does not empty it.
        o.cacheDir = m_Tmp / "cache";
        // Two jobs, so the fixed entry order and the byte-identical rebuild are checked with work
        // running in parallel.
        o.jobs = 2;
        return content::BuildContent(o);
    }

    // Looks for the six known bundle files and nothing else; any one of them counts as output.
    // Fault tests need it to be false.
    bool AnyBundleWritten(const std::string& out = "out") const {
        for (const char* b : kAllBundles)
            if (fs::exists(content::BundlePath(Out(out), "Linux", b))) return true;
        return false;
    }

    // The caller owns the bundle. Whether it could be read is asked with IsValid on the result.
    std::unique_ptr<AssetBundle> Open(const std::string& bundle, const std::string& out = "out") const {
        return AssetBundle::LoadFromFile(content::BundlePath(Out(out), "Linux", bundle));
    }

    // One error to a line, streamed into assertions so that a failed build explains itself in the
    // test log.
    static std::string Errors(const content::BuildResult& r) {
        std::string s;
        for (auto& e : r.errors) s += e + "\n";
        return s;
    }

    TempDir m_Tmp;
};

// Both parts must stand in the same message. Searching for them separately would let the place
// from one error and the reason from another pass together.
bool HasError(const content::BuildResult& r, const std::string& a, const std::string& b) {
    for (auto& e : r.errors)
        if (e.find(a) != std::string::npos && e.find(b) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST_F(Builder, BuildsSixBundlesTheEngineReads) {
    WriteFullContent();
    content::BuildResult r = Run();
    ASSERT_TRUE(r.ok) << Errors(r);
    EXPECT_TRUE(r.warnings.empty());  // notes and hidden files are passed over quietly
    // Five content bundles and the manifest bundle.
    ASSERT_EQ(r.bundles.size(), 6u);

    auto manifestBundle = Open("Linux");
    ASSERT_TRUE(manifestBundle->IsValid());
    AssetBundleManifest* manifest = manifestBundle->LoadManifest();
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifestBundle->AssetNames(), std::vector<std::string>{"AssetBundleManifest"});
    // The manifest lists the content bundles in build order and leaves out the bundle it lives in.
    EXPECT_EQ(manifest->GetAllAssetBundles(),
              (std::vector<std::string>{"gamedatas", "textures", "prefabs", "sounds", "others"}));

    // Order counts, since the names are compared as vectors. A picture gives two entries, the
    // texture with the _tex suffix and then the sprite, and the decode-ahead list comes last.
    // Tables get the GameData_ prefix before their file stem; files from others/ keep the bare
    // stem.
    std::map<std::string, std::vector<std::string>> expectedNames = {
        {"gamedatas", {"GameData_Language", "GameData_LevelInfo"}},
        {"textures", {"door_tex", "door", "key_tex", "key", "DecodeAhead"}},
        {"prefabs", {"Window_Start", "Badge"}},  // by path: "W" sorts before "p"
        {"sounds", {"effect_click"}},
        {"others", {"config"}},
    };
    // Stops before the manifest bundle, which was checked above and has no entry in expectedNames.
    for (size_t i = 0; i < 5; ++i) {
        const std::string name = content::kBundleNames[i];
        auto b = Open(name);
        ASSERT_TRUE(b->IsValid()) << name;
        // A name missing from the map would be inserted with an empty list, so this comparison
        // would fail rather than be skipped.
        EXPECT_EQ(b->AssetNames(), expectedNames[name]) << name;
        EXPECT_EQ(r.bundles[i].name, name);
        EXPECT_EQ(r.bundles[i].entries, expectedNames[name].size());
        EXPECT_EQ(r.bundles[i].bytes, fs::file_size(content::BundlePath(Out(), "Linux", name)));
    }

    auto data = Open("gamedatas");
    TextAsset* language = data->LoadAsset<TextAsset>("GameData_Language");
    ASSERT_NE(language, nullptr);
    // A single language table passes through unchanged, down to the byte.
    EXPECT_EQ(language->GetText(), kLanguage);

    auto prefabs = Open("prefabs");
    TemplateAsset* window = prefabs->LoadAsset<TemplateAsset>("Window_Start");
    ASSERT_NE(window, nullptr);
    // Compared as parsed JSON, so the spacing of the stored text does not matter, but its content
    // does.
    EXPECT_EQ(window->Document(), nlohmann::json::parse(kWindow));

    auto others = Open("others");
    TextAsset* config = others->LoadAsset<TextAsset>("config");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetText(), R"({"ads": false})");

    // The first window's pictures, its nested template's too, for the loader to decode ahead.
    auto textures = Open("textures");
    TextAsset* ahead = textures->LoadAsset<TextAsset>(AssetBundle::kDecodeAheadName);
    ASSERT_NE(ahead, nullptr);
    // Texture names, one to a line with a newline after the last. The key is reached twice,
    // through the button's sprite and through the nested Badge, yet is listed once.
    EXPECT_EQ(ahead->GetText(), "door_tex\nkey_tex\n");
}

// Only the templates named as the first window's put their pictures in the decode-ahead list; with
// none of them present there is no list.
TEST_F(Builder, OnlyTheFirstWindowsPicturesAreDecodedAhead) {
    WriteFullContent();
    // Options are filled in by hand because Run leaves firstWindowTemplates at its default.
    content::BuildOptions o;
    o.contentDir = Content();
    o.outDir = Out();
    o.cacheDir = m_Tmp / "cache";
    o.jobs = 2;
    // Badge uses key_tex alone, so the door drops out of the list although Window_Start is still
    // built.
    o.firstWindowTemplates = {"Badge"};
    content::BuildResult r = content::BuildContent(o);
    ASSERT_TRUE(r.ok) << Errors(r);
    TextAsset* ahead = Open("textures")->LoadAsset<TextAsset>(AssetBundle::kDecodeAheadName);
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(ahead->GetText(), "key_tex\n");

    // No template of this name exists in the content. That is not a fault: the build succeeds and
    // leaves the list out.
    o.firstWindowTemplates = {"Window_Settings"};
    r = content::BuildContent(o);
    ASSERT_TRUE(r.ok) << Errors(r);
    // This build went to the same folder as the one before, so it also shows that the earlier
    // bundle with its list was replaced.
    EXPECT_FALSE(Open("textures")->Contains(AssetBundle::kDecodeAheadName));
}

TEST_F(Builder, SvgBecomesASpriteOfItsSizeTimesTheScale) {
    WriteFullContent();
    content::BuildResult r = Run();
    ASSERT_TRUE(r.ok) << Errors(r);
    auto b = Open("textures");

    Sprite* door = b->LoadAsset<Sprite>("door");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(door->GetTexture(), nullptr);
    // The same object, not an equal copy: the sprite refers to the texture that the bundle hands
    // out under its own name.
    EXPECT_EQ(door->GetTexture(), b->LoadAsset<Texture2D>("door_tex"));
    EXPECT_EQ(door->GetTexture()->Width(), 80);  // 40 x 30 at scale 2
    EXPECT_EQ(door->GetTexture()->Height(), 60);
    EXPECT_EQ(door->GetRect().width, 80);
    EXPECT_EQ(door->GetRect().height, 60);
    EXPECT_EQ(door->GetPivot().x, 0.5f);
    EXPECT_EQ(door->GetPivot().y, 0.5f);
    // The sidecar's [3, 4, 5, 6] times the scale of 2.
    EXPECT_EQ(door->GetBorder(), (SpriteBorder{6, 8, 10, 12}));  // drawn at scale 1, scaled with it
    // The picture itself, not just its size: red on the left, blue on the right.
    Color32 left = door->GetTexture()->GetPixel32(10, 30), right = door->GetTexture()->GetPixel32(70, 30);
    // The colours meet at x = 40 of 80. Sampling at 10 and 70 stays clear of blended pixels along
    // that edge, and y = 30 is mid-height, so the row order does not matter.
    EXPECT_EQ(left, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(right, (Color32{0, 0, 255, 255}));

    Sprite* key = b->LoadAsset<Sprite>("key");  // from textures/, natural size, no sidecar
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetRect().width, 12);
    EXPECT_EQ(key->GetRect().height, 7);
    EXPECT_TRUE(key->GetBorder().IsZero());
}

// A picture mostly transparent is cut to its visible part plus one clear pixel; the sprite keeps
// the whole picture's size and puts the part where it was. Pictures with little to cut are kept
// whole (the key), and so are those templates name as textures.
TEST_F(Builder, TransparentMarginsAreTrimmedAndTheSpriteKeepsItsPlace) {
    WriteFullContent();
    // 100 x 80, red block at x 60..70, y 10..30 from the top.
    Put("art/spot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80">)"
                        R"(<rect x="60" y="10" width="10" height="20" fill="#ff0000"/></svg>)");
    content::BuildResult r = Run();
    ASSERT_TRUE(r.ok) << Errors(r);
    auto b = Open("textures");
    Sprite* spot = b->LoadAsset<Sprite>("spot");
    ASSERT_TRUE(spot && spot->GetTexture());
    // The block is 10 x 20, and one clear pixel on either side makes 12 x 22.
    EXPECT_EQ(spot->GetTexture()->Width(), 12);
    EXPECT_EQ(spot->GetTexture()->Height(), 22);
    EXPECT_EQ(spot->FullSize(), (Vector2{100, 80}));
    // Each side is the distance from the picture's edge to the block, less the clear pixel: left
    // 60 - 1, bottom 80 - 30 - 1, right 100 - 70 - 1, top 10 - 1. Added to the texture they give
    // the full size back: 59 + 12 + 29 = 100 and 49 + 22 + 9 = 80.
    EXPECT_EQ(spot->GetTrim(), (SpriteBorder{59, 49, 29, 9}));  // left, bottom, right, top
    EXPECT_EQ(spot->GetTexture()->GetPixel32(0, 0).a, 0) << "one clear pixel all round";
    // This and the next check are opposite corners of the red block inside the 12 x 22 texture, so
    // a cut that is off by one in either direction shows up.
    EXPECT_EQ(spot->GetTexture()->GetPixel32(1, 1), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(spot->GetTexture()->GetPixel32(10, 20), (Color32{255, 0, 0, 255}));
    EXPECT_TRUE(b->LoadAsset<Sprite>("key")->GetTrim().IsZero());
    EXPECT_TRUE(b->LoadAsset<Sprite>("door")->GetTrim().IsZero()) << "sliced";
}

TEST_F(Builder, RecipeBecomesAClipOfItsLength) {
    // No other content folder exists in this test, so the builder must also accept their absence.
    Put("sounds/effect_click.sfx", kClickSfx);
    content::BuildResult r = Run();
    ASSERT_TRUE(r.ok) << Errors(r);
    auto b = Open("sounds");
    AudioClip* clip = b->LoadAsset<AudioClip>("effect_click");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Frequency(), 8000);
    EXPECT_EQ(clip->Channels(), 1);
    // 0.25 s at 8000 Hz. The recipe's length line decides this, not the layer's dur of 0.2, which
    // would come to 1600 frames.
    EXPECT_EQ(clip->FrameCount(), 2000u);
}

TEST_F(Builder, EmptyContentStillGivesEveryBundle) {
    fs::create_directories(Content());
    content::BuildResult r = Run();
    ASSERT_TRUE(r.ok) << Errors(r);
    // The engine can then open the same set of files whatever the content holds.
    for (const char* name : kAllBundles) {
        auto b = Open(name);
        EXPECT_TRUE(b->IsValid()) << name;
    }
    // The manifest is still there, even though it describes empty bundles.
    EXPECT_EQ(Open("Linux")->Count(), 1u);
}

// Each fault, alone in otherwise sound content, must stop the build with the file and the place
// inside it named, and leave the output folder empty.
TEST_F(Builder, FaultsStopTheBuildNamingFileAndPlace) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        // Starts at the content folder's name, and the test adds the ": " that must follow it, so
        // a message naming a deeper or shallower place does not match.
        const char* where;   // file and path as the message must name them
        const char* reason;
    };
    // Places are written as a path from the root, with the component type in brackets and #n for
    // the n-th child when it has no name. A template goes by its file stem, as the cycle case
    // shows: the object is called A, but the message says Self. The border case asks for 30 + 30
    // of a picture 40 wide, and the message names the picture rather than the sidecar. The last
    // two cases clash with art/door.svg, which claims both "door" and "door_tex".
    const Case cases[] = {
        {"duplicate table key", "tables/LevelInfo.json", R"({"Datas":[{"Data":["7","a"]},{"Data":["7","b"]}]})",
         "content/tables/LevelInfo.json: Datas[1].Data[0]", "duplicate key \"7\""},
        {"short language row", "tables/Language.json", R"({"Datas":[{"Data":["100","a","b","c","d","e","f"]}]})",
         "content/tables/Language.json: Datas[0]", "has 7 entries"},
        {"empty language text", "tables/Language.json", R"({"Datas":[{"Data":["100","a","b","","d","e","f","g"]}]})",
         "content/tables/Language.json: Datas[0].Data[3]", "no text"},
        {"table without Datas", "tables/Bad.json", R"({"Rows":[]})", "content/tables/Bad.json", "\"Datas\""},
        {"table not JSON", "tables/Bad.json", R"({"Datas":[)", "content/tables/Bad.json", "not valid JSON"},
        {"unknown component", "templates/Level0.json",
         R"({"name":"Level0","children":[{"name":"Door","components":[{"type":"Imag"}]}]})",
         "content/templates/Level0.json: root/Door[Imag]", "unknown component \"Imag\""},
        {"unknown field", "templates/Level0.json",
         R"({"name":"Level0","children":[{"name":"Door","components":[{"type":"Image","fields":{"m_Sprit":"door"}}]}]})",
         "content/templates/Level0.json: root/Door[Image]", "unknown field \"m_Sprit\""},
        {"unknown sprite", "templates/Level0.json",
         R"({"name":"Level0","children":[{"name":"Door","components":[{"type":"Image","fields":{"m_Sprite":"door_clsoed"}}]}]})",
         "content/templates/Level0.json: root/Door[Image].m_Sprite", "unknown asset \"door_clsoed\""},
        {"texture named as a sprite", "templates/Level0.json",
         R"({"name":"Level0","components":[{"type":"Image","fields":{"m_Sprite":"door_tex"}}]})",
         "content/templates/Level0.json: root[Image].m_Sprite", "unknown asset \"door_tex\""},
        {"unknown clip", "templates/Level0.json",
         R"({"name":"Level0","components":[{"type":"AudioSource","fields":{"m_Clip":"effect_clik"}}]})",
         "content/templates/Level0.json: root[AudioSource].m_Clip", "unknown asset \"effect_clik\""},
        {"unknown object path", "templates/Level0.json",
         R"({"name":"Level0","components":[{"type":"Button","fields":{"m_TargetGraphic":"Nowhere"}}]})",
         "content/templates/Level0.json: root[Button].m_TargetGraphic", "no object at path \"Nowhere\""},
        {"unknown method", "templates/Level0.json",
         R"({"name":"Level0","components":[{"type":"AudioSource"},{"type":"Button","fields":{"m_OnClick":[{"target":"","component":"AudioSource","method":"Explode"}]}}]})",
         "content/templates/Level0.json: root[Button].m_OnClick[0]", "unknown method \"AudioSource.Explode\""},
        {"unknown nested template", "templates/Level0.json", R"({"name":"Level0","children":[{"template":"Missing"}]})",
         "content/templates/Level0.json: root/#0", "unknown template \"Missing\""},
        {"template nesting itself", "templates/Self.json",
         R"({"name":"A","children":[{"template":"Self"},{"template":"Self"},{"template":"Self"}]})",
         "content/templates/Self.json: root/#0", "template cycle: Self -> Self"},
        {"required reference left unset", "templates/Level0.json",
         R"({"name":"Level0","components":[{"type":"Doorway"}]})",
         "content/templates/Level0.json: root[Doorway].m_DoorClose", "required reference is not set"},
        {"sidecar key", "art/door.json", R"({"scael": 2})", "content/art/door.json", "unknown key \"scael\""},
        {"border over the picture", "art/door.json", R"({"border": [30, 0, 30, 0]})", "content/art/door.svg",
         "border is larger"},
        {"broken svg", "art/broken.svg", "<svg xmlns=", "content/art/broken.svg", "rsvg-convert failed"},
        {"bad recipe", "sounds/effect_bad.sfx", "layer sine\n  fizz 3\n", "content/sounds/effect_bad.sfx", "line 2"},
        {"same picture name in two folders", "textures/door.svg", kKeySvg, "content/textures/door.svg",
         "already used by content/art/door.svg"},
        {"a picture named like a texture", "textures/door_tex.svg", kKeySvg, "content/textures/door_tex.svg",
         "\"door_tex\" is already used by content/art/door.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Wiping the content removes the fault of the previous case; wiping the output keeps
        // AnyBundleWritten from seeing files that this case did not produce.
        fs::remove_all(Content());
        fs::remove_all(Out());
        // The sound part of the content. Several cases refer to this door or collide with it, so
        // it has to be there for them to fail for the stated reason.
        Put("art/door.svg", kDoorSvg);
        Put("sounds/effect_click.sfx", kClickSfx);
        Put(c.file, c.text);
        content::BuildResult r = Run();
        EXPECT_FALSE(r.ok);
        // Asks for the expected message to be among the errors, without ruling out others beside
        // it.
        EXPECT_TRUE(HasError(r, std::string(c.where) + ": ", c.reason)) << Errors(r);
        EXPECT_TRUE(r.bundles.empty());
        EXPECT_FALSE(AnyBundleWritten());
    }
}

// Templates that only go wrong together: each refused with one error naming its file.
TEST_F(Builder, TemplatesThatExpandWithoutEndStopTheBuild) {
    // 30 objects, nested 30 x 30 times: no cycle, but past the object budget.
    std::string leaf = R"({"name":"Leaf","children":[)";
    // The root and 29 children make 30 objects; the comma goes before all but the first child.
    for (int i = 0; i < 29; ++i) leaf += std::string(i ? "," : "") + R"({"name":"L)" + std::to_string(i) + "\"}";
    leaf += "]}";
    // A template whose 30 children are all instances of the nested one. Row comes to 1 + 30 * 30 =
    // 901 objects and Wide to 1 + 30 * 901 = 27031.
    auto nesting = [](const std::string& name, const std::string& nested) {
        std::string doc = R"({"name":")" + name + R"(","children":[)";
        for (int i = 0; i < 30; ++i) doc += std::string(i ? "," : "") + R"({"template":")" + nested + "\"}";
        return doc + "]}";
    };
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::map<std::string, std::string> errors;  // file: place and reason
    };
    const std::string budget = "more than " + std::to_string(Templates::kMaxObjects) + " objects";
    // Templates are expanded from each file in turn, so the A and B cycle is reported twice, from
    // either end. A name in angle brackets marks an object that is an instance of that template;
    // B's own root is one, of A. In the second case Leaf and Row stay within the budget, so Wide
    // alone is refused.
    const Case cases[] = {
        {"a cycle through another template",
         {{"templates/A.json", R"({"name":"A","children":[{"name":"Hold","children":[{"template":"B"}]}]})"},
          {"templates/B.json", R"({"template":"A","overrides":{"Hold":{"active":false}}})"}},
         {{"content/templates/A.json: root/Hold/#0<B>", "template cycle: A -> B -> A"},
          {"content/templates/B.json: root<A>/Hold/#0", "template cycle: B -> A -> B"}}},
        {"a wide template past the budget",
         {{"templates/Leaf.json", leaf}, {"templates/Row.json", nesting("Row", "Leaf")},
          {"templates/Wide.json", nesting("Wide", "Row")}},
         {{"content/templates/Wide.json: root/", budget}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Content());
        fs::remove_all(Out());
        for (auto& [file, text] : c.files) Put(file, text);
        content::BuildResult r = Run();
        EXPECT_FALSE(r.ok);
        // The exact count matters here: a template that goes wrong at many of its objects must
        // still give one error, not one for each of them.
        EXPECT_EQ(r.errors.size(), c.errors.size()) << Errors(r);
        for (auto& [where, why] : c.errors) EXPECT_TRUE(HasError(r, where, why)) << where << "\n" << Errors(r);
        EXPECT_FALSE(AnyBundleWritten());
    }
}

TEST_F(Builder, AFailedBuildLeavesTheLastGoodBundles) {
    WriteFullContent();
    ASSERT_TRUE(Run().ok);
    std::map<std::string, std::string> before;
    // Taken after a build known to have succeeded, so these are real bundle bytes and not the
    // empty strings of missing files.
    for (const char* b : kAllBundles) before[b] = Read(content::BundlePath(Out(), "Linux", b));

    Put("sounds/effect_new.sfx", kClickSfx);  // a good change beside a bad one
    // Replaces the good window with one that names an unknown sprite.
    Put("templates/Window_Start.json", R"({"name":"W","components":[{"type":"Image","fields":{"m_Sprite":"nope"}}]})");
    content::BuildResult r = Run();
    EXPECT_FALSE(r.ok);
    // The new sound adds no error of its own, so the template is what stopped the build.
    ASSERT_EQ(r.errors.size(), 1u) << Errors(r);
    // The sounds bundle must be unchanged too, although its own new content was fine: either the
    // whole set is replaced or none of it.
    for (const char* b : kAllBundles) EXPECT_EQ(Read(content::BundlePath(Out(), "Linux", b)), before[b]) << b;
}

TEST_F(Builder, RebuildIsByteIdenticalAndComesFromTheCache) {
    WriteFullContent();
    content::BuildResult first = Run("a");
    ASSERT_TRUE(first.ok) << Errors(first);
    // Tables, templates and the files in others/ are not counted.
    EXPECT_EQ(first.cacheMisses, 3);  // two SVGs, one recipe
    EXPECT_EQ(first.cacheHits, 0);

    // Goes to a second folder, so the first build stays for comparison and the hits can come from
    // the cache alone.
    content::BuildResult second = Run("b");
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.cacheMisses, 0);
    EXPECT_EQ(second.cacheHits, 3);
    for (const char* b : kAllBundles) {
        std::string a = Read(content::BundlePath(Out("a"), "Linux", b));
        // Without this check two missing files would pass as identical.
        EXPECT_FALSE(a.empty()) << b;
        EXPECT_EQ(a, Read(content::BundlePath(Out("b"), "Linux", b))) << b;
    }

    // A new scale is a new picture, and only that one is redone.
    Put("art/ui/door.json", R"({"scale": 1})");
    content::BuildResult third = Run("c");
    ASSERT_TRUE(third.ok) << Errors(third);
    // The door is drawn again; the key and the click still match their cache entries.
    EXPECT_EQ(third.cacheMisses, 1);
    EXPECT_EQ(third.cacheHits, 2);
    // The natural width of 40 at scale 1, so the old 80-pixel picture was not reused.
    EXPECT_EQ(Open("textures", "c")->LoadAsset<Sprite>("door")->GetRect().width, 40);
    EXPECT_EQ(Read(content::BundlePath(Out("c"), "Linux", "sounds")),
              Read(content::BundlePath(Out("a"), "Linux", "sounds")));

    // A damaged cache file is redone, not trusted.
    for (auto& e : fs::recursive_directory_iterator(m_Tmp / "cache"))
        if (e.path().extension() == ".wav") Write(e.path(), "garbage");
    // The cached clip is now unreadable, while the pictures are intact, including the door cached
    // at scale 1 by the third build.
    content::BuildResult fourth = Run("d");
    ASSERT_TRUE(fourth.ok) << Errors(fourth);
    EXPECT_EQ(fourth.cacheMisses, 1);
    // Making the clip anew from its recipe gives the same bytes as the very first build.
    EXPECT_EQ(Read(content::BundlePath(Out("d"), "Linux", "sounds")),
              Read(content::BundlePath(Out("a"), "Linux", "sounds")));
}

TEST_F(Builder, AMissingRasteriserIsNamed) {
    Put("art/door.svg", kDoorSvg);
    content::BuildOptions o;
    o.contentDir = Content();
    o.outDir = Out();
    o.cacheDir = m_Tmp / "cache";
    // A path inside the temporary directory where no program was put, so starting the rasteriser
    // has to fail.
    o.rsvgConvert = (m_Tmp / "no-such-program").string();
    content::BuildResult r = content::BuildContent(o);
    EXPECT_FALSE(r.ok);
    // Differs from the "rsvg-convert failed" of the broken picture case: there the program ran and
    // refused its input, here it could not be started, and the message says which path was tried.
    EXPECT_TRUE(HasError(r, "no-such-program", "cannot run it")) << Errors(r);
    EXPECT_FALSE(AnyBundleWritten());
}

TEST(BuilderHash, Sha256MatchesKnownDigests) {
    // Padding adds one byte and an 8-byte length, so 56 bytes become 65 and spill into a second
    // 64-byte block. The 1000-byte text covers many blocks: 15 full ones and 40 bytes over.
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (auto& [text, digest] : cases) EXPECT_EQ(content::Sha256Hex(text.data(), text.size()), digest) << text.size();
}

// The language table is written by topic in content/language/; the bundle holds them as one.
TEST_F(Builder, LanguageFilesMergeIntoOneTableWithIdsUniqueAcrossThem) {
    Put("language/common.json", R"({"Datas":[{"Data":["100","语言","Language","言語","언어","Idioma","Langue","Язык"]}]})");
    Put("language/levels.json", R"({"Datas":[{"Data":["Level0H","提示","Hint","ヒント","힌트","Pista","Indice","Подсказка"]}]})");
    auto r = Run();
    ASSERT_TRUE(r.ok) << Errors(r);
    auto gamedatas = Open("gamedatas");
    // The merged table has the name that a single tables/Language.json would get, so a reader
    // cannot tell the two layouts apart.
    auto* table = gamedatas->LoadAsset<TextAsset>("GameData_Language");
    ASSERT_NE(table, nullptr);
    auto doc = nlohmann::json::parse(table->GetText());
    ASSERT_EQ(doc["Datas"].size(), 2u);
    // Rows from common.json come before those from levels.json. The key also shows that ids need
    // not be numbers.
    EXPECT_EQ(doc["Datas"][1]["Data"][0], "Level0H");

    // Valid by itself: its one id clashes with a row in another file.
    Put("language/windows.json", R"({"Datas":[{"Data":["100","a","b","c","d","e","f","g"]}]})");
    auto dup = Run("dup");
    EXPECT_FALSE(dup.ok);
    // The place counts rows within windows.json, hence Datas[0], though two rows were merged
    // before it. The message also names the file that used the id first.
    EXPECT_TRUE(HasError(dup, "content/language/windows.json: Datas[0].Data[0]", "duplicate key \"100\" (first in content/language/common.json"))
        << Errors(dup);
}
