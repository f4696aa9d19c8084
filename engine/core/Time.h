#pragma once
// Game time and real time of the current engine. Game time is real time multiplied by the time
// scale; time scale 0 freezes game-time waits, game-time tweens and physics but nothing on real time.

namespace engine {

struct TimeState {
    float deltaTime = 0;           // scaled, this frame
    float unscaledDeltaTime = 0;   // real, this frame (clamped to maximumDeltaTime)
    float timeScale = 1;
    double time = 0;               // game seconds since start
    double unscaledTime = 0;       // real seconds since start, as the frame loop saw them
    double realtimeSinceStartup = 0;
    long long frameCount = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool inFixedStep = false;
};

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale);  // negative values are clamped to 0
    static double GameTime();
    static double UnscaledTime();
    static double RealtimeSinceStartup();
    static long long FrameCount();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float MaximumDeltaTime();
};

}  // namespace engine
