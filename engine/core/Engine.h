#pragma once
// One running world: time, the random source, the scene, routines and tweens, and the frame loop
// that drives them. The frame order is written down once, in Engine::StepFrame.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace engine {

class Scene;
class RoutineScheduler;
class TweenManager;

// Points in the frame where subsystems outside the core (physics, input, rendering) plug in.
enum class FramePhase {
    FixedStep,   // once per fixed step, after the behaviours' FixedUpdate (physics steps here)
    Input,       // input devices and event-system dispatch
    Render,      // drawing
    EndOfFrame,  // after deferred destroys
};

class Engine {
public:
    explicit Engine(std::unique_ptr<Clock> clock = nullptr);  // becomes the current engine
    ~Engine();                                                  // the previous one becomes current again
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

    // One frame with the real time elapsed since the last frame, read from the clock.
    void RunFrame();
    // One frame with exactly `realDelta` seconds of real time (tests and the headless runner).
    void StepFrame(float realDelta);
    // Several frames of `frameTime` until `seconds` have passed.
    void Advance(double seconds, float frameTime = 1.0f / 60.0f);

    int AddPhaseHook(FramePhase phase, std::function<void()> hook);
    void RemovePhaseHook(int id);

    static constexpr int kMaxFixedStepsPerFrame = 8;

private:
    void RunHooks(FramePhase phase);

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
    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> m_Hooks;
    int m_NextHook = 1;
    Engine* m_Previous = nullptr;
};

}  // namespace engine
