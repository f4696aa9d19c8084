/*
 * Plays a level in which shaking the device swings a hooked ball against a door, and checks the
 * win, the loss and the shakes that must not count. Gestures, shakes and waits drive a freshly
 * opened level, and positions, counters and sounds are read back in between. A full smash needs
 * the chain locked at its bottom and the ball hooked on it, in either order. The ceiling comes
 * down on its own clock meanwhile, so waiting for a smash to finish also uses up the player's
 * time.
 */
#include "game/levels/Level49.h"

#include "engine/core/Time.h"
#include "game/core/AppConst.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level49Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level49>(49);
        ASSERT_NE(level, nullptr);
    }
    void TearDown() override {
        // The time scale is set for the whole engine, so a test that stops the game and leaves
        // early would hand a frozen clock to the next one.
        engine::Time::SetTimeScale(1);
        LevelTest::TearDown();
    }
    float ChainY() const { return level->m_IronChain->GetTransform()->GetLocalPosition().y; }
    float ChainZ() const { return level->m_IronChain->GetTransform()->GetLocalEulerAngles().z; }
    float ThornY() const { return level->m_IronThorn->GetTransform()->GetLocalPosition().y; }
    // The visible lower end of the chain, wherever it hangs now.
    Vector2 ChainGrip() const { return WorldOf(level->m_BallTargetPoint.Get()) + Vector2{0, 150}; }
    // Both points are worked out before the finger moves, so `by` counts from where the chain
    // hangs at the start. From 1540 the bottom at 1110 is 430 away; a pull of 600 overshoots and
    // relies on the chain stopping there.
    void PullChain(float by) { Drag(0, ChainGrip(), ChainGrip() + Vector2{0, -by}, 8 * kFrame); }
    // The ball is dropped {10, -20} beside the target point, so hooking has to work within a
    // margin and not just on the exact spot.
    void HookBall() {
        Drag(0, WorldOf(level->m_IronBall.Get()), WorldOf(level->m_BallTargetPoint.Get()) + Vector2{10, -20}, 8 * kFrame);
        Seconds(0.2f);
    }
    // One shake of the device: a swing up past half a g and one down past it, then still.
    void ShakeOnce() { Shake(2 * kFrame, 1.2f); }
    Level49* level = nullptr;
};

TEST_F(Level49Test, FourFullSmashesOpenTheDoorAndLiftTheSpikes) {
    PullChain(600);
    EXPECT_FLOAT_EQ(ChainY(), 1110) << "pulled past the bottom, held at the bottom";
    EXPECT_TRUE(level->m_IsDragBall);
    EXPECT_FALSE(level->m_IronChain->GetRaycastTarget()) << "locked";
    HookBall();
    ASSERT_TRUE(level->m_IsIronBallOn);
    EXPECT_EQ(level->m_IronBall->GetTransform()->GetParent(), level->m_IronChain->GetTransform());
    Seconds(1);
    EXPECT_NE(ChainZ(), 0) << "the ball swings";
    EXPECT_GE(PlayCount("effect_flyOver"), 1);
    // Each smash gets its 0.9 s, because a shake during a running smash is weak and the count
    // would fall behind. The pictures are checked in pairs: 1 on and 0 off after the first smash,
    // 4 on and 3 off after the last.
    for (int smash = 1; smash <= 4; ++smash) {
        if (smash == 4) Seconds(1.5f);  // past the ceiling's step at 5 s, so the lift is seen alone
        ShakeOnce();
        EXPECT_EQ(level->m_CrashCount, smash);
        Seconds(0.9f);  // the smash plays out
        EXPECT_TRUE(level->m_CrashImage[size_t(smash)]->IsEnabled());
        EXPECT_FALSE(level->m_CrashImage[size_t(smash - 1)]->IsEnabled()) << "one crack picture at a time";
    }
    EXPECT_EQ(PlayCount("effect_stone"), 4);
    EXPECT_FLOAT_EQ(ThornY(), 700) << "the spikes went up";
    ExpectWon(level);
    ShakeOnce();
    EXPECT_EQ(level->m_CrashCount, 4) << "nothing counts once the door is open";
    Seconds(6);  // past the clock's next step
    EXPECT_FLOAT_EQ(ThornY(), 700) << "the lifted spikes stay up, clear of the open doorway";
}

TEST_F(Level49Test, HookingTheBallFirstAndLockingTheChainAfterAlsoSwings) {
    // Hook it while the chain hangs high: the hook is where the chain's end is now.
    HookBall();
    ASSERT_TRUE(level->m_IsIronBallOn);
    Seconds(1);
    EXPECT_FLOAT_EQ(ChainZ(), 0) << "no swing while the chain is up";
    ShakeOnce();
    EXPECT_EQ(level->m_CrashCount, 0) << "a shake without a swing is a weak one";
    Seconds(1);
    // The ball already hangs on the chain when it locks, so here the swing has to start from the
    // lock and not from the hooking.
    PullChain(600);
    Seconds(1);
    EXPECT_NE(ChainZ(), 0);
    ShakeOnce();
    EXPECT_EQ(level->m_CrashCount, 1);
}

TEST_F(Level49Test, TheChainOnlyGoesDownAndSpringsBackUnlessItReachedTheBottom) {
    Vector2 grip = ChainGrip();
    Drag(0, grip, grip + Vector2{0, 200}, 8 * kFrame);
    EXPECT_FLOAT_EQ(ChainY(), 1540) << "pulling up does nothing";
    Drag(0, grip, grip + Vector2{0, -428}, 8 * kFrame);  // the chain stops at 1112, short of the bottom
    // 1540 - 428 = 1112 is two units above the bottom at 1110, and even that near miss must not
    // lock the chain.
    EXPECT_FALSE(level->m_IsDragBall);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(ChainY(), 1540) << "sprung back";
    EXPECT_TRUE(level->m_IronChain->GetRaycastTarget());
}

TEST_F(Level49Test, ShakesCountOnlyWhileTheBallSwingsAndTheGameRuns) {
    struct Case {
        const char* what;
        bool hook;
        float timeScale;
    } cases[] = {{"before the ball is hooked", false, 1}, {"while the game is stopped", true, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already opened a level before the body runs. Each case closes the one
        // before it and opens its own, so no count carries over.
        TearDown();
        SetUp();
        if (c.hook) {
            PullChain(600);
            HookBall();
            Seconds(1);
        }
        engine::Time::SetTimeScale(c.timeScale);
        for (int i = 0; i < 3; ++i) ShakeOnce();
        EXPECT_EQ(level->shakeCount, 0);
        EXPECT_EQ(level->m_CrashCount, 0);
        engine::Time::SetTimeScale(1);
    }
}

TEST_F(Level49Test, AShakeDuringASmashIsWeakAndTheNextIsFullAgain) {
    PullChain(600);
    HookBall();
    Seconds(1);
    ShakeOnce();
    ASSERT_EQ(level->m_CrashCount, 1);
    // 0.2 s is still inside the smash. The 1 s wait below is longer than the 0.9 s that the
    // four-smash test leaves for one.
    Seconds(0.2f);
    ShakeOnce();
    EXPECT_EQ(level->m_CrashCount, 1) << "weak";
    Seconds(1);
    ShakeOnce();
    EXPECT_EQ(level->m_CrashCount, 2);
}

TEST_F(Level49Test, TheCeilingComesDownInFourStepsAndKillsAfterTwentySeconds) {
    float start = ThornY();
    // The first wait runs up to a level time and the later ones add to it: 6.2 s is after one step
    // (-150), 11.2 s after two (-300), and 20.1 s just past the end.
    WaitUntilLevelTime(6.2);  // the step's shake is over
    EXPECT_NEAR(ThornY(), start - 150, 0.5f);
    Seconds(5);
    EXPECT_NEAR(ThornY(), start - 300, 0.5f);
    EXPECT_EQ(Count("failure"), 0);
    Seconds(8.9f);
    EXPECT_EQ(Count("failure"), 1);
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(ThornY(), -200) << "the spikes fell on the player";
    ExpectDied(level);
}

}  // namespace
}  // namespace quelt::testing
