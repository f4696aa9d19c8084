/*
 * Checks a surface that either erases a picture or reveals it with stamps of a circle or a square.
 * Preparation on activation converts the brush from layout units to texture pixels and makes a
 * working texture; stamps then change alpha in it, either called directly or driven by touches
 * frame by frame. Progress is judged from the alpha left in that texture against the source's. The
 * fixture sets the mode, shape, brush and rate before activation, because preparation reads them.
 */
#include <gtest/gtest.h>

#include "game/effects/EraserPaint.h"
#include "tests/unit/effects/EffectsTestSupport.h"

using namespace engine;
using namespace fxtest;
using quelt::DrawShape;
using quelt::DrawType;
using quelt::EraserPaint;

namespace {

class EraserPaintTest : public EffectsTest {
protected:
    // A surface of `size` layout units centred at the origin showing a tw x th texture.
    EraserPaint* Surface(int tw, int th, Vector2 size, DrawType type, DrawShape shape, int brush, float rate = 0,
                         int transparentEvery = 0) {
        textures.push_back(PatternTexture(tw, th, transparentEvery));
        source = textures.back().get();
        go = Inactive("Surface", {0, 0}, size);
        image = go->AddComponent<RawImage>();
        image->SetTexture(source);
        auto* p = go->AddComponent<EraserPaint>();
        p->m_DrawType = type;
        p->m_DrawShape = shape;
        p->m_BrushSize = brush;
        p->m_CompleteRate = rate;
        // Activation comes last: it runs the preparation, which measures the brush and fills the
        // working texture from the settings above.
        go->SetActive(true);
        return p;
    }
    // Screen point of a local point (the pivot is the lower left corner once prepared).
    Vector2 ScreenOfLocal(Vector2 local) const {
        Vector2 size = go->GetRectTransform()->GetSize();
        Vector3 corners[4];
        go->GetRectTransform()->GetWorldCorners(corners);
        (void)size;
        // The corner is read from the live rectangle, so the result doesn't depend on the pivot.
        // For a 200 x 100 surface the lower left is (-100, -50), so local (20, 50) becomes world
        // (-80, 0) and screen (460, 960).
        return ScreenOf(Vector2{corners[0].x, corners[0].y} + local);
    }
    // Pixels of the working texture whose alpha is not 0 (y up), as a set of (x, y).
    std::vector<std::pair<int, int>> Shown(const Texture2D& t) const {
        std::vector<std::pair<int, int>> out;
        // Columns are the outer loop. Expected lists must be built in the same order, because the
        // vectors are compared element by element.
        for (int x = 0; x < t.Width(); ++x)
            for (int y = 0; y < t.Height(); ++y)
                if (AlphaUp(t, x, y) != 0) out.emplace_back(x, y);
        return out;
    }

    Texture2D* source = nullptr;
    GameObject* go = nullptr;
    RawImage* image = nullptr;
};

TEST_F(EraserPaintTest, PreparationMeasuresTheBrushInTexturePixels) {
    struct Case {
        int tw, th;
        Vector2 size;
        int brush;
        Vector2 ratio;
        int quality, halfX, halfY, sqrt;
    };
    // The ratio is texture size over layout size, each half is ratio * brush / 2 cut to an
    // integer, and quality is brush / 4. In the third case the halves are 0.5 * 15 = 7 and 1.5 *
    // 15 = 22; the squared radius uses the larger one, 22 * 22 = 484.
    const Case cases[] = {
        {100, 100, {100, 100}, 80, {1, 1}, 20, 40, 40, 1600},
        {200, 100, {100, 100}, 80, {2, 1}, 20, 80, 40, 6400},
        {50, 150, {100, 100}, 30, {0.5f, 1.5f}, 7, 7, 22, 484},
        {64, 64, {64, 64}, 5, {1, 1}, 1, 2, 2, 4},
    };
    for (const Case& c : cases) {
        EraserPaint* p = Surface(c.tw, c.th, c.size, DrawType::Eraser, DrawShape::Circle, c.brush);
        ASSERT_TRUE(p->IsInited());
        EXPECT_EQ(p->Ratio(), c.ratio);
        EXPECT_EQ(p->Quality(), c.quality);
        EXPECT_EQ(p->BrushHalfX(), c.halfX);
        EXPECT_EQ(p->BrushHalfY(), c.halfY);
        EXPECT_EQ(p->BrushSqrt(), c.sqrt);
        EXPECT_EQ(go->GetRectTransform()->GetPivot(), Vector2(0, 0));
        EXPECT_EQ(image->GetTexture(), p->NowTexture());
        Object::DestroyImmediate(go);
    }
}

TEST_F(EraserPaintTest, ABrushBelowFourIsRaised) {
    // Quality is the distance between stamps along a stroke, and a brush of 2 would give 2 / 4 =
    // 0. Four is the smallest brush that yields a step of 1.
    EraserPaint* p = Surface(32, 32, {32, 32}, DrawType::Eraser, DrawShape::Circle, 2);
    EXPECT_EQ(log.Take(LogType::Warning, "raised to 4"), 1);
    EXPECT_EQ(p->m_BrushSize, 4);
    EXPECT_EQ(p->Quality(), 1);
}

TEST_F(EraserPaintTest, EachModeStartsFromItsOpposite) {
    // Eraser starts with the picture, Draw with nothing; both measure the picture's alpha.
    for (DrawType type : {DrawType::Eraser, DrawType::Draw}) {
        EraserPaint* p = Surface(30, 20, {30, 20}, type, DrawShape::Circle, 8, 0, 4);  // a quarter clear
        // Of 600 pixels every fourth is clear, leaving 450. Here the full measure counts only
        // pixels that show in the source, in both modes.
        EXPECT_FLOAT_EQ(p->MaxProgress(), 450);
        const auto& now = p->NowTexture()->GetPixels32();
        const auto& src = source->GetPixels32();
        for (size_t i = 0; i < src.size(); ++i) {
            Color32 want = src[i];
            // Draw mode hides the picture through alpha alone and keeps the colours.
            if (type == DrawType::Draw) want.a = 0;
            ASSERT_EQ(now[i], want) << "pixel " << i;
        }
        Object::DestroyImmediate(go);
    }
}

TEST_F(EraserPaintTest, CircleStampMatchesTheBrushRule) {
    struct Case {
        int tw, th;
        Vector2 size;
        int brush;
        Vector2 at;  // local
    };
    const Case cases[] = {
        {100, 100, {100, 100}, 20, {50, 50}},
        {200, 100, {100, 100}, 16, {40.7f, 60.2f}},  // wider in x: the disc is clipped, not stretched
        {100, 100, {100, 100}, 40, {3, 97}},         // over the corner: outside pixels are skipped
    };
    for (const Case& c : cases) {
        EraserPaint* p = Surface(c.tw, c.th, c.size, DrawType::Draw, DrawShape::Circle, c.brush);
        p->DrawCircle(c.at);
        // The centre is scaled to texture pixels and then truncated: x 40.7 * 2 = 81.4 becomes 81.
        // With brush 16 the halves there are 16 and 8, so a disc of radius 16 is cut off 8 pixels
        // above and below the centre.
        const int px = int(p->Ratio().x * c.at.x), py = int(p->Ratio().y * c.at.y);
        std::vector<std::pair<int, int>> want;
        for (int x = 0; x < c.tw; ++x)
            for (int y = 0; y < c.th; ++y) {
                int a = x - px, b = y - py;
                if (std::abs(a) <= p->BrushHalfX() && std::abs(b) <= p->BrushHalfY() && a * a + b * b <= p->BrushSqrt())
                    want.emplace_back(x, y);
            }
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(Shown(*p->NowTexture()), want) << "brush " << c.brush;
        // What is shown is the source picture itself.
        auto [x, y] = want.front();
        // Painting brings back the source's own alpha along with its colour.
        EXPECT_EQ(p->NowTexture()->GetPixel32(x, c.th - 1 - y), source->GetPixel32(x, c.th - 1 - y));
        Object::DestroyImmediate(go);
    }
}

TEST_F(EraserPaintTest, DiamondStampsASquareOfTheHalfSizeInX) {
    struct Case {
        int tw, th;
        Vector2 size;
        int brush;
        int side;
    };
    // The half size in x is used for both axes. Brush 12 on the 200 x 100 texture gives half 12
    // and side 25; on the 100 x 200 one it gives half 6 and side 13, although the half in y is 12.
    for (Case c : {Case{100, 100, {100, 100}, 20, 21}, Case{200, 100, {100, 100}, 12, 25},
                   Case{100, 200, {100, 100}, 12, 13}}) {
        EraserPaint* p = Surface(c.tw, c.th, c.size, DrawType::Eraser, DrawShape::Diamond, c.brush);
        const Vector2 at{50, 50};
        p->DrawDiamond(at);
        EXPECT_EQ(2 * p->BrushHalfX() + 1, c.side);
        const int px = int(p->Ratio().x * at.x), py = int(p->Ratio().y * at.y);
        int cleared = 0, outside = 0;
        for (int x = 0; x < c.tw; ++x)
            for (int y = 0; y < c.th; ++y) {
                bool clear = AlphaUp(*p->NowTexture(), x, y) == 0;
                bool inSquare = std::abs(x - px) <= p->BrushHalfX() && std::abs(y - py) <= p->BrushHalfX();
                cleared += clear;
                // Counts disagreement in both directions, so a hole inside the square fails just
                // like a stray pixel outside it.
                outside += clear != inSquare;
            }
        EXPECT_EQ(cleared, c.side * c.side);
        EXPECT_EQ(outside, 0);
        Object::DestroyImmediate(go);
    }
}

TEST_F(EraserPaintTest, StrokesFollowThePointerFrameByFrame) {
    EraserPaint* p = Surface(200, 100, {200, 100}, DrawType::Eraser, DrawShape::Diamond, 8);  // half 4, every 2 units
    const Vector2 a{20, 50}, b{120, 50};
    FrameWith({uitest::TouchDown(3, ScreenOfLocal(a))});
    ASSERT_TRUE(p->IsDragging());
    EXPECT_EQ(CountAlpha(*p->NowTexture(), true), 0) << "no movement, no stamp";
    FrameWith({uitest::TouchMove(3, ScreenOfLocal(b))});
    // Stamps at a, a + 2, ..., b - 2: a band from x 16 to 122; b itself waits for the next movement.
    EXPECT_EQ(AlphaUp(*p->NowTexture(), 16, 50), 0);
    EXPECT_EQ(AlphaUp(*p->NowTexture(), 122, 46), 0);
    EXPECT_EQ(AlphaUp(*p->NowTexture(), 123, 50), 255);
    EXPECT_EQ(AlphaUp(*p->NowTexture(), 60, 55), 255);
    // The stamps run from x 20 to 118, each reaching 4 pixels to either side, so the band is 107
    // wide and 9 high: 963 pixels. The exact count also rules out gaps between stamps.
    EXPECT_EQ(CountAlpha(*p->NowTexture(), true), (122 - 16 + 1) * 9);
    FrameWith({uitest::TouchUp(3, ScreenOfLocal(b))});
    EXPECT_FALSE(p->IsDragging());
    int before = CountAlpha(*p->NowTexture(), true);
    // A different touch id after the release, at a height the first band doesn't reach, so newly
    // cleared pixels can only come from this stroke.
    FrameWith({uitest::TouchDown(4, ScreenOfLocal({180, 20}))});
    FrameWith({uitest::TouchMove(4, ScreenOfLocal({190, 20}))});
    EXPECT_GT(CountAlpha(*p->NowTexture(), true), before) << "a new touch paints again";
}

TEST_F(EraserPaintTest, ChargeCompleteComparesStrictly) {
    struct Case {
        DrawType type;
        float rate;
        int opaquePixels;  // of 100, in the working texture
        bool complete;
    };
    // Draw completes when the visible share is above the rate, Eraser when it is below 100 minus
    // the rate. At 80 % an eraser with 20 of 100 pixels left is not done, with 19 it is; at rate 0
    // a single changed pixel is enough.
    const Case cases[] = {
        {DrawType::Eraser, 80, 25, false}, {DrawType::Eraser, 80, 20, false}, {DrawType::Eraser, 80, 19, true},
        {DrawType::Eraser, 0, 99, true},   {DrawType::Eraser, 0, 100, false},
        {DrawType::Draw, 30, 30, false},   {DrawType::Draw, 30, 31, true},    {DrawType::Draw, 0, 0, false},
        {DrawType::Draw, 0, 1, true},
    };
    for (const Case& c : cases) {
        EraserPaint* p = Surface(10, 10, {10, 10}, c.type, DrawShape::Circle, 4, c.rate);
        // Alpha is written straight into the working texture without any stroke, so the check has
        // to count the pixels as they are when it is called.
        auto& px = p->NowTexture()->Pixels();
        for (size_t i = 0; i < px.size(); ++i) px[i].a = i < size_t(c.opaquePixels) ? 255 : 0;
        EXPECT_EQ(p->ChargeComplete(), c.complete)
            << (c.type == DrawType::Draw ? "Draw " : "Eraser ") << c.rate << "% with " << c.opaquePixels;
        Object::DestroyImmediate(go);
    }
}

TEST_F(EraserPaintTest, DrawModeRevealsWherePaintedAndResetTexStartsOver) {
    EraserPaint* p = Surface(100, 100, {100, 100}, DrawType::Draw, DrawShape::Circle, 20, 50);
    EXPECT_FALSE(p->ChargeComplete());
    // Stamps 5 apart with a radius of 10 overlap heavily and cover nearly the whole picture, far
    // above the 50 % rate.
    for (float x = 10; x <= 90; x += 5)
        for (float y = 10; y <= 90; y += 5) p->DrawCircle({x, y});
    EXPECT_TRUE(p->ChargeComplete());
    EXPECT_EQ(p->NowTexture()->GetPixel32(50, 50), source->GetPixel32(50, 50));
    uint64_t v = p->NowTexture()->Version();
    Frame();
    p->ResetTex();
    EXPECT_GT(p->NowTexture()->Version(), v);
    // Resetting in draw mode means hidden again, not restored: no pixel may have alpha left, and
    // completion falls back to false.
    EXPECT_EQ(CountAlpha(*p->NowTexture(), false), 0);
    EXPECT_FALSE(p->ChargeComplete());
}

TEST_F(EraserPaintTest, WithoutAPictureItLogsAndStaysNeutral) {
    GameObject* g = Inactive("Bare", {0, 0}, {10, 10});
    auto* p = g->AddComponent<EraserPaint>();
    // Activation reports the missing image as one error. The calls after it must tolerate the
    // unprepared state: the two of them log two warnings between them and change nothing.
    g->SetActive(true);
    EXPECT_EQ(log.Take(LogType::Error, "no RawImage"), 1);
    EXPECT_FALSE(p->IsInited());
    EXPECT_FALSE(p->ChargeComplete());
    p->ResetTex();
    EXPECT_EQ(log.Take(LogType::Warning, "not prepared"), 2);
    // Runs a frame with the unprepared component still active, so its per-frame work has to cope
    // without a texture too.
    Frame();
}

}  // namespace
