/*
 * Tests coroutines that run on a behaviour: when they resume, what they can wait for, and what
 * ends them. StartRoutine runs a coroutine up to its first unfinished wait before it returns;
 * later steps run in the routine phase of each frame, after Update. The small coroutines report
 * through pointers to locals of the test, so they must not outlive it while still running. Besides
 * counters, the tests check that the coroutine's frame is really freed, through a guard object
 * inside it or a parameter it holds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Recorder.h"
#include "engine/core/Time.h"
#include "engine/scene/Routine.h"

using namespace engine;

namespace {

// Sets a flag when the coroutine frame holding it is destroyed.
struct FrameGuard {
    bool* gone;
    explicit FrameGuard(bool* g) : gone(g) {}
    // A copy would set the flag when it died, while the coroutine still held the original.
    FrameGuard(const FrameGuard&) = delete;
    ~FrameGuard() { *gone = true; }
};

struct Runner : Behaviour {};

Routine Steps(int* step, bool* gone) {
    // Built when the body first runs and destroyed when the body ends, throws, or is destroyed at
    // a wait, so the flag covers each way out.
    FrameGuard guard(gone);
    *step = 1;
    co_await NextFrame();
    *step = 2;
    co_await NextFrame();
    *step = 3;
}

Routine Forever(int* ticks, bool* gone) {
    FrameGuard guard(gone);
    // Has no end of its own, so if the flag is set, something outside stopped the routine. The
    // first tick falls inside StartRoutine, which makes the count one more than the frames run.
    for (;;) {
        ++*ticks;
        co_await NextFrame();
    }
}

// Takes the wait as a value, so one coroutine serves frame, game time and real time waits alike.
Routine WaitThen(TimedWait wait, int* done) {
    co_await wait;
    ++*done;
}

class Routines : public enginetest::SceneTest {
protected:
    Runner* MakeRunner(const char* name = "runner") { return GameObject::Create(name)->AddComponent<Runner>(); }
    // Frames until *flag turns non-zero, up to a limit.
    int FramesUntil(const int* flag, float dt, int limit = 500) {
        int n = 0;
        // If the flag is never set this gives back the limit, so a hanging routine shows up as a
        // wrong count, not as an endless test.
        while (!*flag && n < limit) {
            Frame(dt);
            ++n;
        }
        return n;
    }
};

TEST_F(Routines, FirstStepRunsInsideStartAndNextFrameResumesInTheNext) {
    Runner* r = MakeRunner();
    int step = 0;
    bool gone = false;
    RoutineHandle h = r->StartRoutine(Steps(&step, &gone));
    EXPECT_EQ(step, 1);
    EXPECT_TRUE(h.IsRunning());
    EXPECT_EQ(r->RunningRoutineCount(), 1);
    Frame();
    EXPECT_EQ(step, 2);
    Frame();
    EXPECT_EQ(step, 3);
    // A handle turns false by itself once its routine has ended.
    EXPECT_FALSE(h);
    EXPECT_TRUE(gone);
    EXPECT_EQ(r->RunningRoutineCount(), 0);
    EXPECT_EQ(engine.GetRoutines().Count(), 0u);
}

TEST_F(Routines, StartedDuringUpdateWaitsForTheNextFrame) {
    auto* go = GameObject::Create("a");
    enginetest::Recorder* rec = Add(go, "a");
    int step = 0;
    bool gone = false;
    rec->on["Update"] = [&](enginetest::Recorder& self) {
        self.on.erase("Update");
        // Start happens in Update, ahead of the same frame's routine phase. Without a rule against
        // it, that phase would resume the new wait at once and the step would be 2 after a single
        // frame.
        self.StartRoutine(Steps(&step, &gone));
    };
    Frame();
    EXPECT_EQ(step, 1) << "the routine phase of the same frame does not resume a wait begun in that frame";
    Frame();
    EXPECT_EQ(step, 2);
}

TEST_F(Routines, GameTimeWaits) {
    struct Case {
        double seconds;
        float frame;
        int frames;
    };
    // Frames are the seconds divided by the frame length, rounded up, but at least one: 1.0 / 0.25
    // gives 4, 0.05 at 0.1 gives 1, and 0 gives 1 as well.
    const Case cases[] = {{0, 0.1f, 1}, {0.1, 0.1f, 1}, {0.5, 0.1f, 5}, {1.0, 0.25f, 4}, {1.0, 1.0f / 60, 60}, {0.05, 0.1f, 1}};
    for (auto& c : cases) {
        Runner* r = MakeRunner();
        int done = 0;
        r->StartRoutine(WaitThen(WaitSeconds(c.seconds), &done));
        EXPECT_EQ(done, 0) << "even WaitSeconds(0) does not end inside the frame it began in";
        EXPECT_EQ(FramesUntil(&done, c.frame), c.frames) << c.seconds << "s at " << c.frame;
        Object::Destroy(r->GetGameObject());
    }
}

TEST_F(Routines, GameTimeStandsStillUnderTimeScaleZeroRealTimeDoesNot) {
    Runner* r = MakeRunner();
    int game = 0, real = 0, frame = 0;
    r->StartRoutine(WaitThen(WaitSeconds(0.5), &game));
    r->StartRoutine(WaitThen(WaitRealSeconds(0.5), &real));
    r->StartRoutine(WaitThen(NextFrame(), &frame));
    // Set after the waits have begun, so it has to affect waits already under way. Five frames of
    // 0.1 s then complete the real wait of 0.5 s and leave the game time wait untouched.
    Time::SetTimeScale(0);
    Frames(5, 0.1f);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(frame, 1) << "frames go on at time scale 0";
    Frames(100, 0.1f);
    EXPECT_EQ(game, 0);
    Time::SetTimeScale(1);
    // None of the 105 frames at scale zero counted, so the full 0.5 s is left: five frames of 0.1
    // s.
    EXPECT_EQ(FramesUntil(&game, 0.1f), 5);
}

TEST_F(Routines, RealTimeWaitIgnoresTheTimeScale) {
    Runner* r = MakeRunner();
    int real = 0;
    Time::SetTimeScale(4);
    r->StartRoutine(WaitThen(WaitRealSeconds(1.0), &real));
    // Real time needs 1.0 / 0.1 = 10 frames. A wait on game time would be over after 3, as each
    // frame brings 0.4 s at scale 4.
    EXPECT_EQ(FramesUntil(&real, 0.1f), 10);
}

Routine UntilFlag(std::function<bool()> pred, int* done) {
    // The predicate is moved along into the wait, but what it captured by reference still belongs
    // to the test.
    co_await WaitUntil(std::move(pred));
    ++*done;
}

Routine WhileFlag(std::function<bool()> pred, int* done) {
    co_await WaitWhile(std::move(pred));
    ++*done;
}

TEST_F(Routines, ConditionsAreCheckedAtOnceThenOncePerFrame) {
    Runner* r = MakeRunner();
    int calls = 0, done = 0;
    bool open = false;
    r->StartRoutine(UntilFlag([&] { ++calls; return open; }, &done));
    EXPECT_EQ(calls, 1);
    Frames(3);
    // One check inside StartRoutine and one in each of three frames. The fifth, after the flag is
    // set, ends the wait.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(done, 0);
    open = true;
    Frame();
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(done, 1);
    Frames(2);
    EXPECT_EQ(calls, 5) << "not asked again once done";

    int whileCalls = 0, whileDone = 0;
    bool busy = true;
    r->StartRoutine(WhileFlag([&] { ++whileCalls; return busy; }, &whileDone));
    Frame();
    busy = false;
    Frame();
    EXPECT_EQ(whileDone, 1);
    // One check at the start, one in the frame that is still busy, and one in the frame that finds
    // it free.
    EXPECT_EQ(whileCalls, 3);
}

TEST_F(Routines, ConditionsAlreadyMetGoOnWithinTheSameStep) {
    Runner* r = MakeRunner();
    int done = 0;
    r->StartRoutine(UntilFlag([] { return true; }, &done));
    // A condition that holds already does not suspend the coroutine, so its remaining code has run
    // by the time StartRoutine returns.
    EXPECT_EQ(done, 1);
    r->StartRoutine(WhileFlag([] { return false; }, &done));
    EXPECT_EQ(done, 2);
    EXPECT_EQ(engine.GetRoutines().Count(), 0u) << "finished at once";
}

TEST_F(Routines, ConditionStartedInUpdateIsNotCheckedTwiceThatFrame) {
    auto* go = GameObject::Create("a");
    enginetest::Recorder* rec = Add(go, "a");
    int calls = 0, done = 0;
    rec->on["Update"] = [&](enginetest::Recorder& self) {
        self.on.erase("Update");
        // The action that starts the routine is gone after this Update, while the predicate is
        // called in later frames. That works because calls and done are locals of the test, not of
        // the action.
        self.StartRoutine(UntilFlag([&] { ++calls; return false; }, &done));
    };
    Frame();
    EXPECT_EQ(calls, 1);
    Frame();
    EXPECT_EQ(calls, 2);
}

struct Loading : YieldInstruction {
    int asked = 0;
    int readyAfter = 3;
    // Counts the question itself: with readyAfter at 3 the first two answers are to wait and the
    // third is to go on. The first is asked inside StartRoutine, so the wait ends in the second
    // frame.
    bool KeepWaiting() override { return ++asked < readyAfter; }
};

Routine WaitLoad(std::shared_ptr<YieldInstruction> y, int* done) {
    co_await WaitOn(std::move(y));
    ++*done;
}

TEST_F(Routines, WaitOnAYieldInstruction) {
    Runner* r = MakeRunner();
    auto load = std::make_shared<Loading>();
    int done = 0;
    r->StartRoutine(WaitLoad(load, &done));
    EXPECT_EQ(load->asked, 1);
    Frame();
    EXPECT_EQ(done, 0);
    Frame();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(load->asked, 3);
    r->StartRoutine(WaitLoad(nullptr, &done));  // nothing to wait on
    EXPECT_EQ(done, 2);
}

Routine Awaiting(RoutineHandle other, std::vector<std::string>* seq) {
    seq->push_back("wait");
    co_await other;
    seq->push_back("after");
}

Routine Worker(int frames, std::vector<std::string>* seq) {
    // Each pass waits one frame, so Worker(3) finishes in the third frame after its start.
    for (int i = 0; i < frames; ++i) co_await NextFrame();
    seq->push_back("worker done");
}

TEST_F(Routines, AwaitingAnotherRoutine) {
    Runner* r = MakeRunner();
    std::vector<std::string> seq;
    // Started before its waiter, and the order matters: the worker is resumed first, so the waiter
    // can go on in the very frame in which the worker ends.
    RoutineHandle worker = r->StartRoutine(Worker(3, &seq));
    RoutineHandle waiter = r->StartRoutine(Awaiting(worker, &seq));
    Frames(2);
    EXPECT_EQ(seq, (std::vector<std::string>{"wait"}));
    Frame();  // the worker ends in this frame's routine phase, before the waiter is looked at
    EXPECT_EQ(seq, (std::vector<std::string>{"wait", "worker done", "after"}));
    EXPECT_FALSE(waiter);

    // A finished, a stopped or an empty handle: go on at once.
    seq.clear();
    r->StartRoutine(Awaiting(worker, &seq));
    r->StartRoutine(Awaiting(RoutineHandle{}, &seq));
    EXPECT_EQ(seq, (std::vector<std::string>{"wait", "after", "wait", "after"}));

    seq.clear();
    RoutineHandle longer = r->StartRoutine(Worker(100, &seq));
    r->StartRoutine(Awaiting(longer, &seq));
    // The worker has no chance to write its own entry. The waiter is not resumed from inside Stop;
    // the frame below lets it notice.
    longer.Stop();
    Frame();
    EXPECT_EQ(seq, (std::vector<std::string>{"wait", "after"})) << "a stopped routine counts as ended";
}

TEST_F(Routines, StoppedEveryWayTheCoroutineFrameIsDestroyed) {
    struct Case {
        const char* how;
        std::function<void(Runner*, RoutineHandle&)> stop;
        // Zero means the coroutine must be gone as soon as the stop call returns. One means the
        // destroy is deferred, and the routine must still be alive until the end of the next
        // frame.
        int framesToTakeEffect;
    };
    const Case cases[] = {
        {"StopRoutine", [](Runner* r, RoutineHandle& h) { r->StopRoutine(h); }, 0},
        {"handle Stop", [](Runner*, RoutineHandle& h) { h.Stop(); }, 0},
        {"StopAllRoutines", [](Runner* r, RoutineHandle&) { r->StopAllRoutines(); }, 0},
        {"disabled", [](Runner* r, RoutineHandle&) { r->SetEnabled(false); }, 0},
        {"object deactivated", [](Runner* r, RoutineHandle&) { r->GetGameObject()->SetActive(false); }, 0},
        {"parent deactivated",
         [](Runner* r, RoutineHandle&) { r->GetTransform()->GetParent()->GetGameObject()->SetActive(false); }, 0},
        {"object destroyed", [](Runner* r, RoutineHandle&) { Object::Destroy(r->GetGameObject()); }, 1},
        {"behaviour destroyed", [](Runner* r, RoutineHandle&) { Object::Destroy(r); }, 1},
        {"parent destroyed immediately",
         [](Runner* r, RoutineHandle&) { Object::DestroyImmediate(r->GetTransform()->GetParent()->GetGameObject()); }, 0},
    };
    for (auto& c : cases) {
        auto* parent = GameObject::Create("parent");
        // One of the cases destroys the parent itself, so the clean-up at the end of the loop
        // needs a handle that can tell whether it still exists.
        Ref<GameObject> parentRef(parent);
        auto* r = GameObject::Create("r", parent->GetTransform())->AddComponent<Runner>();
        int ticks = 0;
        bool gone = false;
        RoutineHandle h = r->StartRoutine(Forever(&ticks, &gone));
        Frame();
        // One tick from StartRoutine and one from the frame. Without this the later check for no
        // further ticks would also pass for a routine that never ran.
        ASSERT_EQ(ticks, 2) << c.how;
        c.stop(r, h);
        if (c.framesToTakeEffect) {
            EXPECT_FALSE(gone) << c.how << ": a deferred destroy leaves the routine running this frame";
            Frames(c.framesToTakeEffect);
        }
        EXPECT_TRUE(gone) << c.how;
        EXPECT_FALSE(h.IsRunning()) << c.how;
        int at = ticks;
        Frames(3);
        EXPECT_EQ(ticks, at) << c.how;
        EXPECT_EQ(engine.GetRoutines().Count(), 0u) << c.how;
        if (parentRef) Object::Destroy(parentRef.Get());
        Frame();
    }
}

TEST_F(Routines, StopIsLimitedToItsOwner) {
    Runner* a = MakeRunner("a");
    Runner* b = MakeRunner("b");
    int ticks = 0;
    bool gone = false;
    RoutineHandle h = a->StartRoutine(Forever(&ticks, &gone));
    b->StopRoutine(h);  // not b's routine
    b->StopAllRoutines();
    // Neither of b's calls may reach a routine that a started, even when given its handle.
    EXPECT_TRUE(h);
    a->StopRoutine(RoutineHandle{});  // empty: nothing
    a->StopRoutine(h);
    EXPECT_TRUE(gone);
    h.Stop();  // stopping twice is harmless
}

// Stops itself in the middle of a step, and must not get past its next wait even when that
// wait is over already.
struct SelfStopper : Behaviour {
    std::function<void(SelfStopper&)> stopper;
    RoutineHandle handle;
    int reachedAfterStop = 0;
    int afterWait = 0;
    Routine Body(bool* gone) {
        FrameGuard guard(gone);
        // The handle member is assigned after StartRoutine returns, so the body has to pass one
        // wait before the stopper can use it.
        co_await NextFrame();
        stopper(*this);
        ++reachedAfterStop;  // the step runs on to its next wait
        // Would normally go on without suspending, as the condition is true. It is here to show
        // that a routine already stopped is held at a wait even then.
        co_await WaitUntil([] { return true; });
        ++afterWait;
        co_await NextFrame();
        ++afterWait;
    }
};

TEST_F(Routines, RoutineStoppingItselfOrItsBehaviourFromInside) {
    struct Case {
        const char* how;
        std::function<void(SelfStopper&)> stop;
    };
    const Case cases[] = {
        {"own handle", [](SelfStopper& s) { s.handle.Stop(); }},
        {"StopRoutine", [](SelfStopper& s) { s.StopRoutine(s.handle); }},
        {"StopAllRoutines", [](SelfStopper& s) { s.StopAllRoutines(); }},
        {"disable", [](SelfStopper& s) { s.SetEnabled(false); }},
        {"deactivate", [](SelfStopper& s) { s.GetGameObject()->SetActive(false); }},
    };
    for (auto& c : cases) {
        auto* s = GameObject::Create("s")->AddComponent<SelfStopper>();
        s->stopper = c.stop;
        bool gone = false;
        s->handle = s->StartRoutine(s->Body(&gone));
        Frame();
        // A stop from inside cannot destroy the coroutine while its code is running, so the step
        // continues to its next wait, and the coroutine is destroyed there. Code placed after such
        // a stop must expect to run.
        EXPECT_EQ(s->reachedAfterStop, 1) << c.how;
        EXPECT_EQ(s->afterWait, 0) << c.how;
        EXPECT_TRUE(gone) << c.how;
        EXPECT_FALSE(s->handle) << c.how;
        Frames(2);
        EXPECT_EQ(s->afterWait, 0) << c.how;
        Object::Destroy(s->GetGameObject());
        Frame();
    }
}

Routine Throws(int* before, bool* gone, int throwAtStep) {
    FrameGuard guard(gone);
    for (int step = 0;; ++step) {
        // The counter ends up equal to throwAtStep: with 2, the steps at start and in frame one
        // are counted, and frame two throws.
        if (step == throwAtStep) throw std::runtime_error("boom");
        ++*before;
        co_await NextFrame();
    }
}

Routine ThrowsUnknown() {
    co_await NextFrame();
    // Not derived from std::exception, so there is no message to log and the line says it is
    // unknown.
    throw 42;
}

Routine ThrowingWait(int* frames) {
    co_await WaitUntil([frames] {
        // Throws from the check of the wait, not from the body of the coroutine. The first call is
        // made at the start, so the third falls in the second frame.
        if (++*frames == 3) throw std::logic_error("bad predicate");
        return false;
    });
}

TEST_F(Routines, AnExceptionEndsOnlyItsRoutineWithALogLine) {
    Runner* r = MakeRunner();
    int ticks = 0;
    bool foreverGone = false;
    // Runs alongside the failing routines, to show that their exceptions do not disturb it or the
    // frame loop.
    r->StartRoutine(Forever(&ticks, &foreverGone));

    int before0 = 0, before2 = 0, waitFrames = 0;
    bool gone0 = false, gone2 = false;
    // The exception must not come out of StartRoutine: the caller gets an empty handle and the log
    // gets the line.
    RoutineHandle first = r->StartRoutine(Throws(&before0, &gone0, 0));
    EXPECT_FALSE(first) << "thrown in its first step, inside StartRoutine";
    EXPECT_TRUE(gone0);
    EXPECT_EQ(log.Take(LogType::Exception, "boom"), 1);

    RoutineHandle later = r->StartRoutine(Throws(&before2, &gone2, 2));
    r->StartRoutine(ThrowsUnknown());
    RoutineHandle waiting = r->StartRoutine(ThrowingWait(&waitFrames));
    Frames(4);
    EXPECT_EQ(before2, 2);
    EXPECT_TRUE(gone2);
    EXPECT_FALSE(later);
    EXPECT_FALSE(waiting);
    EXPECT_EQ(log.Take(LogType::Exception, "boom"), 1);
    EXPECT_EQ(log.Take(LogType::Exception, "unknown"), 1);
    EXPECT_EQ(log.Take(LogType::Exception, "bad predicate"), 1);
    // One tick at the start and one in each of the four frames, including those in which the
    // others threw.
    EXPECT_EQ(ticks, 5) << "the other routine went on";
    EXPECT_FALSE(foreverGone);
    Frame();
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(r->RunningRoutineCount(), 1);
}

// The parameter is kept in the coroutine's frame even if the body never runs. A FrameGuard would
// not do here, as it comes into being only when the body starts.
Routine Holding(std::shared_ptr<int> token) {
    ++*token;
    co_await NextFrame();
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefused) {
    Runner* r = MakeRunner("sleeper");
    r->GetGameObject()->SetActive(false);
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    // Moves the test's own reference away, so the coroutine is the last holder and the weak
    // pointer expires as soon as its frame is freed.
    RoutineHandle h = r->StartRoutine(Holding(std::move(token)));
    EXPECT_FALSE(h);
    EXPECT_TRUE(watch.expired()) << "the unused coroutine frame (holding the parameter) is freed";
    // The warning names the game object, which is why the runner was given a name of its own.
    EXPECT_EQ(log.Take(LogType::Warning, "sleeper"), 1);

    Runner* dying = MakeRunner("dying");
    Object::Destroy(dying->GetGameObject());
    Frame();
    EXPECT_EQ(log.Problems().size(), 0u);
}

Routine Nested(Runner* r, std::vector<std::string>* seq) {
    seq->push_back("outer 1");
    // Starts a routine while another is in the middle of a step. The inner one runs to its first
    // wait inside this call, then control comes back here, so "outer 2" is written before the
    // worker is done.
    RoutineHandle inner = r->StartRoutine(Worker(2, seq));
    seq->push_back("outer 2");
    co_await inner;
    seq->push_back("outer 3");
}

TEST_F(Routines, StartingARoutineFromARoutine) {
    Runner* r = MakeRunner();
    std::vector<std::string> seq;
    r->StartRoutine(Nested(r, &seq));
    // The worker needs two frames. The other two are slack, so the test fixes the order of the
    // entries but not the frame in which the outer routine goes on.
    Frames(4);
    EXPECT_EQ(seq, (std::vector<std::string>{"outer 1", "outer 2", "worker done", "outer 3"}));
}

struct WaitsOnItself : Behaviour {
    RoutineHandle self;
    int after = 0;
    Routine Body() {
        // Needed so that the handle has been assigned before it is awaited. Without this wait it
        // would still be empty, and awaiting an empty handle goes on at once.
        co_await NextFrame();
        co_await self;
        ++after;
    }
};

TEST_F(Routines, WaitingOnItsOwnHandleIsRefused) {
    auto* w = GameObject::Create("w")->AddComponent<WaitsOnItself>();
    w->self = w->StartRoutine(w->Body());
    Frames(3);
    // Waiting for its own end could never finish, so the routine is ended with an error instead.
    // The code after the wait is not reached, and the handle reads as ended.
    EXPECT_FALSE(w->self);
    EXPECT_EQ(w->after, 0);
    EXPECT_EQ(log.Take(LogType::Error, "own handle"), 1);
}

}  // namespace
