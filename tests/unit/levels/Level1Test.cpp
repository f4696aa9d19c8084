/*
 * Drives the crank of a level in which a blade sinks until it kills. Dragging up on the crank's
 * right winds it, and 360 within one drag wins; dragging up on its left lowers the blade instead.
 * Holding the crank stops the blade, and letting go lets it sink again. SetUp stores the crank's
 * centre, and the press points on either side are offsets from it.
 */
#include "game/levels/Level1.h"

#include "game/core/AppConst.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level1Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level1>(1);
        ASSERT_NE(level, nullptr);
        crank = WorldOf(level->m_HandleTrigger.Get());
    }
    float BladeY() const { return level->m_Guillotine->GetLocalPosition().y; }
    Level1* level = nullptr;
    Vector2 crank;
    Vector2 right() const { return crank + Vector2{60, -80}; }  // right of the crank's centre
    Vector2 left() const { return crank + Vector2{-60, -80}; }
};

TEST_F(Level1Test, TheCrankSplitsTheScreenAtItsCentre) {
    // On the 1080-wide reference screen the crank's centre is 384 screen pixels from the left.
    EXPECT_NEAR(ScreenOf(crank).x, 384, 0.5f);
    EXPECT_GT(BladeY(), Level1::kLowest) << "the blade starts above its lowest point";
}

TEST_F(Level1Test, OneFullWindingTurnInOneDragOpensTheDoor) {
    Press(0, right());
    // Taken after the press, since the blade sinks until the crank is held.
    float held = BladeY();
    // Positions are measured from the press point, not from the last move. A unit of travel counts
    // as one degree here, so 17 moves of 20 give 340, just short of the win.
    for (int i = 1; i <= 17; ++i) Move(0, right() + Vector2{0, 20.f * i});  // up on the right: winding
    EXPECT_FLOAT_EQ(level->NowAngleSum(), 340);
    EXPECT_EQ(Count("success"), 0);
    Move(0, right() + Vector2{0, 360});
    EXPECT_EQ(Count("success"), 1) << "at the drag event that reaches 360";
    EXPECT_FLOAT_EQ(BladeY(), held) << "winding neither lowers nor raises the blade";
    Release(0);
    ExpectWon(level);
    EXPECT_EQ(SaveOnDisk(AppConst::KeyPassCount), "1");
    // Longer than an untouched blade needs to reach the bottom, so one that still sank would be
    // reported.
    Seconds(12);
    EXPECT_EQ(Count("failure"), 0) << "the blade stopped for good";
    EXPECT_FLOAT_EQ(BladeY(), held);
}

TEST_F(Level1Test, WindingDoesNotCarryOverToTheNextDrag) {
    // Two drags of 200 make 400, which would win if the count were kept between them.
    for (int drag = 0; drag < 2; ++drag) {
        Drag(0, right(), right() + Vector2{0, 200}, 10 * kFrame);
        EXPECT_FLOAT_EQ(level->NowAngleSum(), 0);
    }
    EXPECT_EQ(Count("success"), 0);
    EXPECT_FALSE(level->GameFinish());
}

TEST_F(Level1Test, HoldingTheCrankStopsTheBladeAndLettingGoResumesIt) {
    Press(0, crank);
    float held = BladeY();
    Seconds(20);
    EXPECT_FLOAT_EQ(BladeY(), held);
    EXPECT_EQ(Count("failure"), 0);
    Release(0);
    Seconds(2);
    // The fall goes on from the held height; the 20 s of holding are not made up.
    EXPECT_NEAR(BladeY(), held - 2 * Level1::kFallSpeed, 1.5f);
}

TEST_F(Level1Test, DeathsByTheBlade) {
    struct Case {
        const char* name;
        bool wrongWay;
    };
    for (Case c : {Case{"letting the blade fall", false}, Case{"winding the wrong way near the bottom", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.wrongWay) {
            WaitUntilLevelTime(9.4);  // about 24 units above the lowest point
            DragAndHold(0, left(), left() + Vector2{0, 40}, 2 * kFrame);  // up on the left lowers the blade by 40
            EXPECT_LE(BladeY(), Level1::kLowest);
            // The blade is already at or below its lowest point, but the failure is looked for one
            // frame later.
            Frames(1);
        } else {
            // The two waits bracket the death: none by 9.8 s, one by about 10.2 s.
            WaitUntilLevelTime(9.8);
            EXPECT_EQ(Count("failure"), 0);
            Seconds(0.4f);
        }
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_EQ(SaveOnDisk("Level1Death"), "1");
        EXPECT_FALSE(Played("effect_guillotineHit")) << "the hit comes 0.55 s later";
        Seconds(0.75f);
        EXPECT_TRUE(Played("effect_guillotineHit"));
        EXPECT_NEAR(level->m_Guillotine->GetLocalEulerAngles().z, 0, 0.01f) << "upright";
        EXPECT_FLOAT_EQ(BladeY(), 500) << "dropped onto the player";
        EXPECT_EQ(Count("failure"), 1) << "reported once";
        ExpectDied(level);
    }
}

}  // namespace
}  // namespace quelt::testing
