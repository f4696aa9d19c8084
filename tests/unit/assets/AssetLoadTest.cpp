// Loading assets out of a bundle: types, the cache, listing, decode failures, lifetimes; and the
// decoders the bundle uses (PNG, sprite descriptions).
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "AssetTestSupport.h"
#include "engine/assets/AssetBundle.h"

using namespace engine;
using namespace engine::test;

namespace {

// Checks with EXPECT because a gtest ASSERT cannot be used in a function that returns a value. The
// caller owns the bundle, and with it the assets loaded from it.
std::unique_ptr<AssetBundle> OpenSample() {
    auto b = AssetBundle::LoadFromMemory(Sample::Writer().Build(), "sample.quelt3d");
    EXPECT_TRUE(b && b->IsValid());
    return b;
}

// Which classes each entry type loads as; everything else must give null.
struct TypedLoads {
    // The order of these members is a contract: Probe and the table of expected results both fill
    // the struct by position.
    bool text, texture, sprite, clip, tpl, font, manifest;
};
// Asks for one name as all seven classes in turn, from left to right, so requests of the wrong
// class come both before and after the right one.
TypedLoads Probe(AssetBundle& b, const std::string& name) {
    return {b.LoadAsset<TextAsset>(name) != nullptr,     b.LoadAsset<Texture2D>(name) != nullptr,
            b.LoadAsset<Sprite>(name) != nullptr,        b.LoadAsset<AudioClip>(name) != nullptr,
            b.LoadAsset<TemplateAsset>(name) != nullptr, b.LoadAsset<FontAsset>(name) != nullptr,
            b.LoadAsset<AssetBundleManifest>(name) != nullptr};
}

}  // namespace

TEST(AssetLoad, EachEntryLoadsOnlyAsItsOwnClass) {
    auto b = OpenSample();
    LogCapture log;
    struct Case {
        const char* name;
        TypedLoads expected;
    };
    // Both text and binary entries load as TextAsset, which is why "table" and "blob" have the
    // same row. The last two rows cover an unknown name and an empty one.
    const Case cases[] = {
        {"table", {true, false, false, false, false, false, false}},
        {"blob", {true, false, false, false, false, false, false}},
        {"atlas", {false, true, false, false, false, false, false}},
        {"button", {false, false, true, false, false, false, false}},
        {"click", {false, false, false, true, false, false, false}},
        {"panel", {false, false, false, false, true, false, false}},
        {"face", {false, false, false, false, false, true, false}},
        {"AssetBundleManifest", {false, false, false, false, false, false, true}},
        {"no such asset", {false, false, false, false, false, false, false}},
        {"", {false, false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        // Asked wrong first, so a wrong-type request cannot hide behind an earlier right one.
        TypedLoads got = Probe(*b, c.name);
        const TypedLoads& e = c.expected;
        EXPECT_EQ(got.text, e.text) << c.name;
        EXPECT_EQ(got.texture, e.texture) << c.name;
        EXPECT_EQ(got.sprite, e.sprite) << c.name;
        EXPECT_EQ(got.clip, e.clip) << c.name;
        EXPECT_EQ(got.tpl, e.tpl) << c.name;
        EXPECT_EQ(got.font, e.font) << c.name;
        EXPECT_EQ(got.manifest, e.manifest) << c.name;
        EXPECT_EQ(b->Contains(c.name), std::string(c.name) != "no such asset" && std::string(c.name) != "") << c.name;
        // Object is the common base, so asking for it must succeed for exactly the names the
        // bundle contains.
        EXPECT_EQ(b->LoadAsset<Object>(c.name) != nullptr, b->Contains(c.name)) << c.name;
    }
    EXPECT_EQ(b->TypeOf("atlas"), AssetType::Texture);
    EXPECT_EQ(b->TypeOf("blob"), AssetType::Binary);
    EXPECT_FALSE(b->TypeOf("nope").has_value());
    EXPECT_EQ(log.Count(), 0u);  // missing and mistyped names are quiet
}

// Covers identity as well as speed: callers asking for the same name, by its own class or by the
// base, must share one object.
TEST(AssetLoad, SecondLoadReturnsTheCachedObject) {
    auto b = OpenSample();
    // Opening a bundle creates no asset objects; the count grows as they are loaded.
    EXPECT_EQ(b->LoadedCount(), 0u);
    auto* tex = b->LoadAsset<Texture2D>("atlas");
    ASSERT_TRUE(tex);
    EXPECT_EQ(b->LoadedCount(), 1u);
    tex->SetPixel32(0, 0, {9, 9, 9, 9});  // a fresh decode would not have this
    EXPECT_EQ(b->LoadAsset<Texture2D>("atlas"), tex);
    EXPECT_EQ(b->LoadAsset<Object>("atlas"), tex);
    EXPECT_EQ(b->LoadAsset<Texture2D>("atlas")->GetPixel32(0, 0), (Color32{9, 9, 9, 9}));
    // The sprite shares the cached texture instead of decoding its own.
    EXPECT_EQ(b->LoadAsset<Sprite>("button")->GetTexture(), tex);
    // Only the texture and the sprite are counted. A second decode of the atlas for the sprite
    // would have shown up here as a third object.
    EXPECT_EQ(b->LoadedCount(), 2u);
    EXPECT_EQ(b->LoadAsset<TextAsset>("table"), b->LoadAsset<TextAsset>("table"));
}

// Names and types are interleaved on purpose, so that sorting by name or grouping by type would
// give a different order from the one written.
TEST(AssetLoad, LoadAllAssetsListsOneTypeInFileOrder) {
    BundleWriter w;
    auto png = MakePng(2, 2, [](int x, int y) { return Color32{uint8_t(x), uint8_t(y), 0, 255}; });
    w.Add("t2", AssetType::Texture, png);
    w.Add("note", AssetType::TextAsset, std::string("n"));
    w.Add("t1", AssetType::Texture, png);
    w.Add("raw", AssetType::Binary, std::string("\x01\x02", 2));
    w.Add("t3", AssetType::Texture, png);
    auto b = AssetBundle::LoadFromMemory(w.Build(), "list");
    ASSERT_TRUE(b->IsValid());

    auto textures = b->LoadAllAssets<Texture2D>();
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[0]->GetName(), "t2");
    EXPECT_EQ(textures[1]->GetName(), "t1");
    EXPECT_EQ(textures[2]->GetName(), "t3");
    EXPECT_EQ(textures[1], b->LoadAsset<Texture2D>("t1"));

    // Binary entries are listed among the text assets, as they are when loaded by name.
    auto texts = b->LoadAllAssets<TextAsset>();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->GetName(), "note");
    EXPECT_EQ(texts[1]->GetName(), "raw");
    EXPECT_TRUE(b->LoadAllAssets<Sprite>().empty());
    // The base class matches all five entries, whatever their type.
    EXPECT_EQ(b->LoadAllAssets<Object>().size(), 5u);
}

TEST(AssetLoad, UndecodableAssetsFailOnceWithALineNamingFileAndAsset) {
    auto goodPng = MakePng(4, 4, [](int, int) { return Color32{1, 2, 3, 255}; });
    // A PNG whose header claims 20000 x 1: refused before any pixel memory is asked for.
    std::vector<uint8_t> hugePng = goodPng;
    // Bytes 16 to 19 of a PNG hold the image width, high byte first: 0x4E20 is 20000.
    hugePng[16] = 0, hugePng[17] = 0, hugePng[18] = 0x4E, hugePng[19] = 0x20;
    // The signature takes 8 bytes and the header chunk 25, so 40 bytes keep the size readable and
    // stop 7 bytes into the next chunk.
    std::vector<uint8_t> cutPng(goodPng.begin(), goodPng.begin() + 40);
    auto badWav = MakeWav(1, 8000, {1, 2, 3});
    badWav[20] = 3;  // format tag: float, not PCM

    struct Case {
        const char* what;
        AssetType type;
        std::vector<uint8_t> bytes;
        const char* expected;
    };
    // The texture is 4 x 4, which sets the numbers in the sprite rows: a rect from x = 2 with
    // width 3 ends at 5, and borders of 3 and 2 need 5 pixels of width. The entry under test is
    // itself named "bad", so the row whose texture is "bad" refers to itself.
    const std::vector<Case> cases = {
        {"png signature", AssetType::Texture, Bytes("GIF89a and the rest"), "not a PNG"},
        {"cut png", AssetType::Texture, cutPng, "bad PNG"},
        {"huge png", AssetType::Texture, hugePng, "outside"},
        {"template json", AssetType::Template, Bytes("{\"a\": [1, 2"), "not valid JSON"},
        {"font signature", AssetType::Font, Bytes("<html>not a font at all</html>"), "not a TrueType"},
        {"manifest shape", AssetType::Manifest, Bytes(R"({"bundle":"x"})"), "\"bundles\" array"},
        {"manifest repeats", AssetType::Manifest, Bytes(R"({"bundles":["a","a"]})"), "listed twice"},
        {"wav format", AssetType::AudioClip, badWav, "not a playable WAV"},
        {"sprite json", AssetType::Sprite, Bytes("[1,2]"), "expected a JSON object"},
        {"sprite no texture", AssetType::Sprite, Bytes(R"({"texture":"ghost"})"), "\"ghost\" is not a texture in this bundle"},
        {"sprite on text", AssetType::Sprite, Bytes(R"({"texture":"words"})"), "\"words\" is not a texture in this bundle"},
        {"sprite on itself", AssetType::Sprite, Bytes(R"({"texture":"bad"})"), "\"bad\" is not a texture in this bundle"},
        {"sprite rect", AssetType::Sprite,
         Bytes(R"({"texture":"tex","rect":{"x":2,"y":0,"width":3,"height":4}})"), "does not fit texture"},
        {"sprite border", AssetType::Sprite,
         Bytes(R"({"texture":"tex","border":{"left":3,"bottom":0,"right":2,"top":0}})"), "border"},
        {"sprite ppu", AssetType::Sprite, Bytes(R"({"texture":"tex","pixelsPerUnit":0})"), "pixelsPerUnit"},
        {"sprite rect field", AssetType::Sprite, Bytes(R"({"texture":"tex","rect":{"x":0,"y":0,"width":"4"}})"),
         "rect.width"},
        {"sprite on bad texture", AssetType::Sprite, Bytes(R"({"texture":"badtex"})"), "not available"},
    };
    for (const auto& c : cases) {
        // A new bundle is built for each case because a failed asset stays failed in its bundle.
        // "tex", "badtex" and "words" are there for the sprite rows to refer to.
        BundleWriter w;
        w.Add("tex", AssetType::Texture, goodPng);
        w.Add("badtex", AssetType::Texture, Bytes("not a png"));
        w.Add("words", AssetType::TextAsset, std::string("hello"));
        w.Add("bad", c.type, c.bytes);
        auto b = AssetBundle::LoadFromMemory(w.Build(), "broken.quelt3d");
        ASSERT_TRUE(b->IsValid()) << c.what;

        // Capture starts after the bundle has opened, so only lines from loading are seen.
        LogCapture log;
        EXPECT_EQ(b->LoadAsset<Object>("bad"), nullptr) << c.what;
        auto lines = log.Errors();
        ASSERT_FALSE(lines.empty()) << c.what;
        // The last line is the one examined, which leaves room for a texture that a sprite depends
        // on to report its own failure first.
        const std::string& last = lines.back();
        EXPECT_NE(last.find("broken.quelt3d"), std::string::npos) << last;
        EXPECT_NE(last.find("\"bad\""), std::string::npos) << last;
        EXPECT_NE(last.find(c.expected), std::string::npos) << c.what << ": " << last;

        // Failed for good: no second decode, no second line; listing leaves it out.
        log.Clear();
        EXPECT_EQ(b->LoadAsset<Object>("bad"), nullptr);
        // Of the four entries, "bad" and "badtex" cannot be decoded, so two are left in the
        // listing.
        size_t others = b->LoadAllAssets<Object>().size();
        EXPECT_EQ(others, 2u) << c.what;  // tex and words
        EXPECT_EQ(b->LoadAsset<Texture2D>("tex")->Width(), 4);
        // The quotes matter: a line about "badtex" may appear while listing, and it does not match
        // "bad" with its closing quote.
        for (auto& line : log.Errors()) EXPECT_EQ(line.find("\"bad\""), std::string::npos) << line;
    }
}

// Unreadable bytes still give a bundle object, not null, so the caller has to check IsValid.
// Requests on it answer with null or empty and add nothing to the one error logged on opening.
TEST(AssetLoad, InvalidBundleHasNothingToLoad) {
    LogCapture log;
    auto b = AssetBundle::LoadFromMemory(Bytes("garbage, not a bundle"), "garbage");
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->IsValid());
    EXPECT_EQ(b->LoadAsset<TextAsset>("table"), nullptr);
    EXPECT_TRUE(b->LoadAllAssets<Object>().empty());
    EXPECT_EQ(b->LoadManifest(), nullptr);
    EXPECT_FALSE(b->Contains("table"));
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(AssetLoad, AssetsDieWithTheirBundle) {
    auto b = OpenSample();
    // Holding a Ref does not keep an asset alive past its bundle. The handles turn false once the
    // bundle is destroyed, so code that keeps one must test it before use.
    Ref<Texture2D> tex = b->LoadAsset<Texture2D>("atlas");
    Ref<Sprite> sprite = b->LoadAsset<Sprite>("button");
    Ref<TextAsset> text = b->LoadAsset<TextAsset>("table");
    ASSERT_TRUE(tex && sprite && text);
    EXPECT_TRUE(sprite->TextureRef() == tex.Get());
    b.reset();
    EXPECT_FALSE(tex);
    EXPECT_FALSE(sprite);
    EXPECT_FALSE(text);
}

TEST(AssetLoad, ManifestBundleNamedAfterThePlatform) {
    TempDir dir;
    BundleWriter w;
    // The same manifest object supplies the JSON that is written and the list compared at the end,
    // so the test covers the round trip through a file.
    AssetBundleManifest m("AssetBundleManifest", {"gamedatas", "textures", "prefabs", "sounds", "others"});
    ASSERT_TRUE(w.Add(AssetBundleManifest::kAssetName, AssetType::Manifest, m.ToJson()));
    auto path = dir / "AssetBundles/Linux/Linux";
    ASSERT_TRUE(w.WriteFile(path));
    auto b = AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(b->IsValid());
    // The bundle takes its name from the last part of the path, not from the folders above it.
    EXPECT_EQ(b->GetName(), "Linux");
    auto* manifest = b->LoadManifest();
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->GetAllAssetBundles(), m.GetAllAssetBundles());
}

TEST(TextureFromPng, RowZeroIsTheTopRowOfTheImage) {
    // The top row is solid red and the bottom row half transparent with blue rising by 100 per
    // column, so a flipped image or a wrong column shows up in the values read back.
    auto png = MakePng(3, 2, [](int x, int y) { return y == 0 ? Color32{255, 0, 0, 255} : Color32{0, 0, uint8_t(x * 100), 128}; });
    auto tex = Texture2D::FromPng(png, "rows");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->GetName(), "rows");
    EXPECT_EQ(tex->GetPixel32(1, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(tex->GetPixel32(2, 1), (Color32{0, 0, 200, 128}));
    // UV (0,0) is the lower-left: the image's bottom row.
    EXPECT_FLOAT_EQ(tex->GetPixelBilinear(0.f, 0.f).a, 128 / 255.f);
}

// A bundle's picture is decoded when its pixels are first used, not when it is loaded; let go, it
// decodes again to the same pixels; once changed, the pixels are the texture's own and stay.
TEST(TextureFromPng, ABundlesPictureDecodesOnFirstUseAndAgainAfterRelease) {
    auto b = OpenSample();
    Texture2D* tex = b->LoadAsset<Texture2D>("atlas");
    ASSERT_TRUE(tex);
    // The size is known before any pixel is decoded, so layout code can ask for it without the
    // memory cost.
    EXPECT_EQ(tex->Width(), Sample::kTexW);
    EXPECT_EQ(tex->Height(), Sample::kTexH);
    EXPECT_FALSE(tex->PixelsResident());
    EXPECT_EQ(b->DecodedTextureBytes(), 0u);

    EXPECT_EQ(tex->GetPixel32(3, 2), Sample::TexPixel(3, 2));
    EXPECT_TRUE(tex->PixelsResident());
    // A decoded picture takes four bytes per pixel, and the bundle's figure counts only pixels
    // currently in memory.
    EXPECT_EQ(b->DecodedTextureBytes(), size_t(Sample::kTexW) * Sample::kTexH * 4);
    EXPECT_FALSE(tex->IsOpaque());

    // Returns true only when there were pixels to drop and the source to decode them from again is
    // still there; the cases below go through the refusals.
    ASSERT_TRUE(tex->ReleasePixels());
    EXPECT_FALSE(tex->PixelsResident());
    EXPECT_EQ(b->DecodedTextureBytes(), 0u);
    EXPECT_FALSE(tex->ReleasePixels()) << "nothing left to let go";
    // The answer was found while the pixels were in memory and is kept, so asking after the
    // release must not bring them back.
    EXPECT_FALSE(tex->IsOpaque());
    EXPECT_FALSE(tex->PixelsResident()) << "known without decoding again";
    // Reading the whole array decodes the picture again, and the loop then compares it pixel by
    // pixel with the source.
    EXPECT_EQ(tex->GetPixels32().size(), size_t(Sample::kTexW) * Sample::kTexH);
    for (int y = 0; y < Sample::kTexH; ++y)
        for (int x = 0; x < Sample::kTexW; ++x) EXPECT_EQ(tex->GetPixel32(x, y), Sample::TexPixel(x, y)) << x << "," << y;

    // From the first write on, the encoded source no longer matches the pixels, so releasing them
    // would lose the change.
    tex->SetPixel32(0, 0, {9, 9, 9, 9});
    EXPECT_FALSE(tex->ReleasePixels()) << "changed pixels cannot be decoded again";
    EXPECT_EQ(tex->GetPixel32(0, 0), (Color32{9, 9, 9, 9}));
    auto plain = Texture2D::FromPng(MakePng(2, 2, Sample::TexPixel), "plain");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->ReleasePixels()) << "a texture decoded at once has nothing to decode again from";
    EXPECT_TRUE(plain->PixelsResident());
}

// Image data that fails only when decoded (the header and chunks are whole): one error line naming
// the picture at first use, then a transparent picture of the header's size, asked once.
TEST(TextureFromPng, ADeferredPictureThatFailsToDecodeShowsTransparentAfterOneLine) {
    auto png = MakePng(4, 4, [](int, int) { return Color32{1, 2, 3, 255}; });
    // The + 4 leaves out the literal's terminating zero, which is not part of the chunk type in
    // the file.
    auto idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::begin("IDAT") + 4);
    ASSERT_NE(idat, png.end());
    // The iterator stands on the four-letter chunk type, so index 4 is the first byte of the
    // chunk's data.
    idat[4] = 0xFF;  // the zlib header: no known compression
    LogCapture log;
    std::string error;
    auto tex = Texture2D::FromPngDeferred(png, "smudged", &error);
    // Creating the deferred texture succeeds and logs nothing, because the damaged data is not
    // looked at until a pixel is wanted.
    ASSERT_TRUE(tex) << error;
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(tex->GetPixel32(1, 1), Color32{});
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"smudged\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("bad PNG"), std::string::npos) << errors[0];
    EXPECT_EQ(tex->GetPixels32().size(), 16u);
    // The transparent pixels cannot be released, so the failing decode is not tried again and the
    // log keeps its single line.
    EXPECT_FALSE(tex->ReleasePixels());
    EXPECT_EQ(log.Errors().size(), 1u);
}

// Several pictures decoded together on worker threads: the same pixels as one by one; a failure is
// logged once, on the calling thread, and leaves that picture transparent.
TEST(TextureFromPng, PicturesDecodedTogetherMatchAndFailuresLogOnTheCallingThread) {
    BundleWriter w;
    // Widths run from 7 to 11 and blue encodes the index, so pixels landing in the wrong picture
    // would be noticed. Red wraps past 255: x = 10 gives 300, stored as 44, and the check below
    // uses the same cast.
    for (int i = 0; i < 5; ++i)
        w.Add("p" + std::to_string(i), AssetType::Texture,
              MakePng(7 + i, 5, [i](int x, int y) { return Color32{uint8_t(x * 30), uint8_t(y * 40), uint8_t(i * 50), 255}; }));
    auto broken = MakePng(4, 4, [](int, int) { return Color32{1, 2, 3, 255}; });
    auto idat = std::search(broken.begin(), broken.end(), std::begin("IDAT"), std::begin("IDAT") + 4);
    ASSERT_NE(idat, broken.end());
    idat[4] = 0xFF;
    w.Add("broken", AssetType::Texture, broken);
    auto b = AssetBundle::LoadFromMemory(w.Build(), "together.quelt3d");
    ASSERT_TRUE(b->IsValid());
    std::vector<const Texture2D*> all;
    // "p1" is listed twice and a null follows, so the call must cope with repeats and gaps in its
    // list. Loading by itself decodes no pixels.
    for (const char* n : {"p0", "p1", "broken", "p2", "p3", "p4", "p1"}) all.push_back(b->LoadAsset<Texture2D>(n));
    all.push_back(nullptr);
    LogCapture log;
    Texture2D::DecodeTogether(all);
    auto lines = log.Lines();
    // Lines of every level are counted here, not only errors, so the repeat and the null must pass
    // without a message.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].message.find("\"broken\""), std::string::npos) << lines[0].message;
    EXPECT_EQ(lines[0].thread, std::this_thread::get_id());
    for (int i = 0; i < 5; ++i) {
        const Texture2D* t = b->LoadAsset<Texture2D>("p" + std::to_string(i));
        // Residency is checked before any pixel is read, since reading one would decode the
        // picture and hide that the joint call had skipped it.
        ASSERT_TRUE(t->PixelsResident()) << i;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < t->Width(); ++x)
                EXPECT_EQ(t->GetPixel32(x, y), (Color32{uint8_t(x * 30), uint8_t(y * 40), uint8_t(i * 50), 255}));
    }
    const Texture2D* bad = b->LoadAsset<Texture2D>("broken");
    // A failed picture also counts as resident: its transparent pixels stand in for the data, so
    // reading it does not start another decode or log again.
    EXPECT_TRUE(bad->PixelsResident());
    EXPECT_EQ(bad->GetPixel32(2, 2), Color32{});
    EXPECT_EQ(log.Lines().size(), 1u) << "asked once";
}

TEST(TextureFromPng, BadBytesLogWithoutAnErrorSink) {
    LogCapture log;
    // With no error string passed in, the reason goes to the log, and the caller gets null.
    EXPECT_EQ(Texture2D::FromPng(Bytes("nope"), "broken"), nullptr);
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"broken\""), std::string::npos);
}

TEST(SpriteAsset, DescriptionDefaultsAndRoundTrip) {
    Sprite::Description d;
    std::string error;
    // Only the texture name is given; the checks that follow pin the defaults: no rect, a centred
    // pivot, no border and 100 pixels per unit.
    ASSERT_TRUE(Sprite::ParseDescription(R"({"texture":"t"})", d, error)) << error;
    EXPECT_EQ(d.texture, "t");
    EXPECT_FALSE(d.hasRect);
    EXPECT_EQ(d.pivot, Vector2(0.5f, 0.5f));
    EXPECT_TRUE(d.border.IsZero());
    EXPECT_EQ(d.pixelsPerUnit, 100.f);

    Sprite::Description back;
    ASSERT_TRUE(Sprite::ParseDescription(Sprite::DescriptionToJson(Sample::SpriteDesc()), back, error)) << error;
    EXPECT_EQ(back.texture, "atlas");
    EXPECT_EQ(back.rect, Sample::SpriteDesc().rect);
    EXPECT_EQ(back.border, Sample::SpriteDesc().border);
    EXPECT_EQ(back.pivot, Sample::SpriteDesc().pivot);

    Texture2D tex(8, 4);
    // Without a rect the sprite covers the whole 8 x 4 texture, which at 100 pixels per unit is
    // 0.08 x 0.04 in the world.
    auto whole = Sprite::FromDescription(d, &tex, "whole", error);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->GetRect(), Rect(0, 0, 8, 4));
    EXPECT_EQ(whole->WorldSize(), Vector2(0.08f, 0.04f));

    // Trim margins survive the round trip and count in the picture's size, not in the rect.
    d.trim = {1, 2, 3, 4};
    ASSERT_TRUE(Sprite::ParseDescription(Sprite::DescriptionToJson(d), back, error)) << error;
    EXPECT_EQ(back.trim, d.trim);
    auto trimmed = Sprite::FromDescription(back, &tex, "trimmed", error);
    ASSERT_TRUE(trimmed) << error;
    EXPECT_EQ(trimmed->GetRect(), Rect(0, 0, 8, 4));
    EXPECT_EQ(trimmed->FullSize(), Vector2(12, 10));
    EXPECT_EQ(trimmed->WorldSize(), Vector2(0.12f, 0.10f));
    back.border = {1, 0, 0, 0};
    EXPECT_FALSE(Sprite::FromDescription(back, &tex, "sliced", error)) << "a nine-slice cannot be trimmed";
    // The border is cleared first, so that the negative margin is the only reason left for the
    // next refusal.
    back.border = {};
    back.trim.left = -1;
    EXPECT_FALSE(Sprite::FromDescription(back, &tex, "negative", error));
}

TEST(SpriteAsset, RuntimeSpritesAndTheirUvs) {
    auto tex = std::make_unique<Texture2D>(200, 100);
    auto full = Sprite::Create(tex.get(), "full");
    EXPECT_EQ(full->GetRect(), Rect(0, 0, 200, 100));
    EXPECT_EQ(full->UvRect(), Rect(0, 0, 1, 1));
    EXPECT_EQ(full->PixelsPerUnit(), 100.f);
    EXPECT_EQ(full->WorldSize(), Vector2(2.f, 1.f));

    // The UVs are the rect divided by the texture size: 50 / 200 and 25 / 100 for the corner, 100
    // / 200 and 50 / 100 for the extent. The pivot (0, 1) lands 50 pixels up, and at 50 pixels per
    // unit the part is 2 x 1 in the world.
    Sprite part("part", tex.get(), Rect(50, 25, 100, 50), {0, 1}, 50.f);
    EXPECT_EQ(part.UvRect(), Rect(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_EQ(part.PivotPixels(), Vector2(0, 50));
    EXPECT_EQ(part.WorldSize(), Vector2(2.f, 1.f));

    LogCapture log;
    // Zero pixels per unit would mean dividing by zero when the world size is worked out, so the
    // default is used instead and one line is logged.
    Sprite flat("flat", tex.get(), Rect(0, 0, 10, 10), {0.5f, 0.5f}, 0.f);
    EXPECT_EQ(flat.PixelsPerUnit(), Sprite::kDefaultPixelsPerUnit);
    EXPECT_EQ(log.Lines().size(), 1u);

    // The sprite does not own its texture. Once the texture is gone the sprite reports null and an
    // empty UV rect, so drawing code must allow for both.
    tex.reset();
    EXPECT_EQ(part.GetTexture(), nullptr);
    EXPECT_EQ(part.UvRect(), Rect());
}

// Pictures nobody holds are freed on request; a handle anywhere keeps one (and a held sprite keeps
// its texture); the mark spares what was decoded before it; a freed asset decodes again on demand.
TEST(AssetLoad, UnloadUnusedPicturesFreesOnlyWhatNothingHolds) {
    const size_t texBytes = size_t(Sample::kTexW) * Sample::kTexH * 4;
    struct Case {
        const char* what;
        bool holdSprite, holdTexture, textureBeforeMark;
        // The freed figure counts objects, not bytes: with nothing held, the sprite and its
        // texture make 2. When only the texture is held, just the sprite goes and the texture's
        // bytes remain.
        size_t freed, bytesLeft;
        bool spriteLeft;
    };
    const Case cases[] = {
        {"nothing held", false, false, false, 2, 0, false},
        {"the sprite held keeps its texture", true, false, false, 0, texBytes, true},
        {"the texture held alone", false, true, false, 1, texBytes, false},
        {"the texture decoded before the mark", false, false, true, 1, texBytes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = OpenSample();
        Ref<Texture2D> tex;
        // Loading the texture object is enough to place it before the mark; its pixels are still
        // not decoded at this point, as the zero byte count below shows.
        if (c.textureBeforeMark) b->LoadAsset<Texture2D>("atlas");
        const uint64_t mark = b->DecodeMark();
        ASSERT_TRUE(b->LoadAsset<TextAsset>("table"));
        // This handle would protect the sprite in every case, so it is given up below, after a
        // copy is made for the case that wants the sprite held.
        Ref<Sprite> sprite = b->LoadAsset<Sprite>("button");
        ASSERT_TRUE(sprite && sprite->GetTexture());
        EXPECT_EQ(b->DecodedTextureBytes(), 0u) << "pixels decode on first use";
        // Reading one pixel forces the decode, so there are bytes to free or to keep.
        sprite->GetTexture()->GetPixel32(0, 0);
        if (c.holdTexture) tex = sprite->GetTexture();
        const bool keepSprite = c.holdSprite;
        Ref<Sprite> held = keepSprite ? sprite : Ref<Sprite>();
        sprite.Reset();
        EXPECT_EQ(b->DecodedTextureBytes(), texBytes);

        EXPECT_EQ(b->UnloadUnusedPictures(mark), c.freed);
        EXPECT_EQ(b->DecodedTextureBytes(), c.bytesLeft);
        EXPECT_EQ(bool(held), c.spriteLeft);
        // The text asset was loaded after the mark and nothing holds it, yet it must still be
        // there.
        EXPECT_TRUE(b->LoadAsset<TextAsset>("table")) << "only pictures are released";
        EXPECT_EQ(b->UnloadUnusedPictures(mark), 0u) << "a second call finds nothing more";

        // Asked for again, the sprite decodes afresh onto a live texture.
        Sprite* again = b->LoadAsset<Sprite>("button");
        ASSERT_TRUE(again && again->GetTexture());
        EXPECT_EQ(again->GetTexture()->Width(), Sample::kTexW);
        if (held) EXPECT_EQ(again, held.Get()) << "a held sprite was never freed";
        // The new sprite must pick up the texture that was kept alive rather than decode a second
        // copy next to it.
        if (tex) EXPECT_EQ(again->GetTexture(), tex.Get());
    }
}
