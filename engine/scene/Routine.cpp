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

void RoutineHandle::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::Condition;
    s->waitFrame = Time::FrameCount();
    s->keepWaiting = [w = m_State] {
        auto o = w.lock();
        return o && !o->finished;
    };
}

void TimedWait::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    s->wait = kind;
    s->waitFrame = Time::FrameCount();
    if (kind == WaitKind::GameTime) s->until = Time::GameTime() + seconds;
    if (kind == WaitKind::RealTime) s->until = Time::UnscaledTime() + seconds;
}

void ConditionWait::await_suspend(Routine::Handle h) {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::Condition;
    s->waitFrame = Time::FrameCount();
    s->keepWaiting = std::move(keepWaiting);
}

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
    auto s = std::make_shared<RoutineState>();
    s->handle = routine.Release();
    if (!s->handle) return {};
    s->handle.promise().state = s.get();
    s->owner = owner;
    m_Routines.push_back(s);
    if (owner) owner->m_Routines.push_back(s);
    RoutineHandle handle{std::weak_ptr<RoutineState>(s)};
    Resume(s);
    return handle;
}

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

bool RoutineScheduler::WaitPassed(const RoutineState& s) const {
    long long frame = Time::FrameCount();
    switch (s.wait) {
        case WaitKind::None: return false;
        case WaitKind::Frame: return frame > s.waitFrame;
        case WaitKind::GameTime: return frame > s.waitFrame && Time::GameTime() + kTimeSlack >= s.until;
        case WaitKind::RealTime: return frame > s.waitFrame && Time::UnscaledTime() + kTimeSlack >= s.until;
        case WaitKind::Condition: return !s.keepWaiting || !s.keepWaiting();
    }
    return false;
}

void RoutineScheduler::RunFrame() {
    m_Iterating = true;
    size_t n = m_Routines.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<RoutineState> s = m_Routines[i];
        if (s->finished || s->resuming) continue;
        if (!s->owner) {
            Finish(s);
            continue;
        }
        if (WaitPassed(*s)) Resume(s);
    }
    m_Iterating = false;
    std::erase_if(m_Routines, [](const std::shared_ptr<RoutineState>& s) { return s->finished; });
}

void RoutineScheduler::StopAll() {
    auto all = m_Routines;
    for (auto& s : all) Stop(s);
    if (!m_Iterating) std::erase_if(m_Routines, [](const std::shared_ptr<RoutineState>& s) { return s->finished; });
}

}  // namespace engine
