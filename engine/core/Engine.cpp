#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace detail {

// The hooks of one engine, shared weakly with the handles so that a handle may outlive it. While a
// phase runs, removed entries are only marked; the list is compacted once no phase is running.
struct PhaseHookTable {
    struct Entry {
        int id = 0;
        FramePhase phase = FramePhase::Input;
        bool bound = false;                // has an owner
        std::shared_ptr<LifeToken> owner;  // the owner's life, when bound
        bool removed = false;
        std::function<void()> fn;
    };

    explicit PhaseHookTable(Engine* e) : engine(e) {}

    int Add(FramePhase phase, std::function<void()> fn, const Object* owner) {
        auto e = std::make_shared<Entry>();
        e->id = nextId++;
        e->phase = phase;
        e->bound = owner != nullptr;
        if (owner) e->owner = owner->Life();
        e->fn = std::move(fn);
        entries.push_back(std::move(e));
        return entries.back()->id;
    }

    void Remove(int id) {
        for (auto& e : entries)
            if (e->id == id) e->removed = dirty = true;
        Compact();
    }

    void Run(FramePhase phase) {
        struct Running {
            explicit Running(int& n) : count(n) { ++count; }
            ~Running() { --count; }
            int& count;
        };
        {
            Running r(running);
            // Only the hooks there when the phase began; entries stay put while it runs.
            const size_t n = entries.size();
            for (size_t i = 0; i < n; ++i) {
                std::shared_ptr<Entry> e = entries[i];  // a hook removing itself stays alive until it returns
                if (e->removed || e->phase != phase) continue;
                if (e->bound && !e->owner->object) {
                    e->removed = dirty = true;  // the owner is gone
                    continue;
                }
                e->fn();
            }
        }
        Compact();
    }

    void Compact() {
        if (running > 0 || !dirty) return;
        dirty = false;
        // The removed hooks die after the list is settled: what they own may remove hooks too.
        std::vector<std::shared_ptr<Entry>> kept, gone;
        for (auto& e : entries) (e->removed ? gone : kept).push_back(std::move(e));
        entries = std::move(kept);
    }

    Engine* engine;
    std::vector<std::shared_ptr<Entry>> entries;
    int nextId = 1;
    int running = 0;
    bool dirty = false;
};

}  // namespace detail

namespace {
Engine* g_Current = nullptr;
}

PhaseHook::PhaseHook(PhaseHook&& other) noexcept : m_Table(std::move(other.m_Table)), m_Id(other.m_Id) {
    other.m_Table.reset();
    other.m_Id = 0;
}

PhaseHook& PhaseHook::operator=(PhaseHook&& other) noexcept {
    if (this != &other) {
        Reset();
        m_Table = std::move(other.m_Table);
        m_Id = other.m_Id;
        other.m_Table.reset();
        other.m_Id = 0;
    }
    return *this;
}

void PhaseHook::Reset() {
    if (auto table = m_Table.lock()) table->Remove(m_Id);
    m_Table.reset();
    m_Id = 0;
}

bool PhaseHook::IsActive() const {
    auto table = m_Table.lock();
    if (!table) return false;
    for (auto& e : table->entries)
        if (e->id == m_Id) return !e->removed && (!e->bound || e->owner->object);
    return false;
}

Engine* PhaseHook::GetEngine() const {
    auto table = m_Table.lock();
    return table ? table->engine : nullptr;
}

Engine::Engine(std::unique_ptr<Clock> clock, EngineSettings settings)
    : m_Clock(clock ? std::move(clock) : std::make_unique<SystemClock>()),
      m_Routines(std::make_unique<RoutineScheduler>()),
      m_Tweens(std::make_unique<TweenManager>()),
      m_Hooks(std::make_shared<detail::PhaseHookTable>(this)),
      m_Settings(std::move(settings)) {
    m_Previous = g_Current;
    g_Current = this;
    m_StartReal = m_LastReal = m_Clock->Now();
    m_Scene = std::make_unique<Scene>();
}

Engine::~Engine() {
    // Objects go first so that their OnDestroy can still reach the scene, routines and tweens.
    m_Scene->DestroyAll();
    m_Scene.reset();
    // Hooks the engine keeps (and what they own, such as the physics world) go after the scene.
    m_Hooks.reset();
    ResetStates();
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
            m_Hooks->Run(FramePhase::FixedStep);
            t.inFixedStep = false;
            m_FixedAccumulator -= t.fixedDeltaTime;
            ++steps;
        }
        if (steps == kMaxFixedStepsPerFrame) m_FixedAccumulator = std::min(m_FixedAccumulator, double(t.fixedDeltaTime));
    }

    m_Hooks->Run(FramePhase::Input);

    m_Scene->RunStarts();
    m_Scene->RunUpdates();

    m_Scene->RunInvokes(t.deltaTime);
    m_Routines->RunFrame();

    m_Tweens->Update(t.deltaTime, t.unscaledDeltaTime);

    m_Scene->RunLateUpdates();

    m_Hooks->Run(FramePhase::Render);

    m_Scene->EndOfFrame();
    m_Hooks->Run(FramePhase::EndOfFrame);
}

void Engine::ResetStates() {
    // Last made, first freed; a state made while another is freed goes too.
    while (!m_States.empty()) {
        std::shared_ptr<void> last = std::move(m_States.back().value);
        m_States.pop_back();
        last.reset();
    }
}

PhaseHook Engine::AddPhaseHook(FramePhase phase, std::function<void()> hook, const Object* owner) {
    int id = m_Hooks->Add(phase, std::move(hook), owner);
    return PhaseHook(m_Hooks, id);
}

void Engine::AddEngineHook(FramePhase phase, std::function<void()> hook) { m_Hooks->Add(phase, std::move(hook), nullptr); }


}  // namespace engine
