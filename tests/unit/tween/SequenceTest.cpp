// Sequences: placement on the timeline, callbacks, nesting, loops, start-value capture, controls.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "TweenTestSupport.h"

using namespace engine;
using tweentest::EngineTest;
using tweentest::LogRecorder;

namespace {

// Tests drive slots of v by index through Lin and log callbacks through Mark. Both capture the
// fixture by pointer, which holds because the fixture outlives the tweens of its test.
struct SequenceTest : EngineTest {
    std::array<float, 4> v{};  // values driven by tweens A, B, C, D
    std::vector<std::pair<std::string, float>> fired;  // callback name, sequence time when it fired
    // A member and not a local, because Mark's callbacks read its clock and a child's callback may
    // kill it.
    Sequence seq;

    // The getter reads the slot when the tween asks for its start, so a tween can pick up where an
    // earlier one on the same slot ended. With the default end of 10 and a linear ease, a slot
    // starting from 0 reads as ten times the progress: 5 is half way.
    Tween Lin(int i, float duration, float end = 10) {
        return Tweens::To([this, i] { return v[size_t(i)]; }, [this, i](float x) { v[size_t(i)] = x; }, end, duration)
            .SetEase(Ease::Linear);
    }
    // The name is copied into the callback, which runs long after this call returns. The time is
    // taken from seq at the moment of firing, so the sequence under test must be stored in seq
    // before it is stepped.
    std::function<void()> Mark(std::string name) {
        return [this, name] { fired.emplace_back(name, seq.Elapsed()); };
    }
    int Fired(const std::string& name) const {
        int n = 0;
        for (auto& f : fired) n += f.first == name;
        return n;
    }
};

TEST_F(SequenceTest, PlacementOnTheTimeline) {
    struct Sample {
        float time;
        std::array<float, 4> v;
    };
    // A [0, 1], B joins A [0, 0.5], interval to 1.5, C [1.5, 2.5], D inserted at [0.25, 0.75].
    const Sample samples[] = {
        {0.25f, {2.5f, 5, 0, 0}}, {0.5f, {5, 10, 0, 5}}, {1.f, {10, 10, 0, 10}},
        {2.f, {10, 10, 5, 10}},   {2.5f, {10, 10, 10, 10}},
    };
    // The same samples must come out of frame-by-frame play and of direct jumps. At 0.5, for
    // example, A is half way (5), B has just ended (10), and D, which began at 0.25, is (0.5 -
    // 0.25) / 0.5 = half way (5).
    for (bool stepping : {true, false}) {
        SCOPED_TRACE(stepping ? "stepping" : "goto");
        v = {};
        seq = Tweens::NewSequence().Append(Lin(0, 1)).Join(Lin(1, 0.5f)).AppendInterval(0.5f).Append(Lin(2, 1));
        // Without auto-kill the finished sequence stays valid, so IsComplete can still be asked at
        // the end; the loop then has to kill it by hand.
        seq.Insert(0.25f, Lin(3, 0.5f)).SetAutoKill(false);
        EXPECT_FLOAT_EQ(seq.FullDuration(), 2.5f);
        float at = 0;
        for (auto& s : samples) {
            // Step takes a time difference and Goto an absolute time, hence the running position
            // in at.
            if (stepping)
                Step(s.time - at);
            else
                seq.Goto(s.time);
            at = s.time;
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[size_t(i)], s.v[size_t(i)], 1e-4) << "tween " << i << " at " << s.time;
        }
        EXPECT_TRUE(seq.IsComplete());
        seq.Kill();
    }
}

// A sequence is as long as its latest ending child. For "join goes with the last append" the
// joined tween starts at 1 with the 0.5 s one and runs 2 s, giving 3. A child counts with its
// delay and loops: 0.5 + 2 * 1 = 2.5. No case is stepped, so this tests building alone.
TEST_F(SequenceTest, LengthsOfBuildScripts) {
    struct Case {
        const char* name;
        std::function<void(SequenceTest&, Sequence&)> build;
        float full;
    };
    const Case cases[] = {
        {"append append", [](SequenceTest& f, Sequence& s) { s.Append(f.Lin(0, 1)).Append(f.Lin(1, 0.5f)); }, 1.5f},
        {"append join longer", [](SequenceTest& f, Sequence& s) { s.Append(f.Lin(0, 1)).Join(f.Lin(1, 2)); }, 2},
        {"join goes with the last append",
         [](SequenceTest& f, Sequence& s) { s.Append(f.Lin(0, 1)).Append(f.Lin(1, 0.5f)).Join(f.Lin(2, 2)); }, 3},
        {"join after a callback still joins the tween",
         [](SequenceTest& f, Sequence& s) { s.Append(f.Lin(0, 1)).AppendCallback([] {}).Join(f.Lin(1, 0.5f)); }, 1},
        {"interval", [](SequenceTest& f, Sequence& s) { s.Append(f.Lin(0, 1)).AppendInterval(0.5f).Append(f.Lin(1, 1)); },
         2.5f},
        {"insert past the end", [](SequenceTest& f, Sequence& s) { s.Append(f.Lin(0, 1)).Insert(2, f.Lin(1, 1)); }, 3},
        {"prepend", [](SequenceTest& f, Sequence& s) { s.Append(f.Lin(0, 1)).Prepend(f.Lin(1, 0.5f)); }, 1.5f},
        {"prepend interval", [](SequenceTest& f, Sequence& s) { s.Append(f.Lin(0, 1)).PrependInterval(1); }, 2},
        {"child delay and loops count",
         [](SequenceTest& f, Sequence& s) { s.Append(f.Lin(0, 1).SetDelay(0.5f).SetLoops(2)); }, 2.5f},
        {"callbacks only", [](SequenceTest&, Sequence& s) { s.AppendCallback([] {}); }, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sequence s = Tweens::NewSequence();
        c.build(*this, s);
        EXPECT_FLOAT_EQ(s.FullDuration(), c.full);
        // Ends this case's tweens before the next case builds new ones on the same slots.
        s.Kill();
    }
}

TEST_F(SequenceTest, PrependedTweenPlaysFirst) {
    seq = Tweens::NewSequence().Append(Lin(0, 1)).Prepend(Lin(1, 0.5f));
    Step(0.5f);
    EXPECT_FLOAT_EQ(v[1], 10.f);
    EXPECT_EQ(v[0], 0.f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(v[0], 5.f);
}

TEST_F(SequenceTest, CallbacksFireOnceWhenThePlayheadPassesThem) {
    // The small step visits the callbacks over several frames; the step of 10 s passes the whole
    // timeline in one update and must still fire them in timeline order.
    for (float step : {0.25f, 10.f}) {
        SCOPED_TRACE(step);
        fired.clear();
        seq = Tweens::NewSequence().Append(Lin(0, 1)).InsertCallback(0, Mark("at0")).InsertCallback(0.3f, Mark("at0.3"));
        // PrependCallback puts "first" ahead of "at0" although both sit at time 0, so order at
        // equal times matters too.
        seq.AppendCallback(Mark("end")).PrependCallback(Mark("first"));
        // Even the small step covers 2 s here, twice the length of the sequence, so a callback
        // that fired again after the end would show up in the order below.
        for (int i = 0; i < 8; ++i) Step(step);
        std::vector<std::string> order;
        for (auto& f : fired) order.push_back(f.first);
        EXPECT_EQ(order, (std::vector<std::string>{"first", "at0", "at0.3", "end"}));
        if (step < 1) {
            // The frame whose playhead first reaches the callback's time.
            EXPECT_FLOAT_EQ(fired[1].second, 0.25f);
            EXPECT_FLOAT_EQ(fired[2].second, 0.5f);
            EXPECT_FLOAT_EQ(fired[3].second, 1.f);
        }
    }
}

// The sequence has zero length, so its first update has to fire both callbacks, complete and
// auto-kill in one go, with no division by the duration going wrong.
TEST_F(SequenceTest, CallbacksOnlySequenceRunsAtFirstUpdate) {
    seq = Tweens::NewSequence().AppendCallback(Mark("a")).AppendCallback(Mark("b"));
    bool completed = false;
    seq.OnComplete([&] { completed = true; });
    Step(0.016f);
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(seq.IsActive());
}

// The inner sequence occupies [0.5, 2.5] of the outer one. At outer time 1 it is at 0.5, half way
// through its first tween; at 2 it is at 1.5, past its own callback at 1 and half way through its
// second tween.
TEST_F(SequenceTest, NestedSequences) {
    Sequence inner = Tweens::NewSequence().Append(Lin(0, 1)).Append(Lin(1, 1)).InsertCallback(1, Mark("inner"));
    seq = Tweens::NewSequence().AppendInterval(0.5f).Append(inner).AppendCallback(Mark("outer"));
    EXPECT_TRUE(inner.IsNested());
    EXPECT_FLOAT_EQ(seq.FullDuration(), 2.5f);
    Step(1);
    EXPECT_FLOAT_EQ(v[0], 5.f);
    Step(1);
    EXPECT_FLOAT_EQ(v[0], 10.f);
    EXPECT_FLOAT_EQ(v[1], 5.f);
    EXPECT_EQ(Fired("inner"), 1);
    EXPECT_EQ(Fired("outer"), 0);
    Step(1);
    EXPECT_EQ(v[1], 10.f);
    EXPECT_EQ(Fired("inner"), 1);
    EXPECT_EQ(Fired("outer"), 1);
}

TEST_F(SequenceTest, RestartLoopsReplayChildrenAndCallbacks) {
    // With 10 s steps the three loops of 1 s go by in a single update, and each loop must still
    // fire its callbacks and OnStepComplete.
    for (float step : {0.25f, 10.f}) {
        SCOPED_TRACE(step);
        fired.clear();
        v = {};
        int steps = 0;
        seq = Tweens::NewSequence().Append(Lin(0, 1)).InsertCallback(0, Mark("at0")).InsertCallback(0.5f, Mark("mid"));
        seq.SetLoops(3).OnStepComplete([&] { ++steps; });
        if (step < 1) {
            Steps(6, step);  // 1.5 s: the second loop, half way
            EXPECT_FLOAT_EQ(v[0], 5.f);
            // At 1.5 s the playhead has entered the second loop and just reached its 0.5 mark, so
            // both callbacks have fired twice.
            EXPECT_EQ(Fired("at0"), 2);
            EXPECT_EQ(Fired("mid"), 2);
        }
        // In the slow run this makes 15 steps of 0.25 s, 3.75 s in all, beyond the 3 s that three
        // loops take.
        Step(step);
        Steps(8, step);
        EXPECT_EQ(Fired("at0"), 3);
        EXPECT_EQ(Fired("mid"), 3);
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(v[0], 10.f);
        EXPECT_FALSE(seq.IsActive());
    }
}

TEST_F(SequenceTest, RestartRestoresTheEarliestStartOfASharedValue) {
    // Both tweens drive v[0]; the second starts from where the first ended. Back at the start of a
    // loop (or rewound) the value must be the first tween's start, not the second's.
    v[0] = 1;
    seq = Tweens::NewSequence().Append(Lin(0, 1, 10)).Append(Lin(0, 1, 20)).SetLoops(2).SetAutoKill(false);
    // One loop lasts 2 s, so this is 0.25 s into the second loop, with the first tween going from
    // 1 to 10 again: 1 + 9 * 0.25. The step also crosses the loop boundary, where the value has to
    // be put back.
    Step(2.25f);
    EXPECT_FLOAT_EQ(v[0], 1 + 9 * 0.25f);
    // Time 3.5 is 1.5 s into the loop: the second tween is half way from 10 to 20.
    Step(1.25f);  // into the second tween of the second loop
    EXPECT_FLOAT_EQ(v[0], 15.f);
    seq.Rewind();
    EXPECT_EQ(v[0], 1.f);
}

// The second loop mirrors the 1 s timeline, so time T after the turn shows position 2 - T.
// Children therefore undo themselves in reverse order, the second tween first.
TEST_F(SequenceTest, YoyoLoopsPlayTheTimelineBackwards) {
    seq = Tweens::NewSequence().Append(Lin(0, 0.5f)).Append(Lin(1, 0.5f)).InsertCallback(0.25f, Mark("q"));
    seq.SetLoops(2, LoopType::Yoyo);
    Step(0.75f);
    EXPECT_FLOAT_EQ(v[0], 10.f);
    EXPECT_FLOAT_EQ(v[1], 5.f);
    Step(0.5f);  // 1.25: on the way back, at 0.75 on the timeline
    EXPECT_FLOAT_EQ(v[1], 5.f);
    EXPECT_FLOAT_EQ(v[0], 10.f);
    Step(0.5f);  // 1.75: at 0.25
    EXPECT_EQ(v[1], 0.f);
    EXPECT_FLOAT_EQ(v[0], 5.f);
    Step(0.25f);
    EXPECT_EQ(v[0], 0.f);
    // The callback at 0.25 is passed at 0.25 going forward and again at 1.75 coming back.
    EXPECT_EQ(Fired("q"), 2);  // once on each pass
}

TEST_F(SequenceTest, StartValuesAreTakenWhenTheSequenceFirstPlays) {
    GameObject* go = GameObject::Create("Box");
    Transform* t = go->GetTransform();
    seq = Tweens::NewSequence().Append(Tweens::LocalMoveX(t, 10, 1).SetEase(Ease::Linear));
    t->SetLocalPosition({5, 0, 0});  // the layout moved it after the sequence was built
    Step(0.5f);
    // Half way from 5 to 10. A start captured while building would have been 0 and given 5 here.
    EXPECT_FLOAT_EQ(t->GetLocalPosition().x, 7.5f);
}

// Each relative end is added to the value found when that tween begins: 1 + 10 = 11, then 11 - 4 =
// 7. Resolving both at build time would make the second aim for 1 - 4 = -3.
TEST_F(SequenceTest, RelativeTweensChain) {
    v[0] = 1;
    seq = Tweens::NewSequence().Append(Lin(0, 0.5f, 10).SetRelative()).Append(Lin(0, 0.5f, -4).SetRelative());
    Step(0.5f);
    EXPECT_FLOAT_EQ(v[0], 11.f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(v[0], 7.f);
}

TEST_F(SequenceTest, FromTweensShowTheirStartWhenTheSequenceFirstPlays) {
    v[1] = 3;
    // From swaps the ends: the tween starts at the given 0 and runs to the value it found, 3.
    seq = Tweens::NewSequence().Append(Lin(0, 1)).Append(Lin(1, 1, 0).From());
    Step(0.01f);
    EXPECT_EQ(v[1], 0.f);  // the later From tween already shows where it will start
    // The total is 1.5 s, half way through the second tween, so 1.5 lies between 0 and 3.
    Step(1.49f);
    EXPECT_FLOAT_EQ(v[1], 1.5f);
    Step(1);
    EXPECT_EQ(v[1], 3.f);
}

TEST_F(SequenceTest, RewindAndRestartOfAKeptSequence) {
    v = {1, 2, 0, 0};
    seq = Tweens::NewSequence().Append(Lin(0, 1)).Append(Lin(1, 1)).AppendCallback(Mark("end")).SetAutoKill(false);
    int rewinds = 0;
    seq.OnRewind([&] { ++rewinds; });
    // Stops at 1.5 of 2 s, so "end" has not fired yet and the later count of 1 comes from the
    // restart alone.
    Step(1.5f);
    seq.Rewind();
    EXPECT_EQ(v[0], 1.f);
    EXPECT_EQ(v[1], 2.f);
    EXPECT_EQ(rewinds, 1);
    Step(1);
    EXPECT_EQ(v[0], 1.f);  // paused
    seq.Restart();
    // 2.5 s, past the end at 2. The sequence must be kept after finishing for the second Restart
    // to work.
    Steps(5, 0.5f);
    EXPECT_EQ(v[0], 10.f);
    EXPECT_EQ(v[1], 10.f);
    EXPECT_EQ(Fired("end"), 1);
    seq.Restart();
    // One second in: the first tween has just finished, and the second must show its start of 2
    // and not the 10 left over from the previous run.
    Steps(2, 0.5f);
    EXPECT_FLOAT_EQ(v[0], 10.f);
    EXPECT_FLOAT_EQ(v[1], 2.f);  // back at its captured start
    Steps(3, 0.5f);
    EXPECT_EQ(Fired("end"), 2);
}

// The jump from 0.1 to the end skips over the callback at 1, which must still fire exactly once,
// between the two tweens.
TEST_F(SequenceTest, CompleteRunsEverythingOnce) {
    seq = Tweens::NewSequence().Append(Lin(0, 1)).AppendCallback(Mark("cb")).Append(Lin(1, 1));
    Step(0.1f);
    seq.Complete();
    EXPECT_EQ(v[0], 10.f);
    EXPECT_EQ(v[1], 10.f);
    EXPECT_EQ(Fired("cb"), 1);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, KillFromInsideAChildStopsTheSequence) {
    // The callback reads seq through the fixture when it runs, so it may be set up before seq is
    // assigned on the next line.
    Tween a = Lin(0, 0.5f).OnComplete([this] { seq.Kill(); });
    seq = Tweens::NewSequence().Append(a).AppendCallback(Mark("after")).Append(Lin(1, 0.5f));
    // This one step spans the whole 1 s timeline. The rest would run in the same update unless the
    // kill is noticed between children.
    Step(2);
    EXPECT_EQ(v[0], 10.f);
    EXPECT_EQ(v[1], 0.f);
    EXPECT_EQ(Fired("after"), 0);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(a.IsActive());
}

TEST_F(SequenceTest, ChildWhoseTargetIsDestroyedDropsOutQuietly) {
    GameObject* go = GameObject::Create("Box");
    int updates = 0;
    Tween moving = Tweens::LocalMoveX(go->GetTransform(), 10, 1).OnUpdate([&] { ++updates; });
    seq = Tweens::NewSequence().Append(moving).Join(Lin(1, 1));
    Step(0.25f);
    EXPECT_EQ(updates, 1);
    // The target goes away between updates, so the sequence must find that out before it writes to
    // the transform. OnUpdate may not be called again either, which keeps the count at 1.
    Object::DestroyImmediate(go);
    Steps(4, 0.25f);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(moving.IsActive());
    EXPECT_EQ(v[1], 10.f);  // the rest played on
}

TEST_F(SequenceTest, BadEditsAreRefused) {
    LogRecorder log;
    // The refusals below are checked against one sequence, whose length must stay at the 1 s of
    // this tween throughout.
    Tween loose = Lin(0, 1);
    seq = Tweens::NewSequence().Append(loose);
    Sequence other = Tweens::NewSequence().Append(loose);  // already in a sequence
    EXPECT_TRUE(log.Contains("already in a sequence"));
    EXPECT_FLOAT_EQ(other.FullDuration(), 0.f);

    seq.Append(seq);
    EXPECT_TRUE(log.Contains("cannot contain itself"));
    Tween dead = Lin(1, 1);
    dead.Kill();
    seq.Append(dead);
    EXPECT_TRUE(log.Contains("already killed"));
    Tween playing = Lin(2, 1);
    // Starts both seq and the loose tween, which from here on closes seq to edits and makes the
    // loose tween ineligible for nesting.
    Step(0.1f);
    seq.Append(playing);
    EXPECT_TRUE(log.Contains("already started"));
    seq.AppendInterval(5);
    EXPECT_FLOAT_EQ(seq.FullDuration(), 1.f);
    loose.Pause();  // controls of a nested tween are ignored
    EXPECT_TRUE(log.Contains("inside a sequence"));
    // At 0.5 s in total, v[0] shows that the ignored Pause did not stop the nested tween, and v[2]
    // that the refused tween plays on by itself.
    Step(0.4f);
    EXPECT_FLOAT_EQ(v[0], 5.f);
    EXPECT_FLOAT_EQ(v[2], 5.f);
}

// An endless child would give the sequence no finite length, so it is reported and counted as a
// single loop of 1 s.
TEST_F(SequenceTest, EndlessChildPlaysOnce) {
    LogRecorder log;
    seq = Tweens::NewSequence().Append(Lin(0, 1).SetLoops(-1));
    EXPECT_TRUE(log.Contains("endless"));
    EXPECT_FLOAT_EQ(seq.FullDuration(), 1.f);
}

}  // namespace
