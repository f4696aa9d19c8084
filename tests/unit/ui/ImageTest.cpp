#include <cmath>

#include "UiTestSupport.h"

using namespace engine;
using namespace uitest;

namespace {

struct FillCase {
    const char* name;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float areaFraction;
    Vector2 centroidSign;  // sign of the filled part's centroid relative to the rect centre (0 = either)
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillTest : public UiFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, FilledGeometryCoversTheExpectedPart) {
    const FillCase& c = GetParam();
    // Not square, so that the unit-square sweep and the stretch both matter.
    Image* img = ImageBox("Fill", {0, 0}, {200, 100});
    img->SetType(Image::Type::Filled);
    img->SetFillMethod(c.method);
    img->SetFillOrigin(c.origin);
    img->SetFillClockwise(c.clockwise);
    img->SetFillAmount(c.amount);
    DrawList dl;
    canvas->BuildDrawList(dl, {1080, 1920});
    EXPECT_NEAR(TriangleArea(dl) / 20000.f, c.areaFraction, 1e-4f);
    // Every vertex stays inside the rect (screen x 440..640, target y 910..1010).
    double cx = 0, cy = 0, total = 0;
    const auto& v = dl.Vertices();
    const auto& idx = dl.Indices();
    for (auto& p : v) {
        EXPECT_GE(p.x, 440 - 1e-3f);
        EXPECT_LE(p.x, 640 + 1e-3f);
        EXPECT_GE(p.y, 910 - 1e-3f);
        EXPECT_LE(p.y, 1010 + 1e-3f);
    }
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const DrawVertex &a = v[size_t(idx[i])], &b = v[size_t(idx[i + 1])], &d = v[size_t(idx[i + 2])];
        double area = std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5;
        cx += area * (a.x + b.x + d.x) / 3;
        cy += area * (a.y + b.y + d.y) / 3;
        total += area;
    }
    if (total > 0 && (c.centroidSign.x != 0 || c.centroidSign.y != 0)) {
        double sx = cx / total - 540, sy = -(cy / total - 960);  // back to y up
        if (c.centroidSign.x != 0) {
            EXPECT_GT(sx * c.centroidSign.x, 1.0) << "centroid x " << sx;
        }
        if (c.centroidSign.y != 0) {
            EXPECT_GT(sy * c.centroidSign.y, 1.0) << "centroid y " << sy;
        }
    }
}

using M = Image::FillMethod;
INSTANTIATE_TEST_SUITE_P(
    Fills, FillTest,
    ::testing::Values(
        FillCase{"H_left", M::Horizontal, 0, true, 0.3f, 0.3f, {-1, 0}},
        FillCase{"H_right", M::Horizontal, 1, true, 0.3f, 0.3f, {1, 0}},
        FillCase{"V_bottom", M::Vertical, 0, true, 0.25f, 0.25f, {0, -1}},
        FillCase{"V_top", M::Vertical, 1, true, 0.25f, 0.25f, {0, 1}},
        FillCase{"R360_quarter_cw", M::Radial360, 0, true, 0.25f, 0.25f, {-1, -1}},
        FillCase{"R360_quarter_ccw", M::Radial360, 0, false, 0.25f, 0.25f, {1, -1}},
        FillCase{"R360_eighth", M::Radial360, 0, true, 0.125f, 0.125f, {-1, -1}},
        // 36 degrees from the bottom of a unit square: 0.5 * 0.5 * 0.5 * tan(36).
        FillCase{"R360_tenth", M::Radial360, 0, true, 0.1f, 0.125f * 0.72654253f, {-1, -1}},
        FillCase{"R360_three_quarters_top", M::Radial360, 2, true, 0.75f, 0.75f, {0, 0}},
        FillCase{"R360_full", M::Radial360, 1, false, 1, 1, {0, 0}},
        FillCase{"R360_empty", M::Radial360, 0, true, 0, 0, {0, 0}},
        FillCase{"R180_half", M::Radial180, 0, true, 0.5f, 0.5f, {-1, 0}},
        // From the middle of the left edge, 45 degrees down from straight up: one eighth.
        FillCase{"R180_quarter_left_edge", M::Radial180, 1, true, 0.25f, 0.125f, {-1, 1}},
        FillCase{"R90_half", M::Radial90, 0, true, 0.5f, 0.5f, {-1, 1}},
        FillCase{"R90_full", M::Radial90, 2, false, 1, 1, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiFixture, FillAmountIsClampedToUnitRange) {
    Image* img = ImageBox("Fill", {0, 0}, {10, 10});
    struct Case {
        float in, out;
    };
    Log::SetEcho(false);
    for (Case c : {Case{-1, 0}, Case{2, 1}, Case{0.5f, 0.5f}, Case{1.0000001f, 1}, Case{NAN, 0}}) {
        img->SetFillAmount(c.in);
        EXPECT_EQ(img->GetFillAmount(), c.out) << c.in;
    }
    Log::SetEcho(true);
}

// ---- Alpha hit testing

struct HitCase {
    float threshold;
    Vector2 localPoint;  // from the image centre
    bool hit;
};

void PrintTo(const HitCase& c, std::ostream* os) {
    *os << "threshold " << c.threshold << " at (" << c.localPoint.x << ", " << c.localPoint.y << ") "
        << (c.hit ? "hits" : "misses");
}

class AlphaHitTest : public UiFixture, public ::testing::WithParamInterface<HitCase> {};

TEST_P(AlphaHitTest, OnlyOpaqueEnoughPixelsTakeTouches) {
    const HitCase& c = GetParam();
    // 4 x 2 texture: left column transparent, then alpha 64, 128, 255; top row copies the bottom.
    Texture2D tex(4, 2);
    const uint8_t alphas[4] = {0, 64, 128, 255};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) tex.SetPixel32(x, y, {255, 255, 255, alphas[x]});
    Image* img = ImageBox("Img", {0, 0}, {400, 100});
    img->SetSprite(UISprite::FromTexture(&tex));
    img->SetColor({1, 1, 1, 0});  // invisible images still take touches
    img->SetAlphaHitTestMinimumThreshold(c.threshold);
    RaycastResult r = events->Raycast(Screen(c.localPoint));
    EXPECT_EQ(r.IsValid(), c.hit);
}

INSTANTIATE_TEST_SUITE_P(Pixels, AlphaHitTest,
                         ::testing::Values(HitCase{0, {-150, 0}, true},     // no test: rect only
                                           HitCase{0.1f, {-150, 0}, false},  // alpha 0
                                           HitCase{0.1f, {-50, 0}, true},    // alpha 64
                                           HitCase{0.5f, {-50, 0}, false},
                                           HitCase{0.5f, {50, 0}, true},    // 128/255 >= 0.5
                                           HitCase{0.51f, {50, 0}, false},
                                           HitCase{1, {150, 40}, true},
                                           HitCase{0.1f, {250, 0}, false}));  // outside the rect

TEST_F(UiFixture, AlphaHitTestSamplesTheSpriteRectNotTheWholeTexture) {
    // Sprite = the right half of a texture whose left half is opaque and right half clear except
    // the top-right pixel.
    Texture2D tex(4, 2);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) tex.SetPixel32(x, y, {0, 0, 0, 255});
    tex.SetPixel32(3, 0, {0, 0, 0, 255});  // row 0 is the top row
    UISprite s;
    s.texture = &tex;
    s.rect = {2, 0, 2, 2};
    Image* img = ImageBox("Img", {0, 0}, {100, 100});
    img->SetSprite(s);
    img->SetAlphaHitTestMinimumThreshold(0.5f);
    EXPECT_TRUE(events->Raycast(Screen({25, 25})).IsValid());     // top-right pixel
    EXPECT_FALSE(events->Raycast(Screen({25, -25})).IsValid());   // bottom-right pixel
    EXPECT_FALSE(events->Raycast(Screen({-25, 25})).IsValid());   // top-left of the sprite rect
}

TEST_F(UiFixture, SetNativeSizeAndPreserveAspect) {
    Texture2D tex(64, 32);
    Image* img = ImageBox("Img", {0, 0}, {10, 10});
    img->SetSprite(UISprite::FromTexture(&tex));
    img->SetNativeSize();
    EXPECT_EQ(img->GetRectTransform()->GetSize(), (Vector2{64, 32}));

    img->GetRectTransform()->SetSizeDelta({100, 100});
    img->SetPreserveAspect(true);
    DrawList dl;
    canvas->BuildDrawList(dl, {1080, 1920});
    EXPECT_NEAR(TriangleArea(dl), 100 * 50, 0.01f);
}

// A trimmed sprite lays out as the whole picture and draws its texture only over the part it was
// cut from; fills are cut to that part; outside it nothing takes an alpha-tested touch.
TEST_F(UiFixture, TrimmedSpriteDrawsItsPartInPlaceOfTheWholePicture) {
    Texture2D tex(20, 10);
    for (auto& p : tex.Pixels()) p = {0, 0, 0, 255};
    UISprite s;
    s.texture = &tex;
    s.rect = {0, 0, 20, 10};
    s.trim = {10, 5, 30, 25};  // a 60 x 40 picture; its part is x 10..30, y 5..15 from the bottom
    // At 120 x 80 the part is x 20..60, y 10..30 of the rect: 40 x 20 units.
    struct Case {
        const char* what;
        Image::Type type;
        Image::FillMethod method;
        float amount;
        float area;
    };
    const Case cases[] = {
        {"simple", Image::Type::Simple, Image::FillMethod::Horizontal, 1, 800},
        {"horizontal third", Image::Type::Filled, Image::FillMethod::Horizontal, 1.f / 3, 20 * 20},
        {"horizontal sixth, left of the part", Image::Type::Filled, Image::FillMethod::Horizontal, 1.f / 6, 0},
        {"radial whole", Image::Type::Filled, Image::FillMethod::Radial360, 1, 800},
        {"radial half", Image::Type::Filled, Image::FillMethod::Radial360, 0.5f, 800},  // the part lies left of centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image* img = ImageBox("Trim", {0, 0}, {120, 80});
        img->SetSprite(s);
        img->SetType(c.type);
        img->SetFillMethod(c.method);
        img->SetFillOrigin(c.method == Image::FillMethod::Radial360 ? 2 : 0);
        img->SetFillClockwise(false);
        img->SetFillAmount(c.amount);
        EXPECT_EQ(img->GetPreferredSize(), (Vector2{60, 40}));
        DrawList dl;
        canvas->BuildDrawList(dl, {1080, 1920});
        EXPECT_NEAR(TriangleArea(dl), c.area, 0.05f);
        for (auto& v : dl.Vertices()) {  // rect x 480..600 on screen: the part is 500..540
            EXPECT_GE(v.x, 500 - 1e-3f);
            EXPECT_LE(v.x, 540 + 1e-3f);
        }
        Object::DestroyImmediate(img->GetGameObject());
    }
    Image* img = ImageBox("Hit", {0, 0}, {120, 80});
    img->SetSprite(s);
    img->SetAlphaHitTestMinimumThreshold(0.5f);
    EXPECT_TRUE(events->Raycast(Screen({-20, -20})).IsValid());  // inside the part
    EXPECT_FALSE(events->Raycast(Screen({20, 0})).IsValid());    // the cut-away margin
}

TEST_F(UiFixture, SlicedImageKeepsCornersAtSpriteSize) {
    Texture2D tex(30, 30);
    UISprite s = UISprite::FromTexture(&tex);
    s.border = {10, 10, 10, 10};
    Image* img = ImageBox("Img", {0, 0}, {200, 100});
    img->SetSprite(s);
    img->SetType(Image::Type::Sliced);
    DrawList dl;
    canvas->BuildDrawList(dl, {1080, 1920});
    EXPECT_EQ(dl.Vertices().size(), 9u * 4u);
    EXPECT_NEAR(TriangleArea(dl), 200 * 100, 0.01f);
    // The first cell is the bottom-left corner: 10 x 10 units showing the first 10 texture pixels.
    const DrawVertex* cell = &dl.Vertices()[0];
    EXPECT_NEAR(cell[2].x - cell[0].x, 10, 1e-3f);
    EXPECT_NEAR(cell[2].u - cell[0].u, 10.f / 30.f, 1e-5f);
    img->SetFillCenter(false);
    DrawList dl2;
    canvas->BuildDrawList(dl2, {1080, 1920});
    EXPECT_NEAR(TriangleArea(dl2), 200 * 100 - 180 * 80, 0.01f);
}

// ---- Text

struct TextCase {
    TextAnchor anchor;
    Vector2 topLeft;  // expected top-left of the block in screen pixels (y up)
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << "anchor " << int(c.anchor) << " -> (" << c.topLeft.x << ", " << c.topLeft.y << ")";
}

class TextPlacement : public UiFixture, public ::testing::WithParamInterface<TextCase> {
protected:
    FakeTextRenderer fake;
    void SetUp() override {
        UiFixture::SetUp();
        Text::SetRenderer(&fake);
    }
    void TearDown() override { Text::SetRenderer(nullptr); }
};

TEST_P(TextPlacement, BlockIsPlacedByAlignmentAtCanvasPixelScale) {
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->SetMatchWidthOrHeight(0);
    // Scale 2: the text is rendered at twice its font size, and drawn 1:1 in pixels.
    auto* text = Box("Label", {0, 0}, {300, 200})->AddComponent<Text>();
    text->SetText("abcd");
    text->SetFontSize(20);
    text->SetAlignment(GetParam().anchor);
    DrawList dl;
    canvas->BuildDrawList(dl, {2160, 3840});
    ASSERT_FALSE(fake.requests.empty());
    EXPECT_FLOAT_EQ(fake.requests.back().pixelSize, 40);
    EXPECT_EQ(fake.requests.back().wrapWidth, 600);
    ASSERT_EQ(dl.Vertices().size(), 4u);
    const DrawVertex* q = dl.Vertices().data();  // bottom-left, top-left, top-right, bottom-right
    EXPECT_FLOAT_EQ(q[2].x - q[1].x, 80);   // 4 glyphs of 20 px
    EXPECT_FLOAT_EQ(q[0].y - q[1].y, 40);   // one line of 40 px
    EXPECT_FLOAT_EQ(q[1].x, GetParam().topLeft.x);
    EXPECT_FLOAT_EQ(3840 - q[1].y, GetParam().topLeft.y);
}

// Rect in screen pixels: x 780..1380, y 1720..2120.
INSTANTIATE_TEST_SUITE_P(Anchors, TextPlacement,
                         ::testing::Values(TextCase{TextAnchor::UpperLeft, {780, 2120}},
                                           TextCase{TextAnchor::MiddleCenter, {1040, 1940}},
                                           TextCase{TextAnchor::LowerRight, {1300, 1760}},
                                           TextCase{TextAnchor::UpperRight, {1300, 2120}}));

TEST_F(UiFixture, TextWrapsInsideItsRectAndTruncatesWholeLines) {
    FakeTextRenderer fake;
    Text::SetRenderer(&fake);
    auto* text = Box("Label", {0, 0}, {100, 50})->AddComponent<Text>();
    text->SetFontSize(20);  // 10 px glyphs: 10 per line; 20 px lines: 2 lines fit
    text->SetText("aaaaaaaaaaaaaaaaaaaaaaaaa");  // 25 glyphs: 3 lines
    DrawList dl;
    canvas->BuildDrawList(dl, {1080, 1920});
    ASSERT_EQ(dl.Vertices().size(), 4u);
    const DrawVertex* q = dl.Vertices().data();
    EXPECT_FLOAT_EQ(q[0].y - q[1].y, 40);          // two whole lines shown
    EXPECT_FLOAT_EQ(q[0].v - q[1].v, 40.f / 60.f);  // the top two thirds of the picture

    text->SetVerticalOverflow(Text::VerticalOverflow::Overflow);
    dl.Clear();
    canvas->BuildDrawList(dl, {1080, 1920});
    EXPECT_FLOAT_EQ(dl.Vertices()[0].y - dl.Vertices()[1].y, 60);

    text->SetHorizontalOverflow(Text::HorizontalOverflow::Overflow);
    text->SetText("ab\ncd");
    text->SetLineSpacing(1.5f);
    dl.Clear();
    canvas->BuildDrawList(dl, {1080, 1920});
    EXPECT_EQ(fake.requests.back().wrapWidth, 0);
    EXPECT_EQ(fake.requests.back().text, "ab\ncd");
    EXPECT_FLOAT_EQ(dl.Vertices()[0].y - dl.Vertices()[1].y, 60);  // 2 lines * 20 * 1.5
    Text::SetRenderer(nullptr);
}

TEST_F(UiFixture, TextWithoutRendererDrawsNothing) {
    Log::SetEcho(false);
    auto* text = Box("Label", {0, 0}, {100, 50})->AddComponent<Text>();
    text->SetText("hello");
    DrawList dl;
    canvas->BuildDrawList(dl, {1080, 1920});
    EXPECT_TRUE(dl.Vertices().empty());
    EXPECT_EQ(text->GetText(), "hello");
    Log::SetEcho(true);
}

}  // namespace
