/*
 * Plays Level0 with simulated fingers and checks its two endings. The flash is on for 3 s and off
 * for 2 s, over and over; touching it, or holding the handle when it comes, kills, while turning
 * the handle down to -90 degrees in the dark wins. The tests therefore first wait for a time on
 * the level's clock, mostly 3.5 s, which is inside the first dark spell, and then drag from the
 * grip point that SetUp() works out.
 */
#include "game/levels/Level0.h"

#include "game/core/AppConst.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level0Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level0>(0);
        // A failure here leaves SetUp() before the next line uses the pointer, and the test body
        // is not run.
        ASSERT_NE(level, nullptr);
        grip = WorldOf(level->m_HandleTrigger.Get()) + Vector2{90, 0};  // on the lever, right of the rose
    }
    // Angles read from 0 to 360, so a handle turned 80 degrees down gives 280, not -80.
    float Angle() const { return level->m_HandleTrigger->GetTransform()->GetLocalEulerAngles().z; }
    Level0* level = nullptr;
    Vector2 grip;
};

TEST_F(Level0Test, TheFlashComesForThreeSecondsInEveryFive) {
    EXPECT_TRUE(level->IsFlashOn()) << "on from the start";
    EXPECT_TRUE(level->m_FlashTrigger->IsEnabled());
    for (auto& f : level->m_Flash) EXPECT_TRUE(f->IsEnabled());
    EXPECT_EQ(LoopClip(), "effect_flash");
    // The times are 0.2 s past each change, so the checks do not hang on the exact frame of the
    // switch.
    WaitUntilLevelTime(3.2);
    EXPECT_FALSE(level->IsFlashOn());
    EXPECT_FALSE(level->m_FlashTrigger->IsEnabled());
    for (auto& f : level->m_Flash) EXPECT_FALSE(f->IsEnabled());
    EXPECT_EQ(LoopClip(), "");
    WaitUntilLevelTime(5.2);
    EXPECT_TRUE(level->IsFlashOn()) << "back after the 2 s of dark";
    EXPECT_FALSE(level->GameFinish());
}

TEST_F(Level0Test, TurningTheHandleDownInTheDarkOpensTheDoor) {
    WaitUntilLevelTime(3.5);
    ASSERT_FALSE(level->IsFlashOn());
    DragAndHold(0, grip, grip + Vector2{0, -80}, 4 * kFrame);  // -20 a frame: at -80 the door is still shut
    EXPECT_FLOAT_EQ(Angle(), 280);
    EXPECT_EQ(Count("success"), 0);
    // The finger is at -100, but the handle stops at -90, which reads 270. The win comes during
    // the drag, before the release.
    Move(0, grip + Vector2{0, -100});  // crosses -90
    EXPECT_EQ(Count("success"), 1);
    EXPECT_TRUE(level->GameFinish());
    EXPECT_FLOAT_EQ(Angle(), 270) << "held at -90";
    EXPECT_EQ(SaveOnDisk(AppConst::KeyPassCount), "1");
    Release(0);
    ExpectWon(level);
    EXPECT_TRUE(Played("effect_doorOpen"));
    EXPECT_FLOAT_EQ(Angle(), 270) << "the end of the drag no longer turns it back";
    // Long enough to pass the 5 s mark, when the flash would have come back.
    Seconds(3);
    EXPECT_FALSE(level->IsFlashOn()) << "the cycle stopped with the success";
    EXPECT_EQ(Count("failure"), 0);
}

TEST_F(Level0Test, DeathsByTheFlash) {
    struct Case {
        const char* name;
        bool holdHandle;  // else: a tap on the flash
    };
    for (Case c : {Case{"a tap on the flash", false}, Case{"holding the handle when the flash comes", true}}) {
        SCOPED_TRACE(c.name);
        // The fixture has already opened a level, so it is closed first and each case gets a fresh
        // one.
        TearDown();
        SetUp();
        Vector2 at;
        if (c.holdHandle) {
            WaitUntilLevelTime(3.5);
            // At -40 the handle is held but well short of -90, so the door stays shut.
            at = grip + Vector2{0, -40};
            DragAndHold(0, grip, at, 2 * kFrame);
            EXPECT_TRUE(level->IsDragHandle());
            Seconds(1);
            EXPECT_EQ(Count("failure"), 0) << "still dark";
            Seconds(0.7f);  // the flash comes while the finger rests on the handle
        } else {
            ASSERT_TRUE(level->IsFlashOn());
            at = {-200, 440};
            Tap(0, at);
        }
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_TRUE(Played("effect_flashHit"));
        ASSERT_TRUE(level->m_FlashHit->IsEnabled());
        // The hit mark has to appear where the finger is: at the tap, or where the drag came to
        // rest.
        EXPECT_NEAR(WorldOf(level->m_FlashHit.Get()).x, at.x, 0.5f);
        EXPECT_NEAR(WorldOf(level->m_FlashHit.Get()).y, at.y, 0.5f);
        for (auto& f : level->m_Flash) EXPECT_TRUE(f->IsEnabled());
        ExpectDied(level);
    }
}

TEST_F(Level0Test, TheHandleNeitherTurnsUpNorStaysDown) {
    WaitUntilLevelTime(3.5);
    // Three pushes of 20 each; the handle is stopped at 10 on the way.
    DragAndHold(0, grip, grip + Vector2{0, 60}, 3 * kFrame);
    EXPECT_FLOAT_EQ(Angle(), 10) << "stops at +10";
    EXPECT_EQ(PlayCount("effect_doorLock"), 3) << "the lock rattles on every push";
    Release(0);
    Frames(2);
    EXPECT_FLOAT_EQ(Angle(), 0);

    DragAndHold(0, grip, grip + Vector2{0, -45}, 3 * kFrame);
    EXPECT_FLOAT_EQ(Angle(), 315);
    Release(0);
    EXPECT_FALSE(level->m_HandleTrigger->GetRaycastTarget()) << "no grabbing while it swings back";
    Seconds(0.25f);
    // On its way from 315 up to 360, after 0.25 of the 0.315 s.
    EXPECT_GT(Angle(), 300);
    EXPECT_FALSE(level->m_HandleTrigger->GetRaycastTarget());
    Seconds(0.1f);  // 0.315 s for 45 degrees
    EXPECT_NEAR(Angle(), 0, 0.01f);
    EXPECT_TRUE(level->m_HandleTrigger->GetRaycastTarget());
    EXPECT_FALSE(level->GameFinish());
}

}  // namespace
}  // namespace quelt::testing
