#pragma once
// Decoded sound: interleaved signed 16-bit samples. Clips are made by the asset loader from WAV
// data in the sounds bundle, or in code for tests.
//
// The samples sit behind a shared pointer so that a voice the mixer is playing keeps them alive:
// a clip may be destroyed while the audio thread still reads from it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

// 16-bit PCM RIFF/WAVE bytes of interleaved samples (what FromWav reads back).
std::vector<uint8_t> EncodeWav16(int channels, int frequency, std::span<const int16_t> samples);

class AudioClip : public Object {
public:
    AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples);

    int Channels() const { return m_Channels; }
    int Frequency() const { return m_Frequency; }
    const std::vector<int16_t>& Samples() const { return *m_Samples; }
    std::shared_ptr<const std::vector<int16_t>> SharedSamples() const { return m_Samples; }
    size_t FrameCount() const { return m_Channels > 0 ? m_Samples->size() / size_t(m_Channels) : 0; }
    float Length() const { return m_Frequency > 0 ? float(FrameCount()) / float(m_Frequency) : 0.f; }

    // Parses a RIFF/WAVE file (PCM 8/16-bit, mono or stereo). Null with a log line when malformed.
    static std::unique_ptr<AudioClip> FromWav(std::span<const uint8_t> bytes, std::string name);

private:
    int m_Channels;
    int m_Frequency;
    std::shared_ptr<const std::vector<int16_t>> m_Samples;
};

}  // namespace engine
