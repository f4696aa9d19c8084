/*
 * Keeps the master volume and the pause flag as process-wide atomics, which the mixer loads once
 * per buffer, and counts enabled listeners so that OnEnable can warn about a second one.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
// Read by the audio thread on every buffer.
std::atomic<float> g_Volume{1.f};
std::atomic<bool> g_Paused{false};
int g_Enabled = 0;
}  // namespace

float AudioListener::GetVolume() { return g_Volume.load(std::memory_order_relaxed); }

void AudioListener::SetVolume(float volume) {
    // NaN fails the comparison and is stored as 0, so it cannot spread into the mix; 1.5 is stored
    // as 1.
    g_Volume.store(volume >= 0 ? std::min(volume, 1.f) : 0.f, std::memory_order_relaxed);
}

bool AudioListener::IsPaused() { return g_Paused.load(std::memory_order_relaxed); }
void AudioListener::SetPause(bool paused) { g_Paused.store(paused, std::memory_order_relaxed); }

int AudioListener::EnabledCount() { return g_Enabled; }

void AudioListener::OnEnable() {
    if (++g_Enabled > 1)
        Log::Warning(Str("audio: ", g_Enabled, " audio listeners are enabled (another on \"",
                         GetGameObject()->GetName(), "\"); one is enough"));
}

void AudioListener::OnDisable() { --g_Enabled; }

}  // namespace engine
