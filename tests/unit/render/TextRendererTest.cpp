/*
 * Exercises the TTF text renderer: measured size, wrapping, alignment, faces, caching and failure.
 * Tests that draw real glyphs skip themselves when the default font is absent, and since the
 * shapes belong to the font, they compare renders with each other or use loose bounds instead of
 * stored pixels. Render returns a texture that stays in the renderer's cache, while Measure gives
 * only the size. The counters for rasterised and cached images show whether a call drew something
 * or was answered from the cache.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "RenderTestUtil.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/TtfTextRenderer.h"
#include "engine/scene/Scene.h"

using namespace engine;
using namespace rt;

namespace {

bool HaveFont() { return std::filesystem::exists(TtfTextRenderer::kDefaultFontPath); }

// GTEST_SKIP returns from the function it is written in, so this has to be a macro used directly
// in the test body; a helper function would leave only itself and the test would run on.
#define REQUIRE_FONT() \
    if (!HaveFont()) GTEST_SKIP() << "fonts-noto-cjk is not installed"

TextRequest Req(std::string text, float size = 24) {
    TextRequest r;
    r.text = std::move(text);
    r.pixelSize = size;
    return r;
}

// Columns holding ink in rows y0..y1 of a text image: first and last.
std::pair<int, int> InkColumns(const Texture2D& t, int y0, int y1) {
    // Without ink the result is {Width(), -1}, so first is greater than last. Row y1 itself is not
    // scanned, and the range is clamped to the image, so callers may pass one that runs past the
    // bottom. The threshold leaves out faint edge pixels.
    int first = t.Width(), last = -1;
    for (int y = std::max(0, y0); y < std::min(t.Height(), y1); ++y)
        for (int x = 0; x < t.Width(); ++x)
            if (t.GetPixel32(x, y).a > 128) first = std::min(first, x), last = std::max(last, x);
    return {first, last};
}

// Total alpha of the image. Heavier strokes give a larger sum, which is how the tests below tell
// bold from regular.
long InkSum(const Texture2D& t) {
    long sum = 0;
    for (Color32 c : t.GetPixels32()) sum += c.a;
    return sum;
}

}  // namespace

TEST(Text, RendersWhiteGlyphsWithAlphaAtTheMeasuredSize) {
    REQUIRE_FONT();
    TtfTextRenderer text;
    TextRequest r = Req("Hello");
    TextImage img = text.Render(r);
    ASSERT_NE(img.texture, nullptr);
    EXPECT_EQ(img.lineCount, 1);
    EXPECT_EQ(img.width, img.texture->Width());
    EXPECT_EQ(img.height, img.texture->Height());
    // Loose bounds that do not depend on exact glyph widths: five letters must average more than 8
    // px and less than the full 24 px each.
    EXPECT_GT(img.width, 40);
    EXPECT_LT(img.width, 5 * 24);
    EXPECT_GE(img.height, 24);
    Vector2 m = text.Measure(r);
    EXPECT_EQ(m.x, float(img.width));
    EXPECT_EQ(m.y, float(img.height));
    bool opaque = false, clear = false;
    for (Color32 c : img.texture->GetPixels32()) {
        // Clear pixels must be white as well, so alpha alone carries the shapes. ASSERT stops at
        // the first wrong pixel instead of reporting a failure for each one.
        ASSERT_EQ(c.r, 255);
        ASSERT_EQ(c.g, 255);
        ASSERT_EQ(c.b, 255);
        opaque |= c.a == 255;
        clear |= c.a == 0;
    }
    EXPECT_TRUE(opaque && clear);
}

TEST(Text, MeasureWithoutRenderingMatchesRender) {
    REQUIRE_FONT();
    TtfTextRenderer text;
    TextRequest r = Req("Measure me\n测量一下 and wrap this line please", 30);
    r.wrapWidth = 200;
    // Measuring comes before the first Render, so the zero counters below prove that the size was
    // worked out without drawing or caching an image.
    Vector2 m = text.Measure(r);
    EXPECT_EQ(text.RasterisedCount(), 0);
    EXPECT_EQ(text.CachedImageCount(), 0u);
    TextImage img = text.Render(r);
    EXPECT_EQ(m.x, float(img.width));
    EXPECT_EQ(m.y, float(img.height));
}

TEST(Text, LinesStackByLineSpacing) {
    REQUIRE_FONT();
    TtfTextRenderer text;
    TextImage one = text.Render(Req("Ag"));
    TextImage two = text.Render(Req("Ag\nAg"));
    TextRequest wide = Req("Ag\nAg");
    wide.lineSpacing = 2;
    TextImage spaced = text.Render(wide);
    EXPECT_EQ(two.lineCount, 2);
    // The two images differ only by the extra line, so the difference in height is one line
    // advance. With lineSpacing 2 the same text must grow by two advances, give or take a pixel of
    // rounding.
    int advance = two.height - one.height;
    EXPECT_GT(advance, 24);  // line skip is larger than the size for this font
    EXPECT_NEAR(spaced.height - one.height, 2 * advance, 1);
    // The second line's ink sits one advance below the first's.
    auto firstInk = InkColumns(*two.texture, 0, one.height);
    // Both lines read "Ag", so the same window moved down by one advance has to find ink in the
    // same columns.
    auto secondInk = InkColumns(*two.texture, advance, advance + one.height);
    EXPECT_EQ(firstInk, secondInk);
}

TEST(Text, WrapsInsideTheWidthInEveryScript) {
    REQUIRE_FONT();
    TtfTextRenderer text;
    struct Case {
        const char* name;
        const char* text;
        FontFace face;
    } cases[] = {
        {"latin", "The quick brown fox jumps over the lazy dog", FontFace::SimplifiedChinese},
        {"chinese", "敏捷的棕色狐狸跳过了那只懒惰的狗", FontFace::SimplifiedChinese},
        {"japanese", "素早い茶色の狐がのろまな犬を飛び越えた", FontFace::Japanese},
        {"korean", "빠른 갈색 여우가 게으른 개를 뛰어넘었습니다", FontFace::Korean},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextRequest r = Req(c.text, 24);
        r.face = c.face;
        // The unwrapped image shows that the text is a single line wider than 160, so the second
        // render cannot pass without really breaking it.
        TextImage unwrapped = text.Render(r);
        r.wrapWidth = 160;
        TextImage wrapped = text.Render(r);
        ASSERT_NE(wrapped.texture, nullptr);
        EXPECT_EQ(unwrapped.lineCount, 1);
        EXPECT_GT(unwrapped.width, 160);
        EXPECT_GE(wrapped.lineCount, 2);
        EXPECT_LE(wrapped.width, 160);
        EXPECT_GT(wrapped.width, 100);  // filled, not one character per line
    }
}

TEST(Text, AlignsLinesInsideTheBlock) {
    REQUIRE_FONT();
    TtfTextRenderer text;
    struct Case {
        TextAnchor anchor;
        int side;  // -1 left, 0 centre, 1 right
    } cases[] = {{TextAnchor::UpperLeft, -1},   {TextAnchor::MiddleLeft, -1},  {TextAnchor::LowerCenter, 0},
                 {TextAnchor::MiddleCenter, 0}, {TextAnchor::UpperRight, 1},   {TextAnchor::LowerRight, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        // The wide first line sets the width of the block and leaves the narrow "I" room to move.
        // Only the second line is scanned below, since the row of W fills the block and would hide
        // the alignment.
        TextRequest r = Req("WWWWWWWW\nI", 24);
        r.alignment = c.anchor;
        TextImage img = text.Render(r);
        ASSERT_NE(img.texture, nullptr);
        // Two lines minus one line gives the row where the second line begins.
        int advance = img.height - text.Render(Req("I", 24)).height;
        auto [first, last] = InkColumns(*img.texture, advance, img.height);
        int mid = (first + last) / 2;
        switch (c.side) {
            // The few pixels of slack allow for blank margins around the glyph and for the integer
            // halving of mid.
            case -1: EXPECT_LT(first, 6); break;
            case 0: EXPECT_NEAR(mid, img.width / 2, 3); break;
            case 1: EXPECT_GT(last, img.width - 6); break;
        }
    }
}

TEST(Text, BoldAndRegionalFacesChangeThePixels) {
    REQUIRE_FONT();
    TtfTextRenderer text;
    TextRequest regular = Req("直骨", 48);
    TextRequest bold = regular;
    bold.bold = true;
    // Bold must add more than a tenth of the ink, worked out in integers: a regular sum of 1000
    // asks for more than 1100.
    EXPECT_GT(InkSum(*text.Render(bold).texture), InkSum(*text.Render(regular).texture) * 11 / 10);
    // These characters are drawn differently in Japanese and Simplified Chinese forms.
    TextRequest jp = regular, sc = regular;
    jp.face = FontFace::Japanese;
    sc.face = FontFace::SimplifiedChinese;
    const Texture2D* a = text.Render(jp).texture;
    const Texture2D* b = text.Render(sc).texture;
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->Width() != b->Width() || a->GetPixels32() != b->GetPixels32());
}

// One opened font serves every size of its face and weight; going back and forth between sizes
// must draw what a font opened at that size draws.
TEST(Text, ResizedFontDrawsLikeOneOpenedAtThatSize) {
    REQUIRE_FONT();
    struct Case {
        float size;
        bool bold;
        FontFace face;
    };
    // The order jumps between sizes, 24, 13, 48 and back to 24, with bold and Japanese in between,
    // so the shared renderer keeps returning to a size it has left.
    const Case cases[] = {{24, false, FontFace::SimplifiedChinese}, {13, false, FontFace::SimplifiedChinese},
                          {48, false, FontFace::SimplifiedChinese}, {24, true, FontFace::SimplifiedChinese},
                          {13, true, FontFace::SimplifiedChinese},  {36, false, FontFace::Japanese},
                          {24, false, FontFace::Japanese},          {13, false, FontFace::SimplifiedChinese}};
    TtfTextRenderer shared;
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            // The two rounds use different texts, so the second cannot be answered from images
            // cached in the first.
            TextRequest r = Req(round == 0 ? "Size 直骨 gjq" : "Ag 测量 wrap me here", c.size);
            r.bold = c.bold;
            r.face = c.face;
            // Round 0 does not wrap. Round 1 wraps at four times the size, 52 px for 13 px text
            // and 192 px for 48 px text, so wrapping is exercised at every size.
            r.wrapWidth = round == 0 ? 0 : int(c.size * 4);
            // A new renderer for each case has no earlier size to carry over, which makes its
            // image the reference.
            TtfTextRenderer fresh;
            TextImage want = fresh.Render(r);
            Vector2 measured = shared.Measure(r);
            TextImage got = shared.Render(r);
            std::string where = Str("round ", round, ", ", c.size, " px", c.bold ? " bold" : "", " face ", int(c.face));
            ASSERT_TRUE(want.texture && got.texture) << where;
            EXPECT_EQ(measured.x, float(want.width)) << where;
            EXPECT_EQ(measured.y, float(want.height)) << where;
            EXPECT_EQ(got.width, want.width) << where;
            EXPECT_EQ(got.height, want.height) << where;
            EXPECT_EQ(got.lineCount, want.lineCount) << where;
            EXPECT_TRUE(got.texture->GetPixels32() == want.texture->GetPixels32()) << where;
        }
}

TEST(Text, CacheReturnsTheSameImageUntilAnyPixelAffectingFieldChanges) {
    REQUIRE_FONT();
    TtfTextRenderer text;
    TextRequest base = Req("cache", 20);
    TextImage first = text.Render(base);
    EXPECT_EQ(text.Render(base).texture, first.texture);
    // Only the horizontal part of the anchor changes pixels.
    TextRequest sameRow = base;
    // This counts as unchanged only because a new request is aligned to the left; a centred or
    // right anchor would need its own image.
    sameRow.alignment = TextAnchor::LowerLeft;
    EXPECT_EQ(text.Render(sameRow).texture, first.texture);
    EXPECT_EQ(text.RasterisedCount(), 1);

    struct Case {
        const char* name;
        // Each entry changes one field of a copy of base. A new image is expected even where the
        // look can stay the same: a wrap width of 500 still leaves this short word on one line.
        // Lambdas without captures convert to this plain function pointer.
        void (*change)(TextRequest&);
    } cases[] = {
        {"text", [](TextRequest& r) { r.text = "cachE"; }},
        {"size", [](TextRequest& r) { r.pixelSize = 21; }},
        {"wrap", [](TextRequest& r) { r.wrapWidth = 500; }},
        {"alignment", [](TextRequest& r) { r.alignment = TextAnchor::UpperRight; }},
        {"face", [](TextRequest& r) { r.face = FontFace::Korean; }},
        {"spacing", [](TextRequest& r) { r.lineSpacing = 1.5f; }},
        {"bold", [](TextRequest& r) { r.bold = true; }},
    };
    int rasterised = text.RasterisedCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextRequest r = base;
        c.change(r);
        TextImage img = text.Render(r);
        EXPECT_NE(img.texture, first.texture);
        // The macro evaluates its argument once, so the expected count rises by one for this miss.
        // The repeated request below must then leave the count where it is.
        EXPECT_EQ(text.RasterisedCount(), ++rasterised);
        EXPECT_EQ(text.Render(r).texture, img.texture);
        EXPECT_EQ(text.RasterisedCount(), rasterised);
    }
    text.ClearCache();
    EXPECT_EQ(text.CachedImageCount(), 0u);
    EXPECT_EQ(text.CachedBytes(), 0u);
}

TEST(Text, CacheStaysBoundedButKeepsWhatThisFrameHandedOut) {
    REQUIRE_FONT();
    TtfTextRenderer text(4);
    // Without a running engine: plain least-recently-used.
    Ref<Texture2D> oldest = const_cast<Texture2D*>(text.Render(Req("t0")).texture);
    // With room for four, the ten images t0 to t9 leave t6 to t9 in the cache, and t0 is long
    // gone.
    for (int i = 1; i < 10; ++i) text.Render(Req("t" + std::to_string(i)));
    EXPECT_EQ(text.CachedImageCount(), 4u);
    EXPECT_FALSE(oldest) << "an evicted image reads as gone through its handle";
    Ref<Texture2D> recent = const_cast<Texture2D*>(text.Render(Req("t9")).texture);
    EXPECT_TRUE(recent);

    // With an engine: everything returned this frame survives until the frame ends.
    Engine engine(std::make_unique<ManualClock>());
    engine.StepFrame(1 / 60.f);
    std::vector<Ref<Texture2D>> thisFrame;
    for (int i = 0; i < 8; ++i) thisFrame.push_back(const_cast<Texture2D*>(text.Render(Req("f" + std::to_string(i))).texture));
    for (auto& t : thisFrame) EXPECT_TRUE(t);
    // The limit is still four, but the eight images of this frame may not be dropped. The older t
    // images are not protected and have made way, so the count is eight and not twelve.
    EXPECT_EQ(text.CachedImageCount(), 8u);
    // Once the frame is over, the limit applies again. The new image takes one place and the
    // latest of the old ones, f5 to f7, take the other three, so f7 lives and f0 is gone.
    engine.StepFrame(1 / 60.f);
    text.Render(Req("next frame"));
    EXPECT_EQ(text.CachedImageCount(), 4u);
    EXPECT_TRUE(thisFrame.back());  // recently used ones stay
    EXPECT_FALSE(thisFrame.front());
}

TEST(Text, ByteBudgetEvictsLargeImages) {
    REQUIRE_FONT();
    // The count limit of 100 is never reached by ten images, so only the byte budget can evict
    // here.
    TtfTextRenderer text(100, 200 * 1024);
    size_t one = 0;
    for (int i = 0; i < 10; ++i) {
        text.Render(Req("Large text number " + std::to_string(i), 40));
        // The texts differ in one digit, so the first image's size stands for all of them. At 60
        // KB each, for example, 200 / 60 rounds down to 3 images kept.
        if (i == 0) one = text.CachedBytes();
        EXPECT_LE(text.CachedBytes(), 200u * 1024u);
    }
    // Above 50 KB apiece no more than three images fit into 200 KB, so the ten renders must have
    // evicted some.
    ASSERT_GT(one, 50u * 1024u);
    EXPECT_EQ(text.CachedImageCount(), 200u * 1024u / one);
    // One image over the whole budget is still kept: it is the one just asked for.
    TtfTextRenderer tiny(100, 1024);
    EXPECT_NE(tiny.Render(Req("Too big for the budget", 40)).texture, nullptr);
    EXPECT_EQ(tiny.CachedImageCount(), 1u);
}

TEST(Text, FontFromMemoryDrawsLikeTheFile) {
    REQUIRE_FONT();
    // Binary mode keeps the bytes as they are on platforms that translate line endings in text
    // files.
    std::ifstream in(TtfTextRenderer::kDefaultFontPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto data = std::make_shared<const std::string>(bytes.str());
    TtfTextRenderer fromFile, fromMemory;
    fromMemory.SetFontData(data);
    for (bool bold : {false, true}) {
        TextRequest r = Req("Memory 内存", 28);
        r.bold = bold;
        TextImage a = fromFile.Render(r), b = fromMemory.Render(r);
        ASSERT_TRUE(a.texture && b.texture);
        // The regular weight must match the file's image pixel for pixel. For bold the only demand
        // is more ink than the regular image drawn from the same bytes.
        if (!bold) {
            EXPECT_EQ(a.texture->GetPixels32(), b.texture->GetPixels32());
        } else {
            EXPECT_GT(InkSum(*b.texture), InkSum(*fromMemory.Render(Req("Memory 内存", 28)).texture));  // emboldened
        }
    }
}

TEST(Text, MissingFontGivesEmptyImagesAndOneError) {
    TtfTextRenderer text;
    LogCapture log;
    text.SetFontPath("/no/such/font.ttc");
    // Three different texts, so no call can lean on an earlier result. The failure is logged for
    // the first one and stays quiet for the others and for Measure.
    for (int i = 0; i < 3; ++i) {
        TextImage img = text.Render(Req("anything " + std::to_string(i)));
        EXPECT_EQ(img.texture, nullptr);
        EXPECT_EQ(img.width, 0);
        EXPECT_EQ(img.lineCount, 0);
    }
    EXPECT_EQ(text.Measure(Req("anything")), Vector2());
    EXPECT_EQ(log.errors, 1);
    // Bytes that are no font behave the same, with their own one error.
    text.SetFontData(std::make_shared<const std::string>("not a font"));
    EXPECT_EQ(text.Render(Req("x")).texture, nullptr);
    EXPECT_EQ(text.Render(Req("y")).texture, nullptr);
    EXPECT_EQ(log.errors, 2);
}

TEST(Text, DegenerateRequestsGiveEmptyImages) {
    REQUIRE_FONT();
    TtfTextRenderer text;
    LogCapture log;
    EXPECT_EQ(text.Render(Req("")).texture, nullptr);
    EXPECT_EQ(log.warnings, 0);
    // Empty text is a normal request and stays silent, while a size of zero or less is a mistake
    // by the caller and logs a warning each time.
    EXPECT_EQ(text.Render(Req("x", 0)).texture, nullptr);
    EXPECT_EQ(text.Render(Req("x", -3)).texture, nullptr);
    EXPECT_EQ(log.warnings, 2);
    // A lone newline makes two empty lines. They have a height and are counted, but there is
    // nothing to draw, so the texture is null.
    TextImage blank = text.Render(Req("\n"));
    EXPECT_EQ(blank.texture, nullptr);
    EXPECT_EQ(blank.lineCount, 2);
    EXPECT_GT(blank.height, 0);
    // Bad bytes must not cost the caller the rest of the string.
    TextRequest bad = Req("broken \xFF\xE4 bytes");
    EXPECT_NE(text.Render(bad).texture, nullptr);
}

TEST(Text, InstanceIsTheProcessWideTtfRenderer) {
    TextRenderer& a = TextRenderer::Instance();
    EXPECT_EQ(&a, &TextRenderer::Instance());
    // Casting the pointer gives null for another type, where casting the reference would throw.
    EXPECT_NE(dynamic_cast<TtfTextRenderer*>(&a), nullptr);
}
