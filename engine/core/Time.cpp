/*
 * Reads and sets the clock values in the current engine's TimeState and stores nothing itself. The
 * engine is looked up on each call, so results follow whichever one is current. The two setters
 * treat bad input differently: a bad scale becomes 0, while a bad step leaves the old one in
 * place.
 */
#include "engine/core/Time.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
TimeState& T() { return Engine::Current().GetTime(); }
}  // namespace

// Inside a fixed step callers get the step length, so the same code can integrate in either kind
// of update.
float Time::DeltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::UnscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::TimeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) {
    // NaN needs the isfinite test, since it would pass a plain scale < 0 check.
    if (!std::isfinite(scale) || scale < 0) {
        Log::Warning(Str("Time::SetTimeScale: ", scale, " is not a time scale; using 0"));
        scale = 0;
    }
    T().timeScale = scale;
}
double Time::GameTime() { return T().time; }
double Time::UnscaledTime() { return T().unscaledTime; }
double Time::RealtimeSinceStartup() { return T().realtimeSinceStartup; }
long long Time::FrameCount() { return T().frameCount; }
float Time::FixedDeltaTime() { return T().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) {
    if (!(s > 0) || !std::isfinite(s)) {
        Log::Warning(Str("Time::SetFixedDeltaTime: ", s, " is not a step; keeping ", T().fixedDeltaTime));
        return;
    }
    T().fixedDeltaTime = s;
}
float Time::MaximumDeltaTime() { return T().maximumDeltaTime; }

}  // namespace engine
