#pragma once
// Timed routines as C++20 coroutines. A function returning Routine can co_await:
//   NextFrame()            resumes in the next frame's routine phase
//   WaitSeconds(s)         s seconds of game time (frozen while the time scale is 0)
//   WaitRealSeconds(s)     s seconds of real time
//   WaitUntil(pred) / WaitWhile(pred)   checked at once, then once in each later frame
//   WaitOn(instruction)    an object answering KeepWaiting(), checked at once, then once in each later frame
//   handle                 another routine's RoutineHandle, until it ends
// A routine stopped from inside its own step runs on to its next wait and ends there. An exception
// out of a step or a predicate ends the routine with a Log exception line.
// Every timed wait ends in a later frame than the one it began in, never inside the same frame.
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class Behaviour;

// Something a routine can wait on (the asset loader's operations are such objects).
class YieldInstruction {
public:
    virtual ~YieldInstruction() = default;
    virtual bool KeepWaiting() = 0;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    explicit Routine(Handle h) : m_Handle(h) {}
    Routine(Routine&& o) noexcept : m_Handle(o.m_Handle) { o.m_Handle = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (m_Handle) m_Handle.destroy();
    }
    Handle Release() {
        Handle h = m_Handle;
        m_Handle = {};
        return h;
    }

private:
    Handle m_Handle;
};

enum class WaitKind { None, Frame, GameTime, RealTime, Condition };

struct RoutineState {
    Routine::Handle handle;
    Ref<Behaviour> owner;
    WaitKind wait = WaitKind::None;
    long long waitFrame = 0;  // the frame the wait began in
    double until = 0;
    std::function<bool()> keepWaiting;
    bool resuming = false;
    bool stopRequested = false;
    bool finished = false;
};

struct Routine::promise_type {
    RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
};

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : m_State(std::move(s)) {}
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    void Stop();
    const std::weak_ptr<RoutineState>& State() const { return m_State; }
    bool operator==(const RoutineHandle& o) const { return !m_State.owner_before(o.m_State) && !o.m_State.owner_before(m_State); }

    // co_await handle: wait until the other routine ends (goes on at once when it already has).
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const {}

private:
    std::weak_ptr<RoutineState> m_State;
};

struct TimedWait {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Checked at once (inside await_suspend, where the routine's state is known: a routine asked to
// stop must not run on past a wait that happens to be over already), then once per later frame.
struct ConditionWait {
    std::function<bool()> keepWaiting;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h);  // false: go on at once
    void await_resume() const noexcept {}
};

inline TimedWait NextFrame() { return {WaitKind::Frame, 0}; }
inline TimedWait WaitSeconds(double s) { return {WaitKind::GameTime, s}; }
inline TimedWait WaitRealSeconds(double s) { return {WaitKind::RealTime, s}; }
inline ConditionWait WaitUntil(std::function<bool()> done) {
    return {[d = std::move(done)] { return !d(); }};
}
inline ConditionWait WaitWhile(std::function<bool()> keep) { return {std::move(keep)}; }
inline ConditionWait WaitOn(std::shared_ptr<YieldInstruction> y) {
    return {[y = std::move(y)] { return y && y->KeepWaiting(); }};
}

// Runs every routine of one engine in the frame loop's routine phase.
class RoutineScheduler {
public:
    ~RoutineScheduler();
    RoutineHandle Start(Behaviour* owner, Routine routine);
    void Stop(const std::shared_ptr<RoutineState>& s);
    void RunFrame();  // resumes every routine whose wait has passed
    size_t Count() const;  // routines still running
    void StopAll();

private:
    void Resume(const std::shared_ptr<RoutineState>& s);
    bool WaitPassed(RoutineState& s) const;
    void Finish(const std::shared_ptr<RoutineState>& s);
    std::vector<std::shared_ptr<RoutineState>> m_Routines;
    bool m_Iterating = false;
};

}  // namespace engine
