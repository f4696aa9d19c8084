// Start-up on damaged bundles: a bundle the game cannot run without gives the damaged-files notice
// in the player's language (and one error naming the file and the reason); the others degrade.
#include <fstream>
#include <functional>

#include "engine/assets/Texture2D.h"
#include "engine/runtime/Player.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ui/DamagedFilesScreen.h"
#include "game/ui/UIRoot.h"
#include "tests/unit/game_core/GameFixture.h"

namespace quelt::testing {
namespace {

// The first half stays as it was, its magic included, so the loader finds a known format that ends
// too early.
void Truncate(const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }

// Changes one byte and keeps the size, so the damage has to be found by the checksum rather than
// by the length. The xor with a non-zero value alters the byte whatever it was.
void FlipLastByte(const fs::path& file) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(-1, std::ios::end);
    char c = 0;
    f.get(c);
    // The read moved the position past the byte, and a file stream needs a seek anyway when it
    // turns from reading to writing.
    f.seekp(-1, std::ios::end);
    f.put(char(c ^ 0x5a));
}

void OverwriteMagic(const fs::path& file) {
    // Opening with in and out together keeps the contents; out alone would empty the file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.write("ZIP!", 4);
}

// One way of damaging the bundles, with what the error line must then contain. apply runs after
// the fixture has written intact bundles and before the game starts.
struct Damage {
    const char* name;
    const char* bundle;  // the file the error names
    const char* reason;  // in the error line
    // Writing class here declares DamagedFilesTest ahead of its definition, which itself comes
    // before the table that uses it.
    std::function<void(class DamagedFilesTest&)> apply;
};
// GoogleTest finds this overload by argument type and prints the name in its messages instead of
// the bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Starts each test from a full set of intact bundles and collects the errors logged from then on.
// The helpers are public because the lambdas in kDamages are not members and call them on the test
// object.
class DamagedFilesTest : public GameFixture {
public:
    void SetUp() override {
        GameFixture::SetUp();
        // One test calls TearDown and SetUp again on the same object, so what an earlier round
        // recorded has to be dropped here.
        m_Events.clear();
        m_Errors.clear();
        engine::Log::SetEcho(false);
        m_LogId = engine::Log::AddListener([this](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Error || t == engine::LogType::Exception) m_Errors.push_back(m);
        });
        WriteBundles({{"LevelInfo", kLevelInfo}, {"Language", kLanguage}}, {"bgm_main", "effect_click"});
        // Cleared once more after the bundles are written, so that only errors from the game's
        // start are counted.
        m_Errors.clear();
    }
    void TearDown() override {
        // The listener captures this, so it has to go before the test object does.
        engine::Log::RemoveListener(m_LogId);
        engine::Log::SetEcho(true);
        GameFixture::TearDown();
    }
    // The top-most canvas, as drawn.
    static engine::Canvas* TopCanvas() {
        auto canvases = engine::Canvas::RootCanvases();
        return canvases.empty() ? nullptr : canvases.back();
    }
    using GameFixture::BundleFile;
    using GameFixture::WritePrefabs;
    // Replaces the whole bundle with just the given tables, so a table left out is really absent
    // from a file that is otherwise valid. "LevelInfo" is stored as "GameData_LevelInfo", the name
    // that the error line shows.
    void WriteGamedatas(const std::map<std::string, std::string>& tables) {
        engine::BundleWriter w;
        for (auto& [name, text] : tables) w.Add("GameData_" + name, engine::AssetType::TextAsset, text);
        ASSERT_TRUE(w.WriteFile(BundleFile("gamedatas")));
    }

    std::vector<std::string> m_Errors;
    int m_LogId = 0;
};

// The first four rows spoil or remove the file itself. The others write a readable bundle whose
// contents are missing or unusable, so opening it succeeds and a later step of the start has to
// notice.
const Damage kDamages[] = {
    {"MissingPrefabs", "prefabs", "cannot open the file", [](DamagedFilesTest& t) { fs::remove(t.BundleFile("prefabs")); }},
    {"TruncatedPrefabs", "prefabs", "truncated", [](DamagedFilesTest& t) { Truncate(t.BundleFile("prefabs")); }},
    {"CorruptGamedatas", "gamedatas", "checksum mismatch", [](DamagedFilesTest& t) { FlipLastByte(t.BundleFile("gamedatas")); }},
    {"TexturesOfAnotherFormat", "textures", "bad magic", [](DamagedFilesTest& t) { OverwriteMagic(t.BundleFile("textures")); }},
    {"PrefabsWithoutUIRoot", "prefabs", "no object template \"UIRoot\"",
     [](DamagedFilesTest& t) { t.WritePrefabs({{"Window_Start", R"({ "name": "Window_Start" })"}}); }},
    {"UIRootWithoutScreenRoot", "prefabs", "makes no screen root",
     [](DamagedFilesTest& t) { t.WritePrefabs({{"UIRoot", R"({ "name": "UIRoot", "components": [ { "type": "Canvas" } ] })"}}); }},
    {"UIRootNotJson", "prefabs", "Template \"UIRoot\"",
     [](DamagedFilesTest& t) { t.WritePrefabs({{"UIRoot", R"({ "name": "UIRoot", )"}}); }},
    {"GamedatasWithoutLanguage", "gamedatas", "no data table \"GameData_Language\"",
     [](DamagedFilesTest& t) { t.WriteGamedatas({{"LevelInfo", kLevelInfo}}); }},
    {"GamedatasWithoutLevelInfo", "gamedatas", "no data table \"GameData_LevelInfo\"",
     [](DamagedFilesTest& t) { t.WriteGamedatas({{"Language", kLanguage}}); }},
};

struct Reader {
    const char* name;
    engine::SystemLanguage system;
    std::string inMessage;  // a part of the notice in the language the game picks for it
    engine::FontFace face;
};
void PrintTo(const Reader& r, std::ostream* os) { *os << r.name; }
// German has no notice of its own in this table and expects the English one, in the same face as
// English.
const Reader kReaders[] = {
    {"English", engine::SystemLanguage::English, "Please reinstall the game.", engine::FontFace::SimplifiedChinese},
    {"Japanese", engine::SystemLanguage::Japanese, "再インストールしてください", engine::FontFace::Japanese},
    {"German", engine::SystemLanguage::German, "Please reinstall the game.", engine::FontFace::SimplifiedChinese},
    {"ChineseTraditional", engine::SystemLanguage::ChineseTraditional, "請重新安裝遊戲", engine::FontFace::TraditionalChinese},
};

// Each damage is combined with each reader: 9 x 4 = 36 tests.
class DamagedBundleTest : public DamagedFilesTest, public ::testing::WithParamInterface<std::tuple<Damage, Reader>> {};

TEST_P(DamagedBundleTest, GivesTheNoticeInThePlayersLanguage) {
    const auto& [damage, reader] = GetParam();
    // Set before StartGame, as the game picks the language of the notice from it.
    m_Engine.Settings().systemLanguage = reader.system;
    damage.apply(*this);
    GameManager* gm = StartGame();
    // The damaged path also ends in the initialised state, so IsFilesDamaged() is what tells the
    // two outcomes apart.
    ASSERT_TRUE(RunUntilInitialised(gm));
    Frames(600);  // ten seconds on the notice

    EXPECT_TRUE(gm->IsFilesDamaged());
    EXPECT_EQ(Count("init_done"), 0);
    // Counted after the long wait, so a notice reported twice would be seen.
    EXPECT_EQ(Count("files_damaged"), 1);
    EXPECT_EQ(UIRoot::Instance(), nullptr) << "no half-built game under the notice";
    engine::Canvas* top = TopCanvas();
    ASSERT_NE(top, nullptr) << "nothing on screen";
    EXPECT_EQ(top->GetGameObject()->GetName(), DamagedFilesScreen::kObjectName);
    EXPECT_TRUE(top->GetGameObject()->ActiveInHierarchy());
    auto* text = top->GetComponentInChildren<engine::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->GetText().find(reader.inMessage), std::string::npos) << text->GetText();
    EXPECT_EQ(text->GetFace(), reader.face);
    top->SetScreenSize({1080, 1920});  // what drawing does each frame; this engine draws nothing
    engine::Rect onScreen = top->ScreenBounds(text->GetRectTransform());
    // A text rect that had collapsed would pass the edge checks below, so its width is checked as
    // well.
    EXPECT_GT(onScreen.width, 500);
    EXPECT_GE(onScreen.XMin(), 0);
    EXPECT_LE(onScreen.XMax(), 1080);

    // Exactly one error is allowed: follow-on errors from steps that went ahead without the bundle
    // would fail here.
    ASSERT_EQ(m_Errors.size(), 1u) << "first: " << (m_Errors.empty() ? "none" : m_Errors[0]);
    EXPECT_NE(m_Errors[0].find(BundleFile(damage.bundle).string()), std::string::npos) << m_Errors[0];
    EXPECT_NE(m_Errors[0].find(damage.reason), std::string::npos) << m_Errors[0];
}

INSTANTIATE_TEST_SUITE_P(Bundles, DamagedBundleTest, ::testing::Combine(::testing::ValuesIn(kDamages), ::testing::ValuesIn(kReaders)),
                         [](const auto& info) {
                             // Gives names such as MissingPrefabs_English. GoogleTest accepts only
                             // letters, digits and underscores here and needs unique names, which
                             // binds the name fields of both tables.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// What degraded gracefully before still does: the game starts and plays on.
TEST_F(DamagedFilesTest, TheSoundsAndOthersBundlesOnlyDegrade) {
    const Damage degrading[] = {
        {"MissingSounds", "sounds", "cannot open the file", [](DamagedFilesTest& t) { fs::remove(t.BundleFile("sounds")); }},
        {"CorruptSounds", "sounds", "checksum mismatch", [](DamagedFilesTest& t) { FlipLastByte(t.BundleFile("sounds")); }},
        {"TruncatedOthers", "others", "truncated", [](DamagedFilesTest& t) { Truncate(t.BundleFile("others")); }},
    };
    for (const Damage& damage : degrading) {
        SCOPED_TRACE(damage.name);
        // GoogleTest has already called SetUp, so each round first closes the open fixture and
        // then builds a new one with intact bundles. The last round is closed by GoogleTest's own
        // TearDown.
        TearDown();
        SetUp();
        damage.apply(*this);
        GameManager* gm = StartGame();
        ASSERT_TRUE(RunUntilInitialised(gm));
        Frames(120);
        EXPECT_FALSE(gm->IsFilesDamaged());
        EXPECT_EQ(Count("init_done"), 1);
        EXPECT_EQ(Count("files_damaged"), 0);
        EXPECT_NE(UIRoot::Instance(), nullptr);
        ASSERT_FALSE(m_Errors.empty());
        // Only the first error is checked, since a game that plays on without a bundle may log
        // more than one.
        EXPECT_NE(m_Errors[0].find(BundleFile(damage.bundle).string()), std::string::npos) << m_Errors[0];
        EXPECT_NE(m_Errors[0].find(damage.reason), std::string::npos) << m_Errors[0];
    }
}

// The notice as drawn: the player's software renderer on a phone screen, the system font.
TEST_F(DamagedFilesTest, TheNoticeIsDrawn) {
    fs::remove(BundleFile("prefabs"));
    engine::PlayerOptions options;
    options.headless = true;
    options.width = 1080;
    options.height = 1920;
    // The player takes over the fixture's settings, and only the language is changed.
    options.settings = m_Engine.Settings();
    options.settings.systemLanguage = engine::SystemLanguage::Korean;
    engine::Player player(options);
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    // The limit of 600 frames keeps a start that never finishes from hanging the test; the next
    // check then fails instead.
    for (int i = 0; i < 600 && !gm->IsInitialised(); ++i) player.Frame();
    ASSERT_TRUE(gm->IsFilesDamaged());
    for (int i = 0; i < 30; ++i) player.Frame();

    DamagedFilesScreen* screen = gm->GetDamagedFilesScreen();
    ASSERT_NE(screen, nullptr);
    engine::Texture2D shot(1080, 1920);
    ASSERT_TRUE(player.CaptureInto(shot));
    auto* canvas = screen->GetComponent<engine::Canvas>();
    engine::Color32 panel = engine::Color32::From(screen->Panel()->GetColor());
    // The texture's rows are counted from the top, so height 0 above the bottom edge is row 1919.
    auto pixel = [&](int x, int yUp) { return shot.GetPixel32(x, 1919 - yUp); };
    auto differs = [&](engine::Color32 a) {
        // The differences of the three channels are added up: 20 in each makes 60 and still counts
        // as panel, so faint glyph edges are ignored.
        return std::abs(a.r - panel.r) + std::abs(a.g - panel.g) + std::abs(a.b - panel.b) > 60;
    };
    // The panel covers the screen: its colour in every corner.
    for (auto [x, y] : {std::pair{2, 2}, {1077, 2}, {2, 1917}, {1077, 1917}}) EXPECT_FALSE(differs(pixel(x, y))) << x << "," << y;
    // Glyphs inside the text's rect, and only near the middle of the screen where it is centred.
    engine::Rect r = canvas->ScreenBounds(screen->MessageText()->GetRectTransform());
    int inked = 0, inkedAway = 0;
    // Every second column is sampled, so the 2000 required below are sampled pixels, about half of
    // those really inked.
    for (int y = 0; y < 1920; ++y)
        for (int x = 0; x < 1080; x += 2) {
            if (!differs(pixel(x, y))) continue;
            bool inside = x >= r.XMin() && x < r.XMax() && y >= r.YMin() && y < r.YMax();
            (inside && std::abs(y - 960) < 300 ? inked : inkedAway) += 1;
        }
    EXPECT_GT(inked, 2000) << "no text drawn";
    // A single differing pixel outside the text's rect, or 300 or more rows from the middle, fails
    // the test.
    EXPECT_EQ(inkedAway, 0);
}

}  // namespace
}  // namespace quelt::testing
