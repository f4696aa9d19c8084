// Single tweens: timing, loops, delays, relative and From values, callbacks and controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenTestSupport.h"

using namespace engine;
using tweentest::EngineTest;
using tweentest::LogRecorder;

namespace {

// The tween under test reads and writes `value`, so a test sets the start by assigning `value` and
// sees the result in the same field. Time moves only through Step, which makes each expected
// number plain arithmetic. gtest builds a new fixture per test, so `value` is 0 and `events` empty
// at the start; a test that loops over cases has to reset them itself.
struct FloatTween : EngineTest {
    float value = 0;
    std::vector<std::string> events;
    Tween Make(float end, float duration) {
        return Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
    // Records every callback in order.
    Tween Logged(Tween t) {
        // "step" is logged per finished loop and "complete" for the run as a whole, so tests can
        // count the two apart.
        return t.OnStart([this] { events.push_back("start"); })
            .OnUpdate([this] { events.push_back("update"); })
            .OnStepComplete([this] { events.push_back("step"); })
            .OnComplete([this] { events.push_back("complete"); })
            .OnRewind([this] { events.push_back("rewind"); })
            .OnKill([this] { events.push_back("kill"); });
    }
    int Count(const std::string& name) const { return int(std::count(events.begin(), events.end(), name)); }
};

TEST_F(FloatTween, LinearProgressAndExactEnd) {
    // Linear is set because the default ease is a curve; here the value is simply 10 times the
    // elapsed seconds.
    Tween t = Make(10, 1).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.25f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 5.f);
    // The steps add up to 1.2 s for a 1 s tween. The overshoot must not leak into the value, hence
    // the exact comparison with 10 below.
    Step(0.7f);  // past the end
    EXPECT_EQ(value, 10.f);
    EXPECT_FALSE(t.IsActive());  // auto-killed
}

TEST_F(FloatTween, DefaultEaseIsOutQuad) {
    Make(1, 1);
    Step(0.5f);
    // OutQuad is 1 - (1 - t)^2: 0.75 at t = 0.5, and 1 - 0.0625 at t = 0.75.
    EXPECT_FLOAT_EQ(value, 0.75f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 1 - 0.25f * 0.25f);
}

TEST_F(FloatTween, CallbackOrderOverAPlainRun) {
    Logged(Make(1, 0.5f));
    Step(0.25f);
    Step(0.25f);
    // The second step reaches 0.5 s exactly. Its update comes before the loop and completion
    // callbacks, and the kill comes last because auto-kill follows completion.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "update", "update", "step", "complete", "kill"}));
}

TEST_F(FloatTween, ZeroDurationCompletesAtFirstUpdate) {
    value = 3;
    Tween t = Logged(Make(7, 0));
    EXPECT_EQ(value, 3.f);  // nothing before the first update
    Step(0.016f);
    EXPECT_EQ(value, 7.f);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "update", "step", "complete", "kill"}));
    // The tween has been auto-killed by now, so a further step must not complete it a second time.
    Step(0.016f);
    EXPECT_EQ(Count("complete"), 1);
}

TEST_F(FloatTween, ZeroDurationWithLoopsFiresEveryStep) {
    Logged(Make(7, 0).SetLoops(3));
    // The three loops have no length, so this single step finishes them together, while completion
    // is still reported once.
    Step(0.016f);
    EXPECT_EQ(Count("step"), 3);
    EXPECT_EQ(Count("complete"), 1);
}

TEST_F(FloatTween, DelayHoldsThenStarts) {
    Tween t = Logged(Make(10, 1).SetEase(Ease::Linear).SetDelay(0.5f));
    Step(0.25f);
    EXPECT_EQ(value, 0.f);
    EXPECT_TRUE(events.empty());
    // Elapsed leaves out the delay, so it stays 0 until the delay is over.
    EXPECT_EQ(t.Elapsed(), 0.f);
    Step(0.5f);  // 0.25 s past the delay
    // 0.75 s have passed and 0.5 s of them were delay; the remaining 0.25 s is carried into the
    // tween instead of being dropped.
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_EQ(Count("start"), 1);
    Step(0.25f);
    EXPECT_EQ(Count("start"), 1);
}

TEST_F(FloatTween, StartValueIsCapturedWhenTheDelayEnds) {
    Make(10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    Step(0.25f);
    value = 6;  // moved during the delay
    // This step ends the 0.5 s delay, and the start value 6 is captured here. Half the way from 6
    // to 10 is then 8; a start captured at creation would have given 5.
    Step(0.25f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 8.f);
}

TEST_F(FloatTween, RelativeAndFrom) {
    struct Case {
        const char* name;
        bool relative, from;
        float start;      // value before the first update
        float at0, atEnd;  // right after the first (zero) update and at the end
    };
    // The end value is 10 and the start 4. Relative adds the two, giving 14. From swaps the ends,
    // so the value jumps to 10, or to 14 when relative, and runs back to 4.
    const Case cases[] = {
        {"to", false, false, 4, 4, 10},
        {"relative", true, false, 4, 4, 14},
        {"from", false, true, 4, 10, 4},
        {"relative from", true, true, 4, 14, 4},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        value = c.start;
        Tween t = Make(10, 1).SetEase(Ease::Linear);
        if (c.relative) t.SetRelative();
        if (c.from) t.From();
        // A step of zero length is enough to capture the start and write the first value without
        // moving the playhead.
        Step(0);
        EXPECT_FLOAT_EQ(value, c.at0);
        Step(0.5f);
        // With a linear ease the halfway value is the mean of both ends, such as (14 + 4) / 2 = 9
        // for the relative From case.
        EXPECT_FLOAT_EQ(value, (c.at0 + c.atEnd) / 2);
        Step(0.5f);
        EXPECT_EQ(value, c.atEnd);
    }
}

TEST_F(FloatTween, FromShowsItsStartDuringTheDelay) {
    value = 4;
    Make(10, 1).From().SetDelay(1);
    // Only 0.1 s of the 1 s delay has passed, yet the From value is already written. A plain To
    // tween leaves the value alone during its delay.
    Step(0.1f);
    EXPECT_EQ(value, 10.f);
}

// One loop type with the values it must show. Sample times are absolute and must rise, because the
// test steps by the difference between neighbours.
struct LoopCase {
    const char* name;
    LoopType type;
    int loops;
    std::vector<std::pair<float, float>> samples;  // playhead after the delay -> value
    int steps;                                     // step completions at the end
};

TEST_F(FloatTween, LoopTypes) {
    // With 1 s loops from 0 to 10, time 1.25 is a quarter into the second loop: 2.5 for Restart
    // and 7.5 for Yoyo on its way back. Yoyo ends at 10 after an odd number of loops and at 0
    // after an even one. Incremental starts each loop where the last one ended, so 2.25 gives 20 +
    // 2.5.
    const LoopCase cases[] = {
        {"restart", LoopType::Restart, 3, {{0.5f, 5}, {1.25f, 2.5f}, {2.75f, 7.5f}, {3.f, 10}}, 3},
        {"yoyo odd", LoopType::Yoyo, 3, {{0.5f, 5}, {1.25f, 7.5f}, {2.25f, 2.5f}, {3.f, 10}}, 3},
        {"yoyo even", LoopType::Yoyo, 2, {{0.75f, 7.5f}, {1.75f, 2.5f}, {2.f, 0}}, 2},
        {"incremental", LoopType::Incremental, 3, {{0.5f, 5}, {1.5f, 15}, {2.25f, 22.5f}, {3.f, 30}}, 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tween captures `value` as its start, so the previous case's end value would shift
        // each sample; old events would spoil the counts.
        value = 0;
        events.clear();
        // Auto-kill is off so that the handle still answers IsComplete and CompletedLoops after
        // the last sample.
        Tween t = Logged(Make(10, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type).SetAutoKill(false));
        float at = 0;
        for (auto [time, expected] : c.samples) {
            Step(time - at);
            at = time;
            EXPECT_NEAR(value, expected, 1e-4) << "at " << time;
        }
        EXPECT_EQ(Count("step"), c.steps);
        EXPECT_EQ(Count("complete"), 1);
        EXPECT_TRUE(t.IsComplete());
        EXPECT_EQ(t.CompletedLoops(), c.loops);
        // A kept tween stays in the manager after completing, so it is removed by hand before the
        // next case.
        t.Kill();
    }
}

TEST_F(FloatTween, YoyoPlaysTheEaseBackwardsInTime) {
    Make(1, 1).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
    Step(1.25f);  // a quarter into the way back: the InQuad curve at 0.75
    // InQuad is t^2, so the way back reads 0.5625 here. Easing the return as a fresh InQuad run
    // would give 1 - 0.0625 instead.
    EXPECT_NEAR(value, 0.75f * 0.75f, 1e-5);
}

TEST_F(FloatTween, OneLargeStepCrossesEveryLoop) {
    Logged(Make(10, 0.1f).SetEase(Ease::Linear).SetLoops(5, LoopType::Incremental));
    // Five loops of 0.1 s fit into this one step many times over. Each must still report its end,
    // and the value must stop at 5 * 10 = 50.
    Step(3);
    EXPECT_EQ(Count("step"), 5);
    EXPECT_EQ(Count("complete"), 1);
    EXPECT_NEAR(value, 50, 1e-3);
}

TEST_F(FloatTween, EndlessLoopsKeepGoing) {
    Tween t = Logged(Make(10, 1).SetEase(Ease::Linear).SetLoops(-1));
    // 10.5 s make ten finished loops and half of the eleventh, which is why the value is 5 below.
    for (int i = 0; i < 42; ++i) Step(0.25f);  // 10.5 s
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(t.CompletedLoops(), 10);
    EXPECT_EQ(Count("step"), 10);
    EXPECT_EQ(Count("complete"), 0);
    EXPECT_NEAR(value, 5, 1e-3);
    EXPECT_TRUE(std::isinf(t.FullDuration()));
}

TEST_F(FloatTween, PauseAndPlay) {
    Tween t = Make(10, 1).SetEase(Ease::Linear).Pause();
    Step(0.5f);
    EXPECT_EQ(value, 0.f);  // created paused
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 5.f);
    t.Pause();
    // Time spent paused is not made up later: the playhead stays at 0.5 s, and the next 0.25 s of
    // play brings it to 7.5.
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 5.f);
    t.Play();
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 7.5f);
}

TEST_F(FloatTween, DefaultAutoPlayOffCreatesPaused) {
    Tweens().SetDefaultAutoPlay(false);
    Tween t = Make(10, 1);
    // Turning the default back on before the first step shows that it is read when the tween is
    // created, not when it is updated.
    Tweens().SetDefaultAutoPlay(true);
    Step(0.5f);
    EXPECT_EQ(value, 0.f);
    EXPECT_FALSE(t.IsPlaying());
}

TEST_F(FloatTween, KeptTweenReplaysWithRestart) {
    Tween t = Logged(Make(10, 1).SetEase(Ease::Linear).SetAutoKill(false));
    Step(1);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    value = 99;  // whatever happens meanwhile, a replay uses the captured start
    t.Restart();
    // Restart writes the start value at once, without waiting for a step.
    EXPECT_EQ(value, 0.f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 5.f);
    Step(0.5f);
    EXPECT_EQ(Count("complete"), 2);
    // A replay counts as a new start, so the start callback fires again.
    EXPECT_EQ(Count("start"), 2);
    EXPECT_EQ(Count("kill"), 0);
}

TEST_F(FloatTween, RestartWithOrWithoutDelay) {
    for (bool includeDelay : {true, false}) {
        SCOPED_TRACE(includeDelay);
        value = 0;
        Tween t = Make(10, 1).SetEase(Ease::Linear).SetDelay(1).SetAutoKill(false);
        // Two seconds cover the 1 s delay and the 1 s run, so Restart begins from a completed
        // tween.
        Step(2);
        t.Restart(includeDelay);
        Step(0.5f);
        // Half a second after the restart the tween is either still inside its 1 s delay, showing
        // 0, or halfway through its run.
        EXPECT_FLOAT_EQ(value, includeDelay ? 0.f : 5.f);
        t.Kill();
    }
}

TEST_F(FloatTween, RewindShowsStartValuesAndPauses) {
    Tween t = Logged(Make(10, 1).SetEase(Ease::Linear).SetAutoKill(false));
    Step(0.5f);
    t.Rewind();
    EXPECT_EQ(value, 0.f);
    EXPECT_EQ(Count("rewind"), 1);
    EXPECT_FALSE(t.IsPlaying());
    // Rewind also paused the tween, so this step changes nothing until Play is called.
    Step(0.5f);
    EXPECT_EQ(value, 0.f);
    t.Play();
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 5.f);
}

TEST_F(FloatTween, CompleteJumpsToTheEnd) {
    Tween t = Logged(Make(10, 1).SetLoops(3, LoopType::Incremental));
    Step(0.1f);
    // Called during the first of three loops, Complete still reports the steps that were left and
    // lands on the incremental end, 3 * 10.
    t.Complete();
    EXPECT_NEAR(value, 30, 1e-4);
    EXPECT_EQ(Count("step"), 3);
    EXPECT_EQ(Count("complete"), 1);
    EXPECT_FALSE(t.IsActive());  // auto-kill
    EXPECT_EQ(Count("kill"), 1);
}

TEST_F(FloatTween, CompleteOnEndlessLoopsFinishesTheCurrentLoop) {
    Tween t = Logged(Make(10, 1).SetEase(Ease::Linear).SetLoops(-1).SetAutoKill(false));
    Step(2.5f);
    // An endless tween has no final loop, so Complete ends the third one, which is half done at
    // 2.5 s. The later step shows that looping does not resume.
    t.Complete();
    EXPECT_EQ(value, 10.f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(Count("complete"), 1);
    Step(0.5f);
    EXPECT_EQ(value, 10.f);
}

TEST_F(FloatTween, KillWithAndWithoutCompleting) {
    Tween a = Logged(Make(10, 1).SetEase(Ease::Linear));
    Step(0.5f);
    a.Kill();
    EXPECT_FLOAT_EQ(value, 5.f);
    EXPECT_EQ(Count("complete"), 0);
    EXPECT_EQ(Count("kill"), 1);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 5.f);

    events.clear();
    // This tween starts from the 5 the first one left behind. Kill(true) must first go to the end
    // value and report completion, then report the kill.
    Tween b = Logged(Make(20, 1));
    Step(0.5f);
    b.Kill(true);
    EXPECT_EQ(value, 20.f);
    EXPECT_EQ(events.back(), "kill");
    EXPECT_EQ(Count("complete"), 1);
}

TEST_F(FloatTween, GotoIsSilentAndCanPlay) {
    Tween t = Logged(Make(10, 2).SetEase(Ease::Linear).SetDelay(1).Pause());
    // Goto positions leave out the delay: 0.5 s of a 2 s run is a quarter, so 2.5, although the 1
    // s delay has not been waited for.
    t.Goto(0.5f);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_TRUE(events.empty());
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 2.5f);  // still paused
    // The second argument starts playback from the new position: 1 s plus the next 0.5 s is three
    // quarters of the run.
    t.Goto(1, true);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 7.5f);
    t.Goto(0.25f);  // backwards
    EXPECT_FLOAT_EQ(value, 1.25f);
}

TEST_F(FloatTween, GotoTheEndCompletes) {
    Tween t = Make(10, 1).SetAutoKill(false);
    // Position 5 lies past the 1 s duration and is held to the end, which counts as completing.
    t.Goto(5);
    EXPECT_EQ(value, 10.f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive());
}

TEST_F(FloatTween, OperationsOnKilledAndEmptyHandlesAreNoOps) {
    Tween killed = Make(10, 1).SetEase(Ease::Linear);
    Step(0.5f);
    killed.Kill();
    Tween empty;
    for (Tween* t : {&killed, &empty}) {
        t->SetEase(Ease::InBack).SetLoops(3).SetDelay(1).SetRelative().From().SetUpdate(true).SetAutoKill(false);
        // If a dead handle still ran its callback, `value` would become -1. The check after the
        // loop catches that, and also any setter call made by the operations below.
        t->OnComplete([this] { value = -1; }).Play().Pause().Play();
        t->Restart();
        t->Rewind();
        t->Goto(0.9f, true);
        t->Complete();
        t->Kill(true);
        Step(0.5f);
        EXPECT_FALSE(t->IsActive());
        EXPECT_FALSE(t->IsPlaying());
        EXPECT_FALSE(t->IsComplete());
        EXPECT_EQ(t->Elapsed(), 0.f);
        EXPECT_EQ(t->Duration(), 0.f);
        EXPECT_EQ(t->CompletedLoops(), 0);
        EXPECT_FALSE(bool(*t));
    }
    EXPECT_FLOAT_EQ(value, 5.f);
}

TEST_F(FloatTween, KillInsideOwnUpdateStopsAtOnce) {
    // The handle is declared first because the callback captures it by reference and needs it to
    // refer to its own tween.
    Tween t;
    int updates = 0;
    t = Make(10, 1).SetEase(Ease::Linear).OnUpdate([&] {
        ++updates;
        if (value >= 5) t.Kill();
    });
    bool completed = false;
    t.OnComplete([&] { completed = true; });
    Steps(4, 0.25f);
    // The updates see 2.5 and then 5, where the kill happens. The other two steps would have
    // finished the tween but must not reach it.
    EXPECT_EQ(updates, 2);
    EXPECT_FLOAT_EQ(value, 5.f);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(FloatTween, KillInsideTheLastUpdateSkipsCompletion) {
    Tween t;
    // This OnUpdate takes the place of the one Logged had set. It kills at the moment the end
    // value is shown, so the step and completion callbacks that would follow must be dropped,
    // while the kill is still reported.
    t = Logged(Make(10, 0.5f)).OnUpdate([&] {
        if (value == 10) t.Kill();
    });
    Steps(3, 0.25f);
    EXPECT_EQ(value, 10.f);
    EXPECT_EQ(Count("complete"), 0);
    EXPECT_EQ(Count("step"), 0);
    EXPECT_EQ(Count("kill"), 1);
}

TEST_F(FloatTween, CompletesOnTheFrameItsTimeAddsUp) {
    // 100 float steps of 0.01 add up to a hair under 1 in double.
    Tween t = Logged(Make(10, 1).SetAutoKill(false));
    // Without some tolerance at the end, completion would slip to a 101st step.
    Steps(100, 0.01f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(value, 10.f);
    EXPECT_EQ(Count("complete"), 1);
}

TEST_F(FloatTween, DefaultEaseCanBeChanged) {
    Tweens().SetDefaultEase(Ease::InQuad);
    Make(1, 1);
    // The default is restored before the first step, so the InQuad result 0.25 proves that the
    // ease was fixed at creation.
    Tweens().SetDefaultEase(Ease::OutQuad);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(FloatTween, KillingAndCreatingFromCallbacksIsSafe) {
    // The first tween kills the second and every other tween, then starts new ones, on its first
    // update; none of that may disturb the walk over the list.
    float other = 0;
    // Sized up front: the closures below hold an index into this vector, one slot for each new
    // tween.
    std::vector<float> late(100, 0.f);
    Tween victim;
    std::vector<Tween> spawned;
    // This tween is created before the victim and is updated first, so the victim dies before its
    // turn and `other` stays 0. KillAll also hits the tween whose callback is running.
    Make(1, 1).SetEase(Ease::Linear).OnUpdate([&] {
        if (spawned.empty()) {
            victim.Kill();
            Tweens().KillAll();
            for (int i = 0; i < 100; ++i)
                spawned.push_back(Tweens::To([&late, i] { return late[i]; }, [&late, i](float v) { late[i] = v; },
                                             10, 1)
                                      .SetEase(Ease::Linear));
        }
    });
    victim = Tweens::To([&] { return other; }, [&](float v) { other = v; }, 1, 1);
    Step(0.5f);
    EXPECT_EQ(other, 0.f);
    EXPECT_EQ(late.front(), 0.f);  // created during the tween step: they start next frame
    EXPECT_EQ(Tweens().ActiveCount(), 100u);
    // Half of a 1 s run gives 5. Had the new tweens also moved in the step that created them, they
    // would be at 10 by now.
    Step(0.5f);
    for (float v : late) EXPECT_FLOAT_EQ(v, 5.f);
}

TEST_F(FloatTween, CallbackMayReplaceItself) {
    Tween t = Make(1, 1);
    int calls = 0;
    t.OnUpdate([&] {
        std::string big(64, 'x');  // a closure too big to be stored inline
        // The closure replaces itself while it is running, and the increment after this line still
        // uses its captures, so it has to stay alive until it returns. The first update adds 1 and
        // the second, through the new closure, adds 64.
        t.OnUpdate([&calls, big] { calls += int(big.size()); });
        ++calls;
    });
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(calls, 1 + 64);
}

TEST_F(FloatTween, RestartFromOnCompleteLoopsByHand) {
    Tween t;
    int completions = 0;
    t = Make(10, 1).SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] {
        // Restarting from inside the completion callback needs auto-kill off. Three runs of four
        // steps use up the 12 steps, and the third completion leaves the tween at its end.
        if (++completions < 3) t.Restart();
    });
    Steps(12, 0.25f);
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(value, 10.f);
}

TEST_F(FloatTween, InvalidInputIsReportedAndNeutral) {
    LogRecorder log;
    // Each bad argument reports its own message and falls back to something usable; the negative
    // duration becomes 0.
    Tween t = Make(10, -1).SetDelay(std::nanf("")).SetLoops(-7);
    EXPECT_TRUE(log.Contains("invalid duration"));
    EXPECT_TRUE(log.Contains("invalid time"));
    EXPECT_TRUE(log.Contains("endless"));
    EXPECT_EQ(t.Duration(), 0.f);
    // An empty getter leaves nothing to animate, so the handle that comes back is inactive.
    Tween none = Tweens::To(std::function<float()>(), [](float) {}, 1, 1);
    EXPECT_FALSE(none.IsActive());
    EXPECT_TRUE(log.Contains("getter and setter"));
}

}  // namespace
