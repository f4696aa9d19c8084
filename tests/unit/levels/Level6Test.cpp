/*
 * Plays a bomb level that is won by covering the bomb and lost by cutting a wire or waiting too
 * long. Two fingers drag the shutters until their edges meet, and letting go of either one then
 * decides the level; a shutter released short of that springs back to rest. The scissors act on
 * release too: over a wire they cut it, elsewhere they fall to the floor. Cutting and the timer
 * share one ending, which ExpectBlast follows from the failure to the explosion about a second
 * later. Expected positions come from Level6's constants, while the edges are measured in world
 * space, which checks the numbers against the picture.
 */
#include "game/levels/Level6.h"

#include <algorithm>
#include <cmath>

#include "game/core/AppConst.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level6Test : public LevelTest {
public:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level6>(6);
        ASSERT_NE(level, nullptr);
    }
    Vector2 TopGrip() const { return WorldOf(level->m_TopSheetTrigger.Get()); }
    Vector2 ButtomGrip() const { return WorldOf(level->m_ButtomSheetTrigger.Get()); }
    Vector2 Scissors() const { return WorldOf(level->m_ShearTrigger.Get()); }
    float HandAngle() const {
        float a = std::fmod(level->m_Pointer->GetLocalEulerAngles().z, 360.f);
        return a < 0 ? a + 360 : a;
    }
    // Must be called straight after the failure is counted: it first requires that the explosion
    // has not sounded, then lets 1.05 seconds pass.
    void ExpectBlast() {
        EXPECT_FALSE(Played("effect_bigExplode"));
        Seconds(1.05f);
        EXPECT_TRUE(level->m_ExplosiveEffect->IsEnabled());
        EXPECT_TRUE(Played("effect_bigExplode"));
        float a = HandAngle();
        // A hand a hair short of a full turn reads 359.995, which is 0.005 from zero, so the
        // shorter way round is measured.
        EXPECT_NEAR(std::min(a, 360 - a), 0, 0.01f) << "the hand is back at 0";
    }
    Level6* level = nullptr;
};

// World y of a sheet's closing edge (the top sheet's lower edge, the bottom sheet's upper edge).
float ClosingEdge(const engine::RectTransform* sheet, bool top) {
    engine::Vector3 c[4];
    sheet->GetWorldCorners(c);
    // Lowest and highest are taken over all four corners, so the result holds whatever order the
    // corners come in, and even if a sheet is turned or flipped.
    float lo = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), hi = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return top ? lo : hi;
}

TEST_F(Level6Test, BothShuttersHeldClosedTogetherContainTheBlast) {
    struct Case {
        const char* name;
        float beyond;   // how far each finger goes past the point where the shutters meet
        bool topFirst;  // which finger lets go first
    };
    const Case cases[] = {
        {"stopped where they meet, top let go first", 0, true},
        {"stopped where they meet, bottom let go first", 0, false},
        {"pushed on past the meeting point", 170, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Vector2 top = TopGrip(), bottom = ButtomGrip();
        // The gap the picture shows between the two closing edges at rest; each closes half of it.
        float gap = ClosingEdge(level->m_TopSheet.Get(), true) - ClosingEdge(level->m_ButtomSheet.Get(), false);
        ASSERT_GT(gap, 100) << "the bomb shows between the shutters at rest";
        // Each finger covers half the gap: with 300 between the edges and nothing beyond, each
        // moves 150. The 170 case must end at the same shut position, since a shutter stops there
        // however far its finger goes.
        float travel = gap / 2 + c.beyond;
        DragAndHold(0, top, top + Vector2{0, -travel}, 8 * kFrame);
        EXPECT_EQ(level->m_TopSheet->GetLocalPosition(), engine::Vector3(0, Level6::kTopShut, 0)) << "stops where it meets the other";
        DragAndHold(1, bottom, bottom + Vector2{0, travel}, 8 * kFrame);
        EXPECT_EQ(level->m_ButtomSheet->GetLocalPosition(), engine::Vector3(0, Level6::kButtomShut, 0));
        EXPECT_NEAR(ClosingEdge(level->m_TopSheet.Get(), true), ClosingEdge(level->m_ButtomSheet.Get(), false), 1) << "shut is where the edges meet";
        EXPECT_TRUE(Played("effect_dragBoard"));
        // Only one finger leaves; the other stays down, so a single release with both shutters
        // closed has to be enough.
        if (c.topFirst) Release(0, top + Vector2{0, -travel});
        else Release(1, bottom + Vector2{0, travel});
        EXPECT_EQ(Count("success"), 1);
        for (auto& e : level->m_ExplosiveEffectClose) EXPECT_TRUE(e->IsEnabled());
        EXPECT_TRUE(Played("effect_smallExplode"));
        Seconds(1.1f);
        ExpectWon(level);
        Seconds(Level6::kTimer);
        EXPECT_EQ(Count("failure"), 0) << "the timer finds the level finished";
    }
}

TEST_F(Level6Test, ShuttersStoppedShortOfMeetingDoNotCount) {
    Vector2 top = TopGrip(), bottom = ButtomGrip();
    float gap = ClosingEdge(level->m_TopSheet.Get(), true) - ClosingEdge(level->m_ButtomSheet.Get(), false);
    // Both fingers stop 12 short, which leaves 24 between the edges.
    float travel = gap / 2 - 12;  // a visible slit left between them
    DragAndHold(0, top, top + Vector2{0, -travel}, 8 * kFrame);
    DragAndHold(1, bottom, bottom + Vector2{0, travel}, 8 * kFrame);
    Release(0, top + Vector2{0, -travel});
    Release(1, bottom + Vector2{0, travel});
    Seconds(0.3f);
    EXPECT_EQ(Count("success") + Count("failure"), 0);
    EXPECT_FLOAT_EQ(level->m_TopSheet->GetLocalPosition().y, Level6::kTopRest);
    EXPECT_FLOAT_EQ(level->m_ButtomSheet->GetLocalPosition().y, Level6::kButtomRest);
}

TEST_F(Level6Test, ShutShuttersCoverTheWholeBomb) {
    Vector2 top = TopGrip(), bottom = ButtomGrip();
    DragAndHold(0, top, top + Vector2{0, -400}, 8 * kFrame);
    DragAndHold(1, bottom, bottom + Vector2{0, 400}, 8 * kFrame);
    float upper = 0, lower = 0;
    {
        engine::Vector3 c[4];
        level->m_TopSheet->GetWorldCorners(c);
        // The outer edges bound the covered band: the top sheet's highest corner and the bottom
        // sheet's lowest. The closing edges meet when shut, so a part whose corners lie within
        // this band is covered over its whole height.
        upper = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
        level->m_ButtomSheet->GetWorldCorners(c);
        lower = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
    }
    engine::Transform* bomb = level->m_TopSheet->GetParent();
    for (const char* part : {"Sticks", "Clock", "LineGood"}) {
        SCOPED_TRACE(part);
        // The cast gives null for a part that is not a RectTransform, and the assertion stops the
        // test before its corners are read.
        auto* rt = dynamic_cast<engine::RectTransform*>(bomb->Find(part));
        ASSERT_NE(rt, nullptr);
        engine::Vector3 c[4];
        rt->GetWorldCorners(c);
        EXPECT_LE(std::max({c[0].y, c[1].y, c[2].y, c[3].y}), upper);
        EXPECT_GE(std::min({c[0].y, c[1].y, c[2].y, c[3].y}), lower);
    }
}

TEST_F(Level6Test, AShutterLetGoAloneSpringsBackAndCannotBeGrabbedOnTheWay) {
    Vector2 top = TopGrip();
    DragAndHold(0, top, top + Vector2{0, -330}, 8 * kFrame);
    EXPECT_EQ(level->m_TopSheet->GetLocalPosition(), engine::Vector3(0, Level6::kTopShut, 0));
    Release(0, top + Vector2{0, -330});
    // The grip is dead while the sheet travels back, and 0.25 seconds later it must answer again
    // with the sheet at rest.
    EXPECT_FALSE(level->m_TopSheetTrigger->IsEnabled());
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(level->m_TopSheet->GetLocalPosition().y, Level6::kTopRest);
    EXPECT_TRUE(level->m_TopSheetTrigger->IsEnabled());
    DragAndHold(0, top, top + Vector2{0, 100}, 8 * kFrame);
    EXPECT_FLOAT_EQ(level->m_TopSheet->GetLocalPosition().y, Level6::kTopRest) << "it only slides towards the bomb";
    EXPECT_EQ(Count("success") + Count("failure"), 0);
}

TEST_F(Level6Test, LettingGoOfTheScissorsOverAWireCutsIt) {
    struct Case {
        const char* name;
        // Functions rather than stored pointers, because SetUp opens a new level for each case and
        // the images must be taken from that one.
        engine::Image* (*wire)(Level6&);
        engine::Image* (*cut)(Level6&);
    };
    const Case cases[] = {
        {"red", [](Level6& l) { return l.m_RedTrigger.Get(); }, [](Level6& l) { return l.m_RedLineBreak.Get(); }},
        {"yellow", [](Level6& l) { return l.m_YellowTrigger.Get(); }, [](Level6& l) { return l.m_YellowLineBreak.Get(); }},
        {"blue", [](Level6& l) { return l.m_BlueTrigger.Get(); }, [](Level6& l) { return l.m_BlueLineBreak.Get(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Vector2 wire = WorldOf(c.wire(*level));
        DragAndHold(0, Scissors(), wire, 8 * kFrame);
        EXPECT_TRUE(level->IsHoldShear());
        EXPECT_NEAR(WorldOf(level->m_Shear.Get()).x, wire.x, 0.5f) << "the scissors follow the finger";
        Release(0, wire);
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_TRUE(Played("effect_shear"));
        EXPECT_FALSE(level->m_LineGood->IsEnabled());
        EXPECT_TRUE(c.cut(*level)->IsEnabled());
        // Each bool counts as 0 or 1, so a sum of 1 with the chosen line enabled shows that the
        // other two stay hidden.
        int shown = level->m_RedLineBreak->IsEnabled() + level->m_YellowLineBreak->IsEnabled() + level->m_BlueLineBreak->IsEnabled();
        EXPECT_EQ(shown, 1);
        ExpectBlast();
        ExpectDied(level);
    }
}

TEST_F(Level6Test, ScissorsLetGoAwayFromTheWiresFallAndCutNothing) {
    struct Case {
        const char* name;
        bool fingerOnWire;  // another finger rests on the red wire meanwhile
    };
    for (Case c : {Case{"across a wire and beyond", false}, Case{"with another finger on a wire", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Vector2 red = WorldOf(level->m_RedTrigger.Get());
        if (c.fingerOnWire) Press(1, red);
        Vector2 beyond = red + Vector2{-220, 0};
        DragAndHold(0, Scissors(), red, 6 * kFrame);
        // Four steps of 55 carry the scissors from the red wire to 220 left of it, so a wire that
        // was crossed but not released on must stay whole.
        for (int i = 1; i <= 4; ++i) Move(0, red + (beyond - red) * (i / 4.f));
        Release(0, beyond);
        EXPECT_FALSE(level->IsHoldShear());
        EXPECT_EQ(Count("failure"), 0);
        EXPECT_TRUE(level->m_LineGood->IsEnabled());
        float from = level->m_Shear->GetTransform()->GetLocalPosition().y;
        // The fall has constant speed, so its length is distance over speed; the extra 0.05
        // seconds covers rounding to whole frames.
        Seconds((from - Level6::kFallTo) / Level6::kFallSpeed + 0.05f);
        EXPECT_FLOAT_EQ(level->m_Shear->GetTransform()->GetLocalPosition().y, Level6::kFallTo);
        EXPECT_FLOAT_EQ(level->m_ShearTrigger->GetTransform()->GetLocalPosition().y, Level6::kFallTo) << "the grip falls with them";
        // Picked up again from the floor, the grip goes back to its place.
        DragAndHold(0, Scissors(), Scissors() + Vector2{0, 80}, 3 * kFrame);
        EXPECT_FLOAT_EQ(level->m_ShearTrigger->GetTransform()->GetLocalPosition().y, Level6::kGripY);
        EXPECT_EQ(Count("failure"), 0);
    }
}

TEST_F(Level6Test, TheTimerRunningOutSetsTheBombOff) {
    WaitUntilLevelTime(Level6::kTimer - 0.2f);  // the timer runs from the level's start
    EXPECT_EQ(Count("failure"), 0);
    // Goes from 0.2 seconds before the limit to 0.1 after it, which brackets the moment of
    // failure.
    Seconds(0.3f);
    EXPECT_EQ(Count("failure"), 1);
    ExpectBlast();
    ExpectDied(level);
}

}  // namespace
}  // namespace quelt::testing
