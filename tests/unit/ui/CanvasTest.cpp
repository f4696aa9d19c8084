/*
 * Checks how a canvas scales to a screen, how screen points map to world points and back, and
 * which vertices and commands end up in a draw list. A test places rects under the fixture's
 * canvas, hands over a screen size through BuildDrawList or SetScreenSize, and then compares the
 * outcome with numbers worked out by hand. Two spaces are in play: world units have their origin
 * at the screen centre with y up, while draw lists use target pixels with y down from the top. The
 * scaling and conversion tests run over tables of screens; the drawing tests build their own small
 * scenes.
 */
#include <cmath>

#include "UiTestSupport.h"
#include "engine/ui/RectTransformUtility.h"

using namespace engine;
using namespace uitest;

namespace {

// Input screen and match value with the scale and canvas size they must give. The canvas size is
// the screen divided by the scale: 1536 x 2048 at 2048 / 1920 becomes 1440 x 1920.
struct ScalerCase {
    Vector2 screen;
    float match;
    float scale;
    Vector2 canvasSize;
};

// gtest finds this overload by argument type and uses it to print the parameter, so it has to stay
// in the namespace of the struct.
void PrintTo(const ScalerCase& c, std::ostream* os) {
    *os << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

// UiFixture is already a gtest fixture, so only the parameter interface is mixed in.
class ScalerTest : public UiFixture, public ::testing::WithParamInterface<ScalerCase> {};

TEST_P(ScalerTest, ScaleFactorAndCanvasSize) {
    const ScalerCase& c = GetParam();
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({1080, 1920});
    // Match 0 takes the ratio of the widths and match 1 that of the heights. For 2160 x 960
    // against 1080 x 1920 these are 2 and 0.5.
    scaler->SetMatchWidthOrHeight(c.match);
    DrawList dl;
    // The screen size comes in with this call, so the scale and the canvas rect are read only
    // after it.
    canvas->BuildDrawList(dl, c.screen);
    EXPECT_NEAR(canvas->GetScaleFactor(), c.scale, 1e-4f);
    EXPECT_NEAR(scaler->GetScaleFactor(), c.scale, 1e-4f);
    Vector2 size = canvasGo->GetRectTransform()->GetSize();
    EXPECT_NEAR(size.x, c.canvasSize.x, 0.05f);
    EXPECT_NEAR(size.y, c.canvasSize.y, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScalerTest,
                         ::testing::Values(ScalerCase{{1080, 2340}, 0, 1, {1080, 2340}},
                                           ScalerCase{{1536, 2048}, 1, 2048.f / 1920.f, {1440, 1920}},
                                           ScalerCase{{1080, 1920}, 0, 1, {1080, 1920}},
                                           ScalerCase{{1080, 1920}, 1, 1, {1080, 1920}},
                                           // Halfway in log space between 2x (width) and 0.5x (height) is 1x.
                                           ScalerCase{{2160, 960}, 0.5f, 1, {2160, 960}},
                                           ScalerCase{{2160, 960}, 0, 2, {1080, 480}}));

// The expected world point is the offset from the screen centre divided by the scale. On 1536 x
// 2048 with match 1, an offset of (320, 160) pixels becomes (300, 150).
struct PointCase {
    Vector2 screenSize;
    float match;
    Vector2 screenPoint;
    Vector2 world;
};

void PrintTo(const PointCase& c, std::ostream* os) {
    *os << c.screenSize.x << "x" << c.screenSize.y << " match " << c.match << " at (" << c.screenPoint.x << ", "
        << c.screenPoint.y << ")";
}

class ConversionTest : public UiFixture, public ::testing::WithParamInterface<PointCase> {};

TEST_P(ConversionTest, ScreenWorldAndLocalPoints) {
    const PointCase& c = GetParam();
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    // No reference resolution is set here, so the expected points hold only while the scaler's
    // default is 1080 x 1920.
    scaler->SetMatchWidthOrHeight(c.match);
    canvas->SetScreenSize(c.screenSize);

    Vector3 w = RectTransformUtility::ScreenPointToWorldPoint(c.screenPoint);
    EXPECT_NEAR(w.x, c.world.x, 0.01f);
    EXPECT_NEAR(w.y, c.world.y, 0.01f);
    // Converting back must return the original pixel, which ties the two directions to each other.
    Vector2 back = RectTransformUtility::WorldToScreenPoint(w);
    EXPECT_NEAR(back.x, c.screenPoint.x, 0.01f);
    EXPECT_NEAR(back.y, c.screenPoint.y, 0.01f);

    // A panel at (100, 50) with its pivot at the bottom-left: the local point is measured from there.
    GameObject* panel = Box("Panel", {100, 50}, {300, 200});
    panel->GetRectTransform()->SetPivot({0, 0});
    // The position is the place of the pivot, so setting it after the pivot change puts the
    // bottom-left corner at (100, 50).
    panel->GetRectTransform()->SetPosition({100, 50, 0});
    Vector2 local;
    // The conversion succeeds for points outside the panel as well: world (0, 0) gives local
    // (-100, -50). Its result says that the plane was met, not that the rect was hit.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(panel->GetRectTransform(), c.screenPoint, &local));
    EXPECT_NEAR(local.x, c.world.x - 100, 0.01f);
    EXPECT_NEAR(local.y, c.world.y - 50, 0.01f);
    // The hit test is held against the local point, with the panel running from 0 to 300 and from
    // 0 to 200 because its pivot is in the corner.
    bool inside = local.x >= 0 && local.x <= 300 && local.y >= 0 && local.y <= 200;
    EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(panel->GetRectTransform(), c.screenPoint), inside);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ConversionTest,
    ::testing::Values(PointCase{{1080, 1920}, 0, {540, 960}, {0, 0}}, PointCase{{1080, 1920}, 0, {0, 0}, {-540, -960}},
                      PointCase{{1080, 2340}, 0, {540, 1170}, {0, 0}}, PointCase{{1080, 2340}, 0, {0, 0}, {-540, -1170}},
                      PointCase{{1080, 2340}, 0, {740, 1270}, {200, 100}},
                      PointCase{{1536, 2048}, 1, {768, 1024}, {0, 0}}, PointCase{{1536, 2048}, 1, {0, 0}, {-720, -960}},
                      PointCase{{1536, 2048}, 1, {1536, 2048}, {720, 960}},
                      PointCase{{1536, 2048}, 1, {768 + 320, 1024 + 160}, {300, 150}}));

TEST_F(UiFixture, TenLayoutUnitsApartIsSquaredDistanceHundredAtAnyScale) {
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->SetMatchWidthOrHeight(1);
    canvas->SetScreenSize({1536, 2048});
    float px = 10 * canvas->GetScaleFactor();  // ten layout units in screen pixels
    Vector3 a = RectTransformUtility::ScreenPointToWorldPoint({400, 400});
    // The factors 0.6 and 0.8 give a slanted offset whose length is exactly `px`, so both axes
    // take part: 10.67 pixels are 10 units, and 10 squared is 100.
    Vector3 b = RectTransformUtility::ScreenPointToWorldPoint({400 + px * 0.6f, 400 + px * 0.8f});
    EXPECT_NEAR((b - a).SqrMagnitude(), 100.f, 0.01f);
}

TEST_F(UiFixture, EdgeOnRectHasNoLocalPoint) {
    GameObject* card = Box("Card", {0, 0}, {200, 300});
    // Turned by 90 degrees the card is seen edge-on, and a screen point no longer picks out one
    // point on its plane.
    card->GetRectTransform()->SetLocalEulerAngles({0, 90, 0});
    Vector2 local{123, 456};
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(card->GetRectTransform(), Screen({0, 0}), &local));
    // On failure the output keeps what the caller had put there.
    EXPECT_EQ(local, (Vector2{123, 456}));
}

// ---- Drawing

TEST_F(UiFixture, ImageQuadLandsInTargetPixelsWithYDown) {
    Image* img = ImageBox("Img", {-100, 200}, {100, 50});
    img->SetColor({1, 0, 0, 1});
    DrawList dl;
    canvas->BuildDrawList(dl, {1080, 1920});
    // One plain image is one quad of four vertices.
    ASSERT_EQ(dl.Vertices().size(), 4u);
    float minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (auto& v : dl.Vertices()) {
        minX = std::min(minX, v.x); maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y); maxY = std::max(maxY, v.y);
        // Colour channels go from floats in 0 to 1 to bytes in 0 to 255.
        EXPECT_EQ(v.r, 255);
        EXPECT_EQ(v.g, 0);
    }
    // Centre (-100, 200) -> screen (440, 1160) -> target y 1920 - 1160 = 760.
    EXPECT_FLOAT_EQ(minX, 390);
    // Half the size on either side of the centre: 440 ± 50 across and 760 ± 25 down.
    EXPECT_FLOAT_EQ(maxX, 490);
    EXPECT_FLOAT_EQ(minY, 735);
    EXPECT_FLOAT_EQ(maxY, 785);
    // The extents alone would not notice a missing or doubled triangle; the area must be 100 * 50.
    EXPECT_NEAR(TriangleArea(dl), 5000, 0.01f);
}

TEST_F(UiFixture, ScaleFactorScalesDrawing) {
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    scaler->SetMatchWidthOrHeight(1);
    ImageBox("Img", {0, 0}, {100, 100});
    DrawList dl;
    canvas->BuildDrawList(dl, {1536, 2048});
    float s = 2048.f / 1920.f;
    // Both sides grow by the scale, so the area grows by its square.
    EXPECT_NEAR(TriangleArea(dl), 100 * s * 100 * s, 0.5f);
    // The first vertex lies on the left edge, half of the scaled width from the screen centre at
    // 768.
    EXPECT_NEAR(dl.Vertices()[0].x, 768 - 50 * s, 0.01f);
}

TEST_F(UiFixture, DrawOrderFollowsHierarchyAndSiblingIndex) {
    Image* a = ImageBox("A", {0, 0}, {10, 10});
    Image* b = ImageBox("B", {0, 0}, {10, 10});
    Image* child = ImageBox("AChild", {0, 0}, {10, 10}, a->GetTransform());
    a->SetColor({1, 0, 0, 1});
    child->SetColor({0, 1, 0, 1});
    b->SetColor({0, 0, 1, 1});
    // Each image has one pure colour and four vertices, so the first vertex of each quad tells
    // which image was drawn at that place.
    auto order = [&] {
        DrawList dl;
        canvas->BuildDrawList(dl, {1080, 1920});
        std::string s;
        for (size_t i = 0; i < dl.Vertices().size(); i += 4) {
            const DrawVertex& v = dl.Vertices()[i];
            s += v.r ? 'R' : v.g ? 'G' : 'B';
        }
        return s;
    };
    // A parent is drawn before its child, and the whole branch before the next sibling.
    EXPECT_EQ(order(), "RGB");
    // As first sibling, B is drawn before A and also before A's child.
    b->GetTransform()->SetAsFirstSibling();
    EXPECT_EQ(order(), "BRG");
    // An inactive object takes its children with it, whereas the disabled component further down
    // removes only its own picture.
    a->GetGameObject()->SetActive(false);
    EXPECT_EQ(order(), "B");
    a->GetGameObject()->SetActive(true);
    child->SetEnabled(false);
    EXPECT_EQ(order(), "BR");
}

TEST_F(UiFixture, CanvasGroupAlphaMultipliesIntoVertexColours) {
    struct Case {
        float outer, inner, colourAlpha;
        bool ignoreParent;
        // The product of the alphas that apply, times 255 and rounded: 0.5 gives 127.5 and so 128.
        // The value -1 marks a case that must emit no vertices.
        int expected;
    };
    const Case cases[] = {
        {1, 1, 1, false, 255},
        {0.5f, 0.5f, 0.8f, false, 51},  // 0.2
        {0.5f, 1, 1, false, 128},
        {0.25f, 0.5f, 1, true, 128},  // the inner group ignores the outer one
        {0, 1, 1, false, -1},         // invisible: nothing emitted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        GameObject* outer = Box("Outer", {0, 0}, {400, 400});
        GameObject* inner = Box("Inner", {0, 0}, {300, 300}, outer->GetTransform());
        auto* go = outer->AddComponent<CanvasGroup>();
        auto* gi = inner->AddComponent<CanvasGroup>();
        go->SetAlpha(c.outer);
        gi->SetAlpha(c.inner);
        gi->SetIgnoreParentGroups(c.ignoreParent);
        Image* img = ImageBox("Img", {0, 0}, {10, 10}, inner->GetTransform());
        img->SetColor({1, 1, 1, c.colourAlpha});
        DrawList dl;
        canvas->BuildDrawList(dl, {1080, 1920});
        if (c.expected < 0) {
            EXPECT_TRUE(dl.Vertices().empty());
        } else {
            ASSERT_EQ(dl.Vertices().size(), 4u);
            for (auto& v : dl.Vertices()) EXPECT_EQ(int(v.a), c.expected);
        }
        // The groups are removed at once; otherwise the next case would find this case's image in
        // its draw list too and the count of four would fail.
        Object::DestroyImmediate(outer);
    }
}

TEST_F(UiFixture, RectMask2DEmitsClipRectForItsSubtreeOnly) {
    GameObject* mask = Box("Mask", {0, 0}, {200, 100});
    mask->AddComponent<RectMask2D>();
    // This image spans x from 50 to 250 while the mask ends at 100, so it is cut rather than
    // hidden or shown whole.
    ImageBox("Inside", {150, 0}, {200, 50}, mask->GetTransform());
    ImageBox("After", {0, 500}, {20, 20});
    DrawList dl;
    canvas->BuildDrawList(dl, {1080, 1920});
    // The images differ in their clip state, so they cannot share one command.
    ASSERT_EQ(dl.Commands().size(), 2u);
    EXPECT_TRUE(dl.Commands()[0].clipped);
    // The mask is centred on a 1080 x 1920 target: left 540 - 100 = 440, top 960 - 50 = 910.
    EXPECT_EQ(dl.Commands()[0].clip, (ClipRect{440, 910, 200, 100}));
    EXPECT_FALSE(dl.Commands()[1].clipped);
}

// A panel that masks its list: its own picture (the rim) draws whole, the list is cut inside the rim.
TEST_F(UiFixture, RectMask2DPaddingInsetsTheClipButNotTheMasksOwnPicture) {
    Image* panel = ImageBox("Panel", {0, 0}, {200, 100});
    auto* mask = panel->GetGameObject()->AddComponent<RectMask2D>();
    // The paddings all differ so that a mixed-up side would show: the left edge moves from 440 to
    // 450, the width shrinks to 200 - 30 = 170 and the height to 100 - 20 = 80.
    mask->paddingLeft = 10;
    mask->paddingRight = 20;
    mask->paddingTop = 5;
    mask->paddingBottom = 15;
    ImageBox("Row", {150, 0}, {200, 50}, panel->GetTransform());
    DrawList dl;
    canvas->BuildDrawList(dl, {1080, 1920});
    ASSERT_EQ(dl.Commands().size(), 2u);
    EXPECT_FALSE(dl.Commands()[0].clipped);
    EXPECT_TRUE(dl.Commands()[1].clipped);
    // Clip rects count rows from the top: the panel's top edge is row 910, 5 in is 915.
    EXPECT_EQ(dl.Commands()[1].clip, (ClipRect{450, 915, 170, 80}));
}

TEST_F(UiFixture, RawImageUsesTextureAndUvRect) {
    Texture2D tex(8, 4);
    auto* raw = Box("Raw", {0, 0}, {80, 40})->AddComponent<RawImage>();
    raw->SetTexture(&tex);
    // Position and then size, with v counted from the bottom: this is the lower right quarter of
    // the texture.
    raw->SetUVRect({0.5f, 0, 0.5f, 0.5f});
    DrawList dl;
    canvas->BuildDrawList(dl, {1080, 1920});
    ASSERT_EQ(dl.Commands().size(), 1u);
    EXPECT_EQ(dl.Commands()[0].texture, &tex);
    float minU = 9, maxU = -9, minV = 9, maxV = -9;
    for (auto& v : dl.Vertices()) {
        minU = std::min(minU, v.u); maxU = std::max(maxU, v.u);
        minV = std::min(minV, v.v); maxV = std::max(maxV, v.v);
    }
    EXPECT_FLOAT_EQ(minU, 0.5f);
    EXPECT_FLOAT_EQ(maxU, 1.f);
    // Bottom half of the texture (uv y up) is the lower rows in top-left texture coordinates.
    EXPECT_FLOAT_EQ(minV, 0.5f);
    EXPECT_FLOAT_EQ(maxV, 1.f);
    raw->SetNativeSize();
    // The native size counts only the part shown: half of 8 by half of 4 texels.
    EXPECT_EQ(raw->GetRectTransform()->GetSize(), (Vector2{4, 2}));
}

TEST_F(UiFixture, CardTurnedAboutYIsForeshortened) {
    Image* card = ImageBox("Card", {0, 0}, {200, 300});
    struct Case {
        float degrees;
        float width;
    };
    // The visible width is 200 times the cosine of the angle: 100 at 60 degrees and 0 at 90.
    for (Case c : {Case{0, 200}, Case{60, 100}, Case{90, 0}}) {
        card->GetRectTransform()->SetLocalEulerAngles({0, c.degrees, 0});
        DrawList dl;
        canvas->BuildDrawList(dl, {1080, 1920});
        float minX = 1e9, maxX = -1e9;
        for (auto& v : dl.Vertices()) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
        }
        // An edge-on card may emit nothing, which would leave the search limits at their huge
        // start values; that counts as width 0.
        if (dl.Vertices().empty()) minX = maxX = 0;
        EXPECT_NEAR(maxX - minX, c.width, 0.01f) << c.degrees;
    }
}

}  // namespace
