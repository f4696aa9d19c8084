/*
 * Checks a mask that clears pixels of a picture under the pointer and finishes once enough of it
 * is gone. The fixture builds a card with known pixels, sends pointer events or direct scratches
 * in screen coordinates, and compares the working texture with a slow reference applied to a copy
 * of the source. The cleared count feeds a timed poll, which works out the percentage and ends the
 * erasing. Settings and callbacks have to be in place before the card is activated, since
 * preparation happens then.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/EraseMask.h"
#include "tests/unit/effects/EffectsTestSupport.h"

using namespace engine;
using namespace fxtest;
using quelt::EraseMask;

namespace {

// The scratch rule written out plainly, pixel by pixel: the oracle for the mask's fast spans.
int ReferenceScratch(std::vector<Color32>& px, int w, int h, Vector2 local, int r) {
    // The local origin is the image centre and pixels are addressed from the lower left, so a 40 x
    // 30 picture has halves 20 and 15. Returns how many pixels this call newly cleared.
    const int halfW = w / 2, halfH = h / 2;
    const float x = local.x, y = local.y;
    // Both edges are excluded. The test is written as a negated "inside", so a NaN coordinate is
    // rejected as well.
    if (!(x > float(-halfW) && x < float(halfW)) || !(y > float(-halfH) && y < float(halfH))) return 0;
    int cleared = 0;
    // Truncation goes towards zero, so -2.75 becomes -2. Only the loop bounds use the truncated
    // centre; distances are measured from the exact point.
    const int cx = int(x), cy = int(y);
    for (int i = cx - r; i <= cx + r - 1; ++i)
        for (int j = cy - r; j <= cy + r - 1; ++j) {
            float dx = float(i) - x, dy = float(j) - y;
            // The rim belongs to the disc, but the loops stop at cx + r - 1, so the shape is
            // lopsided. Brush 1 at (10, 10) clears (10, 10), (9, 10) and (10, 9), and never
            // reaches 11.
            if (dx * dx + dy * dy > float(r) * float(r)) continue;
            if (i < -halfW || i > halfW || j < -halfH || j > halfH) continue;
            int col = i + halfW, row = j + halfH;  // from the lower left
            // Matters for even sizes: with w = 40, i = 20 passes the check above but gives column
            // 40, one past the end. With w = 41 the same i is the valid last column.
            if (col >= w || row >= h) continue;
            Color32& c = px[size_t(h - 1 - row) * size_t(w) + size_t(col)];
            // Only pixels that still show are counted, so overlapping strokes add up without
            // counting a pixel twice. The colour stays; only alpha is cleared.
            if (c.a != 0) {
                c.a = 0;
                ++cleared;
            }
        }
    return cleared;
}

class EraseMaskTest : public EffectsTest {
protected:
    // A card centred at `centre` whose texture is w x h, one pixel per layout unit.
    EraseMask* Card(int w, int h, int brush, int transparentEvery = 0, Vector2 centre = {0, 0}) {
        // Textures pile up until the fixture goes, so one test can build several cards while the
        // raw source pointer stays valid and refers to the latest.
        textures.push_back(PatternTexture(w, h, transparentEvery));
        source = textures.back().get();
        go = Inactive("Card", centre, {float(w), float(h)});
        image = go->AddComponent<RawImage>();
        image->SetTexture(source);
        auto* m = go->AddComponent<EraseMask>();
        m->uiTex = image;
        m->brushSize = brush;
        // The counters belong to the fixture, not to the card, so they add up over the cards a
        // test builds.
        m->eraserStartEvent = [this] { ++starts; };
        m->eraserEndEvent = [this] { ++ends; };
        go->SetActive(true);
        centreWorld = centre;
        return m;
    }
    Vector2 ScreenOfLocal(Vector2 local) const { return ScreenOf(local + centreWorld); }

    Texture2D* source = nullptr;
    GameObject* go = nullptr;
    RawImage* image = nullptr;
    Vector2 centreWorld;
    int starts = 0;
    int ends = 0;
};

// The second argument is where the curve begins and the first is the control point that bends it.
// n segments give n + 1 points, and 0 is treated like 1, so both ends are always present.
TEST(EraseMaskCurve, PointCountAndShape) {
    const Vector2 start{0, 100}, mid{0, 0}, end{100, 0};
    struct Case {
        int segments;
        size_t points;
    };
    for (Case c : {Case{1, 2}, Case{2, 3}, Case{10, 11}, Case{0, 2}}) {
        auto pts = EraseMask::Beizier(start, mid, end, c.segments);
        ASSERT_EQ(pts.size(), c.points) << "segments " << c.segments;
        EXPECT_EQ(pts.front(), mid) << "the curve starts at the last stroke point";
        EXPECT_EQ(pts.back(), end);
    }
    // t = 1/2: a quarter of each end and half of the control point.
    auto half = EraseMask::Beizier(start, mid, end, 2)[1];
    EXPECT_FLOAT_EQ(half.x, 25);
    EXPECT_FLOAT_EQ(half.y, 50);
}

TEST(EraseMaskCurve, PercentIsRoundedToTwoDecimalsHalvesToEven) {
    struct Case {
        float cleared, all;
        double percent;
    };
    // The fractions over 32 are exact in binary and so are true ties: 3.125 goes down to 3.12,
    // 9.375 up to 9.38, 15.625 down to 15.62. A total of 0 gives 0 instead of a division by zero.
    for (Case c : {Case{1, 3, 33.33}, Case{2, 3, 66.67}, Case{1, 32, 3.12}, Case{3, 32, 9.38}, Case{5, 32, 15.62},
                   Case{9, 10, 90.0}, Case{0, 10, 0.0}, Case{1, 0, 0.0}})
        EXPECT_DOUBLE_EQ(EraseMask::RoundedPercent(c.cleared, c.all), c.percent) << c.cleared << "/" << c.all;
}

TEST_F(EraseMaskTest, PreparationShowsAPrivateCopy) {
    EraseMask* m = Card(40, 30, 5);
    ASSERT_TRUE(m->IsPrepared());
    EXPECT_EQ(image->GetTexture(), m->MyTex.get());
    EXPECT_NE(image->GetTexture(), source);
    EXPECT_EQ(m->tex.Get(), source);
    EXPECT_EQ(m->MyTex->GetPixels32(), source->GetPixels32());
    EXPECT_EQ(m->mWidth, 40);
    EXPECT_EQ(m->mHeight, 30);
    EXPECT_FLOAT_EQ(m->maxColorA, 1200);
    m->Scratch(ScreenOfLocal({0, 0}));
    EXPECT_EQ(source->GetPixel32(20, 15).a, 255) << "the source picture is never touched";
}

TEST_F(EraseMaskTest, APressOutsideTheImageDoesNothingTheFirstInsideStartsOnce) {
    EraseMask* m = Card(40, 30, 4);
    // An unchanged version later shows that the outside presses didn't even touch the texture.
    uint64_t version = m->MyTex->Version();
    // Outside, and on the edges, which count as outside.
    for (Vector2 local : {Vector2{-30, 0}, Vector2{20, 0}, Vector2{-20, 0}, Vector2{0, 15}, Vector2{0, -15.5f}}) {
        auto e = At(ScreenOfLocal(local));
        m->OnPointerDown(e);
    }
    EXPECT_FALSE(m->isStartEraser);
    EXPECT_EQ(starts, 0);
    EXPECT_FLOAT_EQ(m->colorA, 0);
    EXPECT_FALSE(m->IsInvoking());
    EXPECT_EQ(m->MyTex->Version(), version);

    // Half a unit inside the upper right corner of a 40 x 30 card, whose limits are 20 and 15. The
    // first hit starts both the erasing and the repeating poll; the second press must not raise
    // the start event again.
    auto in = At(ScreenOfLocal({19.5f, 14.5f}));
    m->OnPointerDown(in);
    EXPECT_TRUE(m->isStartEraser);
    EXPECT_TRUE(m->IsInvoking());
    EXPECT_GT(m->colorA, 0);
    auto again = At(ScreenOfLocal({0, 0}));
    m->OnPointerDown(again);
    EXPECT_EQ(starts, 1);
}

TEST_F(EraseMaskTest, ScratchesTheDiscUnderThePointExactly) {
    struct Case {
        int w, h, brush;
        std::vector<Vector2> points;  // local
    };
    const Case cases[] = {
        {41, 31, 6, {{0, 0}, {3.25f, -2.75f}, {-19.9f, 14.9f}}},  // odd sizes, the far corner
        {40, 30, 9, {{19.5f, -14.5f}, {-0.5f, 0.5f}, {-12.1f, 7.7f}}},
        {64, 64, 1, {{0.5f, 0.5f}, {10, 10}, {-31.5f, -31.5f}}},
        {20, 20, 40, {{1, 1}}},  // a brush wider than the card
    };
    for (const Case& c : cases) {
        EraseMask* m = Card(c.w, c.h, c.brush);
        std::vector<Color32> expected = source->GetPixels32();
        int cleared = 0;
        for (Vector2 p : c.points) {
            // The mask and the reference get the same points in the same order, so both the pixels
            // and the running count of newly cleared ones have to agree.
            m->Scratch(ScreenOfLocal(p));
            cleared += ReferenceScratch(expected, c.w, c.h, p, c.brush);
        }
        EXPECT_EQ(m->MyTex->GetPixels32(), expected) << c.w << "x" << c.h << " brush " << c.brush;
        EXPECT_FLOAT_EQ(m->colorA, float(cleared));
        Object::DestroyImmediate(go);
    }
}

TEST_F(EraseMaskTest, UpIsUpOnTheTexture) {
    // Pressed by the event system in the upper right quarter: the cleared pixels are there.
    EraseMask* m = Card(100, 80, 3);
    // Local (25, 20) on a 100 x 80 card is column 50 + 25 = 75 and row 40 + 20 = 60 from the
    // bottom. The other two checks look at its mirror images.
    FrameWith({uitest::TouchDown(1, ScreenOfLocal({25, 20}))});
    ASSERT_TRUE(m->isStartEraser);
    EXPECT_EQ(AlphaUp(*m->MyTex, 75, 60), 0);
    EXPECT_EQ(AlphaUp(*m->MyTex, 75, 20), 255) << "mirrored vertically";
    EXPECT_EQ(AlphaUp(*m->MyTex, 25, 60), 255) << "mirrored horizontally";
}

TEST_F(EraseMaskTest, AFastDragIsJoinedByTenCurveSegments) {
    EraseMask* m = Card(600, 100, 2);
    const Vector2 a{-250, 0}, b{-200, 10}, c{0, 10};  // b to c: 200 pixels
    auto down = At(ScreenOfLocal(a));
    m->OnPointerDown(down);
    auto first = At(ScreenOfLocal(b));
    m->OnDrag(first);  // only remembers b
    std::vector<Color32> expected = source->GetPixels32();
    ReferenceScratch(expected, 600, 100, a, 2);
    EXPECT_EQ(m->MyTex->GetPixels32(), expected) << "the first drag sample draws nothing";

    auto jump = At(ScreenOfLocal(c));
    m->OnDrag(jump);
    // The new point, then 11 curve points from b to c pulled towards a.
    std::vector<Vector2> screenCurve = EraseMask::Beizier(ScreenOfLocal(a), ScreenOfLocal(b), ScreenOfLocal(c), 10);
    ASSERT_EQ(screenCurve.size(), 11u);
    ReferenceScratch(expected, 600, 100, c, 2);
    // The curve is computed in screen coordinates; subtracting the screen position of the card's
    // centre brings it back to local ones. The order of scratches doesn't matter, since clearing
    // twice changes nothing.
    for (Vector2 s : screenCurve) ReferenceScratch(expected, 600, 100, s - ScreenOfLocal({0, 0}), 2);
    EXPECT_EQ(m->MyTex->GetPixels32(), expected);
    EXPECT_EQ(m->lastPos, ScreenOfLocal(c));
    // The remembered point before last is the curve's last inner point, not b, so it lies on the
    // path actually drawn.
    EXPECT_EQ(m->penultPos, screenCurve[9]);
    // With 16 segments (no cap) the curve would have left marks the mask does not have.
    std::vector<Color32> uncapped = source->GetPixels32();
    for (Vector2 s : EraseMask::Beizier(ScreenOfLocal(a), ScreenOfLocal(b), ScreenOfLocal(c), 16))
        ReferenceScratch(uncapped, 600, 100, s - ScreenOfLocal({0, 0}), 2);
    // The last two capped points lie at x = -47 and x = 0, far more than a brush of radius 2 can
    // bridge. The marks are separate dots, which is why another segment count leaves a different
    // picture.
    EXPECT_NE(m->MyTex->GetPixels32(), uncapped);
}

TEST_F(EraseMaskTest, SmallMovesAndANewPressOnlyMoveTheLastPoint) {
    EraseMask* m = Card(200, 100, 3);
    auto down = At(ScreenOfLocal({0, 0}));
    m->OnPointerDown(down);
    // The first drag after a press only completes the pair of points and draws nothing, so the
    // count read next is that of the press alone.
    auto d1 = At(ScreenOfLocal({30, 0}));
    m->OnDrag(d1);
    float before = m->colorA;
    auto tiny = At(ScreenOfLocal({31, 0}));  // 1 pixel: not above the minimum
    m->OnDrag(tiny);
    EXPECT_FLOAT_EQ(m->colorA, before);
    EXPECT_EQ(m->lastPos, ScreenOfLocal({31, 0}));

    auto up = At(ScreenOfLocal({31, 0}));
    m->OnPointerUp(up);
    EXPECT_FALSE(m->twoPoints);
    // About 70 pixels from the last point, well above the minimum, yet nothing may be drawn:
    // joining it would scratch a line across the gap between two strokes.
    auto far = At(ScreenOfLocal({90, 40}));
    m->OnDrag(far);  // after a release the first sample starts a new pair
    EXPECT_FLOAT_EQ(m->colorA, before);
    EXPECT_TRUE(m->twoPoints);
    auto next = At(ScreenOfLocal({60, 40}));
    m->OnDrag(next);
    EXPECT_GT(m->colorA, before);
}

TEST_F(EraseMaskTest, CompletesAtTheFirstPollAtOrAboveTheRate) {
    // 200 pixels with every 10th clear from the start: scratching all the rest reaches 90.00 %.
    EraseMask* m = Card(20, 10, 2, 10);
    m->Scratch(ScreenOfLocal({0, 0}));
    const float small = m->colorA;
    ASSERT_GT(small, 0);
    Frame();  // the first poll
    // The percentage is taken of all 200 pixels, not of the 180 that were opaque at the start.
    EXPECT_DOUBLE_EQ(m->fate, EraseMask::RoundedPercent(small, 200));
    EXPECT_TRUE(go->ActiveSelf());

    m->brushSize = 30;
    m->Scratch(ScreenOfLocal({0, 0}));
    // A brush of 30 covers the 20 x 10 card, so everything that was opaque is now counted: 180 of
    // 200 is exactly the 90 % that completes.
    ASSERT_FLOAT_EQ(m->colorA, 180);
    m->Scratch(ScreenOfLocal({5, 2}));  // already clear: adds nothing
    EXPECT_FLOAT_EQ(m->colorA, 180);
    Frames(6);  // 0.1 s: no poll yet
    EXPECT_TRUE(go->ActiveSelf());
    EXPECT_FALSE(m->isEndEraser);
    // Frames last 1/60 s here, so 6 + 7 = 13 frames have passed since the first poll, just over
    // the 12 that make up 0.2 s. Completion comes from the poll, not from the scratch that reached
    // the rate.
    Frames(7);  // past 0.2 s
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_TRUE(m->isEndEraser);
    EXPECT_DOUBLE_EQ(m->fate, 90.0);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(m->IsInvoking());

    // Nothing more happens, not even when shown again.
    go->SetActive(true);
    m->brushSize = 2;
    auto e = At(ScreenOfLocal({9, 4}));
    m->OnPointerDown(e);
    m->OnDrag(e);
    EXPECT_FLOAT_EQ(m->colorA, 180);
    Frames(30);
    EXPECT_EQ(ends, 1);
}

TEST_F(EraseMaskTest, PixelsClearFromTheStartNeverCountAsCleared) {
    struct Case {
        int transparentEvery;  // of 400 pixels
        float opaque;
        double fate;
        bool completes;
    };
    // Indices divisible by n start clear: for 9 that is 0, 9, ..., 396, which makes 45 and leaves
    // 355 of 400, or 88.75 %. A picture with more than a tenth clear at the start stays below the
    // rate even when fully scratched.
    for (Case c : {Case{5, 320, 80.0, false}, Case{9, 355, 88.75, false}, Case{10, 360, 90.0, true}}) {
        EraseMask* m = Card(20, 20, 30, c.transparentEvery);
        m->Scratch(ScreenOfLocal({0, 0}));  // the brush covers everything
        EXPECT_FLOAT_EQ(m->colorA, c.opaque);
        EXPECT_EQ(CountAlpha(*m->MyTex, true), 400);
        Frames(60);
        EXPECT_DOUBLE_EQ(m->fate, c.fate);
        EXPECT_EQ(go->ActiveSelf(), !c.completes) << "every " << c.transparentEvery;
        Object::DestroyImmediate(go);
    }
    EXPECT_EQ(ends, 1);
}

TEST_F(EraseMaskTest, OneApplyPerFrameWhateverTheStrokes) {
    EraseMask* m = Card(200, 100, 5);
    uint64_t v0 = m->MyTex->Version();
    Frame();
    for (int i = 0; i < 20; ++i) m->Scratch(ScreenOfLocal({float(i * 5 - 50), 0}));
    // The twenty scratches together raise the version by one, and this already shows before the
    // next frame runs.
    EXPECT_EQ(m->MyTex->Version(), v0 + 1);
    Frame();
    m->Scratch(ScreenOfLocal({60, 20}));
    m->Scratch(ScreenOfLocal({70, 20}));
    EXPECT_EQ(m->MyTex->Version(), v0 + 2);
}

TEST_F(EraseMaskTest, WithoutAReadableTextureItLogsAndIgnoresInput) {
    GameObject* g = Inactive("Bad", {0, 0}, {10, 10});
    auto* m = g->AddComponent<EraseMask>();
    // The image component is there but has no texture, so it is the missing texture that stops
    // preparation.
    m->uiTex = g->AddComponent<RawImage>();
    g->SetActive(true);
    EXPECT_EQ(log.Take(LogType::Error, "no readable texture"), 1);
    auto e = At(ScreenOf({0, 0}));
    m->OnPointerDown(e);
    m->OnDrag(e);
    EXPECT_FALSE(m->isStartEraser);
    EXPECT_FALSE(m->IsPrepared());
}

}  // namespace
