#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {
Engine* g_Current = nullptr;
}

Engine::Engine(std::unique_ptr<Clock> clock)
    : m_Clock(clock ? std::move(clock) : std::make_unique<SystemClock>()),
      m_Routines(std::make_unique<RoutineScheduler>()),
      m_Tweens(std::make_unique<TweenManager>()) {
    m_Previous = g_Current;
    g_Current = this;
    m_StartReal = m_LastReal = m_Clock->Now();
    m_Scene = std::make_unique<Scene>();
}

Engine::~Engine() {
    // Objects go first so that their OnDestroy can still reach the scene, routines and tweens.
    m_Scene->DestroyAll();
    m_Scene.reset();
    m_Tweens.reset();
    m_Routines.reset();
    g_Current = m_Previous;
}

Engine& Engine::Current() {
    if (!g_Current) {
        Log::Error("engine: no engine is running");
        std::abort();
    }
    return *g_Current;
}

Engine* Engine::TryCurrent() { return g_Current; }

void Engine::RunFrame() {
    double now = m_Clock->Now();
    double delta = m_FirstFrame ? 0.0 : now - m_LastReal;
    m_FirstFrame = false;
    m_LastReal = now;
    StepFrame(float(std::max(0.0, delta)));
}

void Engine::Advance(double seconds, float frameTime) {
    if (frameTime <= 0) return;
    int frames = int(seconds / frameTime + 0.5);
    for (int i = 0; i < frames; ++i) StepFrame(frameTime);
}

// The frame, in order:
//   1. time: real delta (clamped), scaled delta, frame count
//   2. fixed steps of game time: Start of new behaviours, then per step the behaviours' FixedUpdate
//      and the FixedStep hooks (physics)
//   3. Input hooks: devices and the event system's dispatch
//   4. Start of new behaviours, then Update of every active behaviour
//   5. invokes, then routines
//   6. tweens: game-time ones by the scaled delta, real-time ones by the real delta
//   7. LateUpdate
//   8. Render hooks
//   9. end of frame: deferred destroys, then the EndOfFrame hooks
void Engine::StepFrame(float realDelta) {
    TimeState& t = m_Time;
    if (!(realDelta > 0)) realDelta = 0;  // also NaN
    t.frameCount++;
    t.unscaledDeltaTime = std::min(realDelta, t.maximumDeltaTime);
    t.unscaledTime += t.unscaledDeltaTime;
    t.realtimeSinceStartup = std::max(t.unscaledTime, m_Clock->Now() - m_StartReal);
    t.deltaTime = t.unscaledDeltaTime * t.timeScale;
    t.time += t.deltaTime;

    if (t.deltaTime > 0 && t.fixedDeltaTime > 0) {
        m_FixedAccumulator += t.deltaTime;
        int steps = 0;
        while (m_FixedAccumulator + 1e-7 >= t.fixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
            // Start comes before a behaviour's first FixedUpdate as well as its first Update.
            if (steps == 0) m_Scene->RunStarts();
            t.inFixedStep = true;
            m_Scene->RunFixedUpdates();
            RunHooks(FramePhase::FixedStep);
            t.inFixedStep = false;
            m_FixedAccumulator -= t.fixedDeltaTime;
            ++steps;
        }
        if (steps == kMaxFixedStepsPerFrame) m_FixedAccumulator = std::min(m_FixedAccumulator, double(t.fixedDeltaTime));
    }

    RunHooks(FramePhase::Input);

    m_Scene->RunStarts();
    m_Scene->RunUpdates();

    m_Scene->RunInvokes(t.deltaTime);
    m_Routines->RunFrame();

    m_Tweens->Update(t.deltaTime, t.unscaledDeltaTime);

    m_Scene->RunLateUpdates();

    RunHooks(FramePhase::Render);

    m_Scene->EndOfFrame();
    RunHooks(FramePhase::EndOfFrame);
}

int Engine::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
    int id = m_NextHook++;
    m_Hooks.push_back({id, phase, std::move(hook)});
    return id;
}

void Engine::RemovePhaseHook(int id) {
    std::erase_if(m_Hooks, [id](const Hook& h) { return h.id == id; });
}

void Engine::RunHooks(FramePhase phase) {
    // Copy: a hook may add or remove hooks.
    std::vector<std::function<void()>> run;
    for (auto& h : m_Hooks)
        if (h.phase == phase) run.push_back(h.fn);
    for (auto& fn : run) fn();
}

}  // namespace engine
