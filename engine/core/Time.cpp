#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
TimeState& T() { return Engine::Current().GetTime(); }
}  // namespace

float Time::DeltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::UnscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::TimeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) { T().timeScale = scale > 0 ? scale : 0; }
double Time::GameTime() { return T().time; }
double Time::UnscaledTime() { return T().unscaledTime; }
double Time::RealtimeSinceStartup() { return T().realtimeSinceStartup; }
long long Time::FrameCount() { return T().frameCount; }
float Time::FixedDeltaTime() { return T().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) {
    if (s > 0) T().fixedDeltaTime = s;
}
float Time::MaximumDeltaTime() { return T().maximumDeltaTime; }

}  // namespace engine
