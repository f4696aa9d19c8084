#pragma once
// Shared by the audio tests: constant-level clips (so mixed amplitudes are exact), a log recorder
// and a fixture with an engine on a manual clock and the null device at 48 kHz.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace audiotest {

// Every sample of every channel at `level` (a fraction of full scale).
inline std::unique_ptr<engine::AudioClip> LevelClip(double seconds, float level, int rate = 48000, int channels = 1) {
    size_t frames = size_t(seconds * rate + 0.5);
    std::vector<int16_t> s(frames * size_t(channels), int16_t(std::min(level * 32768.f, 32767.f)));
    return std::make_unique<engine::AudioClip>("level", channels, rate, std::move(s));
}

class LogRecorder {
public:
    LogRecorder() {
        engine::Log::SetEcho(false);
        m_Id = engine::Log::AddListener([this](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Warning || t == engine::LogType::Error) m_Lines.push_back(m);
        });
    }
    ~LogRecorder() {
        engine::Log::RemoveListener(m_Id);
        engine::Log::SetEcho(true);
    }
    bool Has(const std::string& part) const {
        for (auto& l : m_Lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    size_t Count() const { return m_Lines.size(); }

private:
    int m_Id;
    std::vector<std::string> m_Lines;
};

class AudioFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    AudioFixture() {
        engine::AudioListener::SetPause(false);
        engine::AudioListener::SetVolume(1);
    }
    ~AudioFixture() override {
        engine::AudioListener::SetPause(false);
        engine::AudioListener::SetVolume(1);
    }

    engine::AudioSource* NewSource(const std::string& name = "Sound") {
        return engine::GameObject::Create(name)->AddComponent<engine::AudioSource>();
    }
    // Left channel of the next output frame (both channels carry the same for mono clips).
    float Level() { return m_Device->Capture(1)[0]; }
    void Run(double seconds) { m_Engine.Advance(seconds, kFrame); }
    engine::AudioMixer& Mixer() { return m_Device->Mixer(); }

    engine::Engine m_Engine{std::make_unique<engine::ManualClock>()};
    std::unique_ptr<engine::AudioDevice> m_Device = engine::AudioDevice::Open(engine::AudioDeviceKind::Null);
};

}  // namespace audiotest
