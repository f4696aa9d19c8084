/*
 * Plays a level where a button must be held only while a swinging guillotine blade is far from
 * upright. The held time adds up over several swings; once it is full, the saw withdraws, the
 * blade stays out at 70 degrees and the handle may be pressed to win. HoldWhileOut gains time
 * without dying and ReachTimeUp repeats it until the gauge is full, while the death cases do on
 * purpose what these helpers avoid. The button and handle positions are read in SetUp, so they
 * belong to the level just opened.
 */
#include "game/levels/Level5.h"

#include <cmath>

#include "game/core/AppConst.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

// The members are public because the lambdas in Deaths reach them through a Level5Test reference,
// and C++ refuses protected access by that route from a derived test class.
class Level5Test : public LevelTest {
public:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level5>(5);
        ASSERT_NE(level, nullptr);
        button = WorldOf(level->m_ButtonTrigger.Get());
        handle = WorldOf(level->m_HandleTrigger.Get());
    }
    // The blade's distance from upright in degrees, 0 to 180.
    float Out() const {
        // Angles may come back negative or past a full turn: -70 becomes 290 and then 70, so both
        // sides of the swing read alike.
        float a = std::fmod(level->m_Guillotine->GetLocalEulerAngles().z, 360.f);
        if (a < 0) a += 360;
        return a > 180 ? 360 - a : a;
    }
    bool WaitFor(bool out) {
        for (int i = 0; i < 600; ++i) {
            // The line at 32 degrees leaves 7 degrees above the 25 at which a held button kills,
            // at least two frames of swing at 3 degrees a frame. The 600 frames bound the wait if
            // the blade does not move.
            if ((Out() > 32) == out) return true;
            Frames(1);
        }
        return false;
    }
    // Holds the button with finger 0 while the blade stays well out, for at most `seconds`.
    float HoldWhileOut(float seconds) {
        // Waiting for the blade to come in first makes the next wait end at the start of an
        // outward swing; a blade already on its way back would leave too little time to hold.
        EXPECT_TRUE(WaitFor(false));
        EXPECT_TRUE(WaitFor(true));  // just swung out
        float before = level->SumTime();
        Press(0, button);
        for (int i = 1; i < int(seconds * 60) && Out() > 32 && !level->IsTimeUp(); ++i) Frames(1);
        Release(0, button);
        return level->SumTime() - before;
    }
    void ReachTimeUp() {
        for (int i = 0; i < 12 && !level->IsTimeUp(); ++i) HoldWhileOut(2);
        ASSERT_TRUE(level->IsTimeUp());
        Seconds(0.6f);  // the saw has gone
    }
    Vector2 Rose() const { return WorldOf(level->m_Handle.Get()); }  // the handle turns about its rose
    Level5* level = nullptr;
    Vector2 button, handle;
};

TEST_F(Level5Test, HoldingOnlyWhileTheBladeIsOutSendsTheSawAwayAndTheHandleOpens) {
    float first = HoldWhileOut(1);
    EXPECT_NEAR(first, 1, 0.05f);
    EXPECT_NEAR(level->m_TimeUpSlider->GetValue(), level->SumTime() / 3, 1e-4f);
    EXPECT_FALSE(level->IsTimeUp());
    for (int i = 0; i < 10 && !level->IsTimeUp(); ++i) {
        HoldWhileOut(2);
        EXPECT_EQ(Count("failure"), 0);
    }
    ASSERT_TRUE(level->IsTimeUp());
    EXPECT_FALSE(level->m_CircularSawTrigger->IsEnabled());
    EXPECT_TRUE(Played("effect_buttonDown"));
    Seconds(0.6f);
    engine::Vector3 saw = level->m_CircularSawAll->GetLocalPosition();
    EXPECT_NEAR(saw.x, 538, 0.01f);
    EXPECT_NEAR(saw.y, 200, 0.01f);
    EXPECT_NEAR(Out(), 70, 0.01f) << "the blade is held out of the way";
    Seconds(2);
    EXPECT_NEAR(Out(), 70, 0.01f) << "and stays there";
    Press(1, handle);
    Release(1, handle);
    Seconds(0.4f);
    ExpectWon(level);
}

TEST_F(Level5Test, Deaths) {
    struct Case {
        const char* name;
        bool saw;  // the saw's death (sound, 0.5 s) rather than the blade's (silent, at once)
        void (*play)(Level5Test&);
    };
    const Case cases[] = {
        {"holding while the blade passes upright", false, [](Level5Test& t) {
             t.WaitFor(true);
             t.Press(0, t.button);
             t.WaitFor(false);
             // WaitFor returns at 32 degrees, before the blade is close enough to kill, so the
             // loop goes on frame by frame and stops at the failure, which keeps the angle read
             // below fresh.
             for (int i = 0; i < 30 && t.Count("failure") == 0; ++i) t.Frames(1);
             // Up to 3 degrees a frame at full swing.
             EXPECT_GT(t.Out(), 22.f) << "dies as the blade comes within 25 degrees (one frame of swing later)";
             EXPECT_LT(t.Out(), 25.5f);
         }},
        {"touching the blade", false, [](Level5Test& t) {
             t.WaitFor(false);
             t.Press(0, WorldOf(t.level->m_GuillotineTrigger.Get()));
         }},
        {"touching the saw", true, [](Level5Test& t) { t.Press(0, WorldOf(t.level->m_CircularSawTrigger.Get()) + Vector2{60, 60}); }},
        // The left of the handle's rose, which the saw does not cover.
        {"pressing the handle too early", true, [](Level5Test& t) { t.Press(0, t.Rose() + Vector2{-45, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.play(*this);
        ExpectDied(level);
        EXPECT_EQ(Played("effect_saw"), c.saw);
        if (c.saw) {
            Seconds(0.4f);
            EXPECT_FLOAT_EQ(level->m_CircularSaw->GetLocalPosition().x, -140) << "the saw lunges";
        }
    }
}

TEST_F(Level5Test, TheGaugeIsDrawnLitWhileItFills) {
    // The gauge is not a control, but it must not wear the greyed-out tint of a disabled one.
    engine::Graphic* frame = level->m_TimeUpSlider->GetTargetGraphic();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTransitionTint(), engine::Color::White());
    HoldWhileOut(1);
    Frames(2);
    EXPECT_GT(level->m_TimeUpSlider->GetValue(), 0.2f);
    EXPECT_EQ(frame->GetTransitionTint(), engine::Color::White());
}

TEST_F(Level5Test, TheDrawnHandleTakesTheTapOnItsRoseAndItsLever) {
    struct Case {
        const char* name;
        Vector2 fromRose;  // the drawn rose is 56 units round; the lever reaches 126 to the right
    };
    const Case cases[] = {{"the rose's middle", {0, 0}}, {"the rose's left edge", {-48, 0}}, {"the lever", {110, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Pressing the handle before the saw has gone is fatal, so the gauge is filled anew for
        // each spot.
        ReachTimeUp();
        Tap(1, Rose() + c.fromRose);
        Seconds(0.4f);
        ExpectWon(level);
    }
}

TEST_F(Level5Test, ASecondFingerLeavingTheButtonDoesNotLetGoOfIt) {
    ASSERT_TRUE(WaitFor(false));
    ASSERT_TRUE(WaitFor(true));
    Press(0, button);
    Press(1, button + Vector2{30, 0});
    Release(1, button + Vector2{30, 0});
    float before = level->SumTime();
    Frames(6);
    EXPECT_GT(level->SumTime(), before) << "finger 0 still holds it";
    Release(0, button);
    // Read again after the release, so that the next six frames must add nothing at all.
    before = level->SumTime();
    Frames(6);
    EXPECT_FLOAT_EQ(level->SumTime(), before);
}

}  // namespace
}  // namespace quelt::testing
