/*
 * Drives frames of chosen lengths and checks the time values, the number of fixed steps, the order
 * of phases and which engine is current. The static Time calls act on the current engine, so a
 * test that builds another engine works with separate time while that one lives. Frames are mostly
 * stepped by hand, while one test moves the manual clock and lets RunFrame measure the difference.
 * Small behaviours and phase hooks count or record the calls they receive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

class TimeTest : public enginetest::EngineTest {};

TEST_F(TimeTest, ScaledAndUnscaledDeltaAndTotals) {
    Frame(0.1f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    Time::SetTimeScale(0.5f);
    Frame(0.1f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    Time::SetTimeScale(0);
    Frame(0.2f);
    EXPECT_EQ(Time::DeltaTime(), 0.f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.2f);
    Time::SetTimeScale(2);
    Frame(0.1f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.2f);

    // Each frame adds its length times the scale in force: 0.1 x 1, 0.1 x 0.5, 0.2 x 0 and 0.1 x
    // 2, or 0.35 in all. The unscaled lengths add up to 0.5.
    EXPECT_NEAR(Time::GameTime(), 0.1 + 0.05 + 0 + 0.2, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime(), 0.5, 1e-6);
    EXPECT_EQ(Time::FrameCount(), 4);
}

TEST_F(TimeTest, BadTimeScalesClampToZeroWithAWarning) {
    for (float bad : {-1.f, -0.001f, NAN, INFINITY}) {
        // Goes back to 1 first, so that the 0 read below comes from this bad value and not from
        // the previous pass.
        Time::SetTimeScale(1);
        Time::SetTimeScale(bad);
        EXPECT_EQ(Time::TimeScale(), 0.f) << bad;
        EXPECT_EQ(log.Take(LogType::Warning, "SetTimeScale"), 1) << bad;
    }
    Frame(0.1f);
    EXPECT_EQ(Time::DeltaTime(), 0.f);
    EXPECT_EQ(Time::GameTime(), 0.0);
}

TEST_F(TimeTest, LongFramesAreClampedToTheMaximumDelta) {
    Frame(5.0f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), Time::MaximumDeltaTime());
    EXPECT_FLOAT_EQ(Time::DeltaTime(), Time::MaximumDeltaTime());
    for (float bad : {-1.f, NAN}) {
        // A negative or NaN length becomes a frame of no duration, but it still counts as a frame:
        // 1 + 2 = 3 below.
        Frame(bad);
        EXPECT_EQ(Time::UnscaledDeltaTime(), 0.f) << bad;
    }
    EXPECT_EQ(Time::FrameCount(), 3);
}

TEST_F(TimeTest, RunFrameReadsTheClock) {
    Clock().Advance(3.0);  // before the first frame: start-up time is not a frame's delta
    engine.RunFrame();
    EXPECT_EQ(Time::UnscaledDeltaTime(), 0.f);
    Clock().Advance(0.25);
    engine.RunFrame();
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.25f);
    Clock().Advance(0.125);
    engine.RunFrame();
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.125f);
    // The 3 seconds before the first frame are left out here (0.25 + 0.125) but are part of the
    // real time below.
    EXPECT_NEAR(Time::UnscaledTime(), 0.375, 1e-9);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 3.375, 1e-9) << "real time counts from the engine's start";
    engine.RunFrame();  // no time passed
    EXPECT_EQ(Time::UnscaledDeltaTime(), 0.f);
}

TEST_F(TimeTest, RealtimeSinceStartupKeepsUpWithSteppedFrames) {
    Frames(10, 0.1f);
    EXPECT_NEAR(Time::RealtimeSinceStartup(), 1.0, 1e-5);
}

TEST_F(TimeTest, AdvanceStepsWholeFrames) {
    // 0.1f is slightly more than a tenth, so 1.0 / 0.1f falls just short of 10 in double
    // precision; cutting that down to a whole number would give 9 frames.
    engine.Advance(1.0, 0.1f);
    EXPECT_EQ(Time::FrameCount(), 10);
    EXPECT_NEAR(Time::GameTime(), 1.0, 1e-5);
    engine.Advance(1.0, 0);  // no frame length: nothing happens
    EXPECT_EQ(Time::FrameCount(), 10);
}

TEST_F(TimeTest, FixedDeltaRejectsBadSteps) {
    Time::SetFixedDeltaTime(0.01f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.01f);
    for (float bad : {0.f, -0.02f, NAN}) {
        // Unlike a bad time scale, which becomes 0, a bad step leaves the previous one in place. A
        // step of 0 would never use up the time to be simulated.
        Time::SetFixedDeltaTime(bad);
        EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.01f);
        EXPECT_EQ(log.Take(LogType::Warning, "SetFixedDeltaTime"), 1);
    }
}

// Counts its calls, keeps the DeltaTime seen in each fixed step and notes whether Start came
// first.
struct FixedCounter : Behaviour {
    int fixed = 0;
    int updates = 0;
    std::vector<float> deltas;
    bool startedBeforeFixed = true;
    bool started = false;
    void Start() override { started = true; }
    void FixedUpdate() override {
        // The &= makes a single early call stick, whatever follows.
        startedBeforeFixed &= started;
        ++fixed;
        deltas.push_back(Time::DeltaTime());
    }
    void Update() override { ++updates; }
};

TEST_F(TimeTest, FixedStepsPerFrame) {
    struct Case {
        float fixed;
        float frame;
        float scale;
        int frames;
        int expected;  // FixedUpdate calls over all frames
    };
    const Case cases[] = {
        {0.02f, 0.02f, 1, 10, 10},   // one per frame
        {0.02f, 0.05f, 1, 4, 10},    // 2, 3, 2, 3 as the remainder carries over
        {0.02f, 0.01f, 1, 10, 5},    // every other frame
        {0.02f, 0.05f, 0, 10, 0},    // none while time stands still
        {0.02f, 0.05f, 0.4f, 5, 5},  // scaled time: 0.02 a frame
        {0.01f, 0.3f, 1, 2, 2 * Engine::kMaxFixedStepsPerFrame},  // capped, and the backlog is dropped
    };
    for (auto& c : cases) {
        // A new engine for each case becomes the current one, so the settings below apply to it
        // and no left-over fixed time carries over from the case before.
        Engine e(std::make_unique<ManualClock>());
        Time::SetFixedDeltaTime(c.fixed);
        Time::SetTimeScale(c.scale);
        auto* b = GameObject::Create("f")->AddComponent<FixedCounter>();
        int hooks = 0;
        PhaseHook hook = e.AddPhaseHook(FramePhase::FixedStep, [&] { ++hooks; });
        for (int i = 0; i < c.frames; ++i) e.StepFrame(c.frame);
        EXPECT_EQ(b->fixed, c.expected) << "fixed " << c.fixed << " frame " << c.frame << " scale " << c.scale;
        // The phase hook has to fire once for every fixed step, not once a frame.
        EXPECT_EQ(hooks, c.expected);
        EXPECT_EQ(b->updates, c.frames);
        EXPECT_TRUE(b->startedBeforeFixed);
        for (float d : b->deltas) EXPECT_FLOAT_EQ(d, c.fixed) << "DeltaTime inside FixedUpdate is the fixed step";
    }
}

TEST_F(TimeTest, DeltaTimeOutsideTheFixedStepIsTheFrameDelta) {
    float seen = -1;
    // Render comes after the fixed steps, so it must see 0.05 again and not the 0.01 that
    // DeltaTime reports inside them.
    PhaseHook hook = engine.AddPhaseHook(FramePhase::Render, [&] { seen = Time::DeltaTime(); });
    Time::SetFixedDeltaTime(0.01f);
    Frame(0.05f);
    EXPECT_FLOAT_EQ(seen, 0.05f);
}

// The frame order, as the subsystems outside the core see it.
struct OrderProbe : Behaviour {
    // Has to be set before the first frame, because Start already writes through it.
    std::vector<std::string>* out = nullptr;
    void Start() override { out->push_back("Start"); }
    void FixedUpdate() override { out->push_back("FixedUpdate"); }
    void Update() override {
        out->push_back("Update");
        // Asked for once, in the first frame. With a delay of 0 it runs in that same frame,
        // between Update and LateUpdate.
        if (Time::FrameCount() == 1) Invoke("i", 0, [this] { out->push_back("Invoke"); });
    }
    void LateUpdate() override { out->push_back("LateUpdate"); }
    void OnDestroy() override { out->push_back("OnDestroy"); }
};

TEST_F(TimeTest, FrameOrder) {
    std::vector<std::string> seq;
    // Equal to the frame length used below, so the frame holds exactly one fixed step.
    Time::SetFixedDeltaTime(0.02f);
    auto* go = GameObject::Create("probe");
    go->AddComponent<OrderProbe>()->out = &seq;
    PhaseHook hooks[] = {
        engine.AddPhaseHook(FramePhase::FixedStep, [&] { seq.push_back("FixedHook"); }),
        engine.AddPhaseHook(FramePhase::Input, [&] { seq.push_back("Input"); }),
        engine.AddPhaseHook(FramePhase::Render,
                            [&] {
                                seq.push_back("Render");
                                // Requested during Render but carried out later: OnDestroy has to
                                // come after this phase and before EndOfFrame.
                                Object::Destroy(go);
                            }),
        engine.AddPhaseHook(FramePhase::EndOfFrame, [&] { seq.push_back("EndOfFrame"); }),
    };
    Frame(0.02f);
    const std::vector<std::string> expected = {"Start",  "FixedUpdate", "FixedHook", "Input",     "Update",
                                               "Invoke", "LateUpdate",  "Render",    "OnDestroy", "EndOfFrame"};
    EXPECT_EQ(seq, expected);
}

// Uses no fixture, since the fixture's own engine would already be current and the first check
// expects none.
TEST(EngineCurrent, NestedEnginesRestoreThePrevious) {
    enginetest::LogCapture log;
    EXPECT_EQ(Engine::TryCurrent(), nullptr);
    {
        Engine outer(std::make_unique<ManualClock>());
        EXPECT_EQ(&Engine::Current(), &outer);
        {
            Engine inner(std::make_unique<ManualClock>());
            EXPECT_EQ(&Engine::Current(), &inner);
            inner.StepFrame(0.1f);
            EXPECT_EQ(Time::FrameCount(), 1);
        }
        EXPECT_EQ(&Engine::Current(), &outer);
        EXPECT_EQ(Time::FrameCount(), 0) << "each engine keeps its own time";
    }
    EXPECT_EQ(Engine::TryCurrent(), nullptr);
    log.ExpectClean();
}

}  // namespace
