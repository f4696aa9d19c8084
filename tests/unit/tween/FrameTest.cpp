// Tweens inside the engine's frame loop: the tween step, game time against real time, and tweens
// started from behaviours.
#include <gtest/gtest.h>

#include "TweenTestSupport.h"
#include "engine/core/Time.h"

using namespace engine;
using tweentest::EngineTest;

namespace {

// Starts a linear 0 -> 1 tween over one second in the first Update it gets.
class Starter : public Behaviour {
public:
    // realTime is read once, in the first Update, so a test must set it before the first
    // StepFrame.
    float value = 0;
    // Starts at -1, a value the 0 to 1 tween does not produce, so a LateUpdate that never ran
    // can't pass for one that saw 0.
    float seenInLateUpdate = -1;
    bool realTime = false;
    void Update() override {
        // Update runs again each frame; without this flag every frame would start another tween on
        // the same value.
        if (!m_Started) {
            m_Started = true;
            Tweens::To([this] { return value; }, [this](float v) { value = v; }, 1, 1)
                .SetEase(Ease::Linear)
                .SetUpdate(realTime)
                .SetTarget(this);
        }
    }
    void LateUpdate() override { seenInLateUpdate = value; }

private:
    bool m_Started = false;
};

using FrameTest = EngineTest;

TEST_F(FrameTest, TweenStartedInUpdateAdvancesByThatFramesFullDelta) {
    auto* s = GameObject::Create("S")->AddComponent<Starter>();
    engine.StepFrame(0.1f);
    EXPECT_FLOAT_EQ(s->value, 0.1f);
    EXPECT_FLOAT_EQ(s->seenInLateUpdate, 0.1f);  // the tween step runs before LateUpdate
    engine.StepFrame(0.1f);
    EXPECT_FLOAT_EQ(s->value, 0.2f);
}

// The game tween gets 0.1 s, then nothing for two frames, while the real one reaches 0.3. The last
// frame of 0.2 s at scale 0.5 adds 0.1 to game and the full 0.2 to real.
TEST_F(FrameTest, TimeScaleZeroStopsGameTimeTweensOnly) {
    float game = 0, real = 0;
    Tweens::To([&] { return game; }, [&](float v) { game = v; }, 1, 1).SetEase(Ease::Linear);
    Tweens::To([&] { return real; }, [&](float v) { real = v; }, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
    Sequence seq = Tweens::NewSequence().AppendInterval(0.2f).SetUpdate(true);
    engine.StepFrame(0.1f);
    Time::SetTimeScale(0);
    engine.StepFrame(0.1f);
    engine.StepFrame(0.1f);
    EXPECT_FLOAT_EQ(game, 0.1f);
    EXPECT_FLOAT_EQ(real, 0.3f);
    EXPECT_FALSE(seq.IsActive());  // the real-time sequence finished meanwhile
    Time::SetTimeScale(0.5f);
    engine.StepFrame(0.2f);
    EXPECT_FLOAT_EQ(game, 0.2f);
    EXPECT_FLOAT_EQ(real, 0.5f);
}

TEST_F(FrameTest, RealTimeTweenStartedFromABehaviourUnderTimeScaleZero) {
    Time::SetTimeScale(0);
    auto* game = GameObject::Create("G")->AddComponent<Starter>();
    auto* real = GameObject::Create("R")->AddComponent<Starter>();
    real->realTime = true;
    // Both tweens start in this frame. The game-time one advances by 0.25 * 0 and stays at exactly
    // 0, the real-time one by the full 0.25.
    engine.StepFrame(0.25f);
    EXPECT_EQ(game->value, 0.f);
    EXPECT_FLOAT_EQ(real->value, 0.25f);
}

TEST_F(FrameTest, DestroyingTheBehaviourEndsItsTween) {
    auto* s = GameObject::Create("S")->AddComponent<Starter>();
    engine.StepFrame(0.1f);
    EXPECT_EQ(Tweens().ActiveCount(), 1u);
    Object::Destroy(s->GetGameObject());
    engine.StepFrame(0.1f);  // destroyed at the end of this frame
    engine.StepFrame(0.1f);
    EXPECT_EQ(Tweens().ActiveCount(), 0u);
}

TEST_F(FrameTest, EngineShutdownKillsQuietly) {
    Tween kept;
    bool called = false;
    {
        // A second engine lives inside this block while the fixture's own still runs. The handle
        // is kept outside so that it outlives the engine that held its tween.
        Engine other(std::make_unique<ManualClock>());
        kept = Tweens::DelayedCall(1, [&] { called = true; }).OnKill([&] { called = true; });
        other.StepFrame(0.1f);
    }
    EXPECT_FALSE(kept.IsActive());
    // Controls on a handle whose engine is gone must do nothing, so neither the delayed call nor
    // OnKill may set the flag.
    kept.Kill();
    kept.Complete();
    EXPECT_FALSE(called);
}

TEST_F(FrameTest, DelayedCallFiresAfterItsDelay) {
    int calls = 0;
    Tweens::DelayedCall(0.25f, [&] { ++calls; });
    engine.StepFrame(0.2f);
    EXPECT_EQ(calls, 0);
    // The total is now 0.3 s, past the 0.25 s delay. The further step below shows that the call
    // does not repeat.
    engine.StepFrame(0.1f);
    EXPECT_EQ(calls, 1);
    engine.StepFrame(0.1f);
    EXPECT_EQ(calls, 1);
}

TEST(TweensWithoutEngine, FactoriesRefuseWithAnError) {
    // Plain TEST instead of TEST_F, so no fixture has created an engine; the test means nothing if
    // one is still current.
    ASSERT_EQ(Engine::TryCurrent(), nullptr);
    tweentest::LogRecorder log;
    float v = 0;
    Tween t = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1, 1);
    Sequence s = Tweens::NewSequence().Append(t);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(s.IsActive());
    EXPECT_TRUE(log.Contains("no engine is running"));
    EXPECT_EQ(Tweens::Kill(nullptr), 0);
}

}  // namespace
