/*
 * Runs coroutines in steps, from one wait to the next. Start runs the first step at once; each
 * co_await then records in the shared RoutineState what to wait for, and RunFrame resumes the
 * routine in a later frame once WaitPassed agrees. The scheduler owns the states and, through
 * them, the coroutine frames, while handles and behaviours hold weak references. Finish is the one
 * place where a started frame is destroyed, and it must not happen while that frame is executing,
 * which the resuming and stopRequested flags ensure.
 */
#include "engine/scene/Routine.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Component.h"

namespace engine {

namespace {
// Waits end when their time has come up to this much: frame deltas are floats added up in doubles.
constexpr double kTimeSlack = 1e-5;
}  // namespace

// Rethrows to learn the type. After it returns the coroutine reaches its final suspend, so Resume
// sees it done and finishes it.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Exception(Str("routine ended by exception: ", e.what()));
    } catch (...) {
        Log::Exception("routine ended by an unknown exception");
    }
}

bool RoutineHandle::IsRunning() const {
    auto s = m_State.lock();
    return s && !s->finished;
}

void RoutineHandle::Stop() {
    if (auto s = m_State.lock(); s && Engine::TryCurrent()) Engine::Current().GetRoutines().Stop(s);
}

bool RoutineHandle::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    // False means go on at once. With a stop pending it suspends even if the other routine has
    // ended, so that Resume can finish this one.
    if (!s->stopRequested && !IsRunning()) return false;
    if (auto other = m_State.lock(); other && other.get() == s) {
        Log::Error("routine waits on its own handle: it would never go on; stopping it");
        s->stopRequested = true;
    }
    s->wait = WaitKind::Condition;
    s->waitFrame = Time::FrameCount();
    // Holds the other routine weakly; a state already swept away counts as ended.
    s->keepWaiting = [w = m_State] {
        auto o = w.lock();
        return o && !o->finished;
    };
    return true;
}

// The deadline counts from now: WaitSeconds(0.5) begun at game time 2.0 sets until to 2.5.
void TimedWait::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    s->wait = kind;
    s->waitFrame = Time::FrameCount();
    if (kind == WaitKind::GameTime) s->until = Time::GameTime() + seconds;
    if (kind == WaitKind::RealTime) s->until = Time::UnscaledTime() + seconds;
}

bool ConditionWait::await_suspend(Routine::Handle h) {
    RoutineState* s = h.promise().state;
    // A throwing predicate throws out of here into the routine, which then ends as by its own throw.
    if (!s->stopRequested && (!keepWaiting || !keepWaiting())) return false;
    s->wait = WaitKind::Condition;
    s->waitFrame = Time::FrameCount();
    s->keepWaiting = std::move(keepWaiting);
    return true;
}

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
    auto s = std::make_shared<RoutineState>();
    s->handle = routine.Release();
    if (!s->handle) return {};
    // Set before the first step, because every await_suspend here reaches the state through the
    // promise.
    s->handle.promise().state = s.get();
    s->owner = owner;
    // Listed with scheduler and owner before the first step, so a StopAllRoutines called within
    // that step finds it.
    m_Routines.push_back(s);
    if (owner) owner->m_Routines.push_back(s);
    RoutineHandle handle{std::weak_ptr<RoutineState>(s)};
    Resume(s);
    return handle;
}

// The old wait is cleared first, as the step itself records the next one. While resuming is set,
// Stop only leaves a request, which is honoured here once control is back.
void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& s) {
    s->wait = WaitKind::None;
    s->keepWaiting = nullptr;
    s->resuming = true;
    s->handle.resume();
    s->resuming = false;
    if (s->handle.done() || s->stopRequested) Finish(s);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& s) {
    if (s->finished) return;
    // Marked finished and detached before the frame is destroyed: destructors of its locals may
    // call Stop again, which then returns early.
    s->finished = true;
    s->keepWaiting = nullptr;
    auto h = s->handle;
    s->handle = {};
    if (h) h.destroy();
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->finished) return;
    if (s->resuming) {
        // Stopped from inside its own step: it ends at its next wait.
        s->stopRequested = true;
        return;
    }
    Finish(s);
}

bool RoutineScheduler::WaitPassed(RoutineState& s) const {
    long long frame = Time::FrameCount();
    // Every wait was checked (or begun) in the frame it started in; none ends within that frame.
    if (frame <= s.waitFrame) return false;
    switch (s.wait) {
        case WaitKind::None: return false;
        case WaitKind::Frame: return true;
        // With the slack, a deadline of 2.5 passes from about 2.49999 on, so rounding does not
        // cost an extra frame.
        case WaitKind::GameTime: return Time::GameTime() + kTimeSlack >= s.until;
        case WaitKind::RealTime: return Time::UnscaledTime() + kTimeSlack >= s.until;
        case WaitKind::Condition:
            try {
                return !s.keepWaiting || !s.keepWaiting();
            } catch (const std::exception& e) {
                Log::Exception(Str("routine ended by exception in its wait: ", e.what()));
            } catch (...) {
                Log::Exception("routine ended by an unknown exception in its wait");
            }
            // RunFrame reads this flag right after the check and calls Finish, so the body does
            // not run again.
            s.stopRequested = true;
            return true;  // resumed only to be finished
    }
    return false;
}

void RoutineScheduler::RunFrame() {
    m_Iterating = true;
    // Fixed before the loop: routines started during it have already run their first step and wait
    // for the next frame.
    size_t n = m_Routines.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy, not a reference, since a step that starts another routine may reallocate the
        // list.
        std::shared_ptr<RoutineState> s = m_Routines[i];
        if (s->finished || s->resuming) continue;
        // Also true for a routine started with a null owner, which therefore gets no step beyond
        // its first.
        if (!s->owner) {
            Finish(s);
            continue;
        }
        if (!WaitPassed(*s)) continue;
        if (s->stopRequested)
            Finish(s);
        else
            Resume(s);
    }
    m_Iterating = false;
    std::erase_if(m_Routines, [](const std::shared_ptr<RoutineState>& s) { return s->finished; });
}

size_t RoutineScheduler::Count() const {
    size_t n = 0;
    for (auto& s : m_Routines) n += !s->finished;
    return n;
}

void RoutineScheduler::StopAll() {
    // Works on a copy because destroying frames may change the list. During RunFrame the erase is
    // left to its closing sweep, as the loop there goes by index.
    auto all = m_Routines;
    for (auto& s : all) Stop(s);
    if (!m_Iterating) std::erase_if(m_Routines, [](const std::shared_ptr<RoutineState>& s) { return s->finished; });
}

}  // namespace engine
