#pragma once
// One running world: time, the random source, the scene, routines and tweens, the state of the
// services around them (input, screen, application, event log), and the frame loop that drives
// them. The frame order is written down once, in Engine::StepFrame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Network.h"
#include "engine/platform/SystemLanguage.h"

namespace engine {

class Engine;
class Object;
class Scene;
class RoutineScheduler;
class TweenManager;
struct LifeToken;
namespace detail {
struct PhaseHookTable;
// One address per type: the key of a service state (cheaper than comparing type names).
template <class T>
const void* StateKey() {
    static const char key = 0;
    return &key;
}
}  // namespace detail

// Points in the frame where subsystems outside the core (physics, input, rendering) plug in.
enum class FramePhase {
    FixedStep,   // once per fixed step, after the behaviours' FixedUpdate (physics steps here)
    Input,       // input devices and event-system dispatch
    Render,      // drawing
    EndOfFrame,  // after deferred destroys
};

// The registration of one frame hook. The hook runs while this handle lives and, when it was given
// an owner, while that object lives: it is dropped (never run again) once the owner is destroyed,
// even before the handle goes. Move-only; destroying or resetting the handle unregisters the hook,
// also from inside a running hook. A handle outliving its engine is harmless.
class [[nodiscard]] PhaseHook {
public:
    PhaseHook() = default;
    ~PhaseHook() { Reset(); }
    PhaseHook(PhaseHook&& other) noexcept;
    PhaseHook& operator=(PhaseHook&& other) noexcept;
    PhaseHook(const PhaseHook&) = delete;
    PhaseHook& operator=(const PhaseHook&) = delete;

    // Unregisters the hook now; the handle becomes empty.
    void Reset();
    // Registered, its engine alive and its owner (if it has one) alive.
    bool IsActive() const;
    // The engine it is registered with; null when empty or once that engine is gone.
    Engine* GetEngine() const;

private:
    friend class Engine;
    PhaseHook(std::weak_ptr<detail::PhaseHookTable> table, int id) : m_Table(std::move(table)), m_Id(id) {}

    std::weak_ptr<detail::PhaseHookTable> m_Table;
    int m_Id = 0;
};

// What the program decides about its surroundings instead of the platform. Empty or unset: what
// the platform says (see Application for where each comes from).
struct EngineSettings {
    std::string persistentDataPath;                   // where saves go
    std::string streamingAssetsPath;                  // read-only shipped content
    std::optional<SystemLanguage> systemLanguage;     // the language the system reports
    std::optional<NetworkReachability> reachability;  // the network state
    std::string platformName;                         // "Android", "iOS", ... as the game sees it
};

class Engine {
public:
    // Becomes the current engine.
    explicit Engine(std::unique_ptr<Clock> clock = nullptr, EngineSettings settings = {});
    ~Engine();  // the previous one becomes current again
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    Scene& GetScene() { return *m_Scene; }
    TimeState& GetTime() { return m_Time; }
    RandomSource& GetRandom() { return m_Random; }
    RoutineScheduler& GetRoutines() { return *m_Routines; }
    TweenManager& GetTweens() { return *m_Tweens; }
    Clock& GetClock() { return *m_Clock; }
    // May be changed while running; the services read them on every call.
    EngineSettings& Settings() { return m_Settings; }

    // The state of one service (input, screen, application, event log, a game store) in this
    // engine: made on first use, freed with the engine after its scene, so a new engine starts
    // from defaults. The static facades (Input::GetTouch, Screen::Width, ...) reach it through
    // CurrentState<T>().
    template <class T>
    T& GetState();
    // Drops this engine's state of kind T; the next GetState makes it anew, from its defaults.
    template <class T>
    void ResetState();
    // Drops every service state, last made first: the services start over as in a new engine
    // (for a harness that starts over on one engine; the scene should be empty by then).
    void ResetStates();

    // One frame with the real time elapsed since the last frame, read from the clock.
    void RunFrame();
    // One frame with exactly `realDelta` seconds of real time (tests and the headless runner).
    void StepFrame(float realDelta);
    // Several frames of `frameTime` until `seconds` have passed.
    void Advance(double seconds, float frameTime = 1.0f / 60.0f);

    // Runs `hook` at `phase` of every frame while the returned handle lives (and while `owner`
    // lives, when one is given). Hooks run in the order they were added; one added during its
    // phase first runs in the next frame's, one removed during its phase does not run after that.
    PhaseHook AddPhaseHook(FramePhase phase, std::function<void()> hook, const Object* owner = nullptr);
    // For a subsystem that lives exactly as long as this engine (the physics world): no handle,
    // the hook goes with the engine, after its scene.
    void AddEngineHook(FramePhase phase, std::function<void()> hook);

    static constexpr int kMaxFixedStepsPerFrame = 8;

private:
    std::unique_ptr<Clock> m_Clock;
    double m_StartReal = 0;
    double m_LastReal = 0;
    bool m_FirstFrame = true;
    TimeState m_Time;
    RandomSource m_Random;
    double m_FixedAccumulator = 0;
    std::unique_ptr<RoutineScheduler> m_Routines;
    std::unique_ptr<TweenManager> m_Tweens;
    std::unique_ptr<Scene> m_Scene;
    std::shared_ptr<detail::PhaseHookTable> m_Hooks;
    EngineSettings m_Settings;
    struct StateSlot {
        const void* key;
        std::shared_ptr<void> value;
    };
    std::vector<StateSlot> m_States;
    Engine* m_Previous = nullptr;
};

template <class T>
T& Engine::GetState() {
    const void* key = detail::StateKey<T>();
    for (auto& s : m_States)
        if (s.key == key) return *static_cast<T*>(s.value.get());
    auto value = std::make_shared<T>();
    T& state = *value;
    m_States.push_back({key, std::move(value)});
    return state;
}

template <class T>
void Engine::ResetState() {
    const void* key = detail::StateKey<T>();
    for (size_t i = 0; i < m_States.size(); ++i)
        if (m_States[i].key == key) {
            std::shared_ptr<void> gone = std::move(m_States[i].value);
            m_States.erase(m_States.begin() + std::ptrdiff_t(i));
            return;  // `gone` is freed here, after the list is settled
        }
}

// The current engine's state of kind T. With no engine running, one process-wide instance that no
// engine sees, so code outside any engine still reads defaults.
template <class T>
T& CurrentState() {
    if (Engine* e = Engine::TryCurrent()) return e->GetState<T>();
    static T* outside = new T();  // never freed: may be read during static destruction
    return *outside;
}

}  // namespace engine
