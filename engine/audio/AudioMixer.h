#pragma once
// The software mixer behind every audio device: a list of voices (one playing clip each) grouped
// in buses (one per audio source), mixed into interleaved stereo float frames at the device rate.
//
// Every call is thread-safe: the real device renders on SDL's audio thread while the game starts
// and stops voices on the main thread. Nothing here knows about engines or frames; the device
// decides what drives time (samples consumed, or the engine's frame clock on the null device).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace engine {

class AudioClip;

// What an audio source applies to all of its voices; changes reach voices already playing.
struct AudioBusParams {
    float volume = 1;   // 0..1
    bool mute = false;  // silent, but time still runs
    float pitch = 1;    // playback speed, 0..kMaxPitch
};

class AudioMixer {
public:
    static constexpr float kMaxPitch = 3;
    using VoiceId = uint64_t;  // 0 is never a voice; ids are unique across mixers

    explicit AudioMixer(int sampleRate);

    int SampleRate() const { return m_Rate; }

    // Starts `clip` from its beginning on `bus`. `scale` multiplies the bus volume (one-shots).
    // Returns 0 (with a warning) when the clip cannot be played.
    VoiceId Start(int bus, const AudioClip& clip, const AudioBusParams& params, bool loop, float scale = 1);
    void SetBus(int bus, const AudioBusParams& params);
    void SetLoop(VoiceId voice, bool loop);
    void Stop(VoiceId voice);
    void StopBus(int bus);                  // every voice of the bus
    void PauseBus(int bus, bool paused);    // every voice the bus has now

    bool IsPlaying(VoiceId voice) const;    // started, not finished, stopped or paused
    bool IsBusPlaying(int bus) const;       // any voice of the bus is playing
    bool HasVoice(VoiceId voice) const;     // playing or paused
    double VoiceTime(VoiceId voice) const;  // seconds into the clip; 0 when the voice is gone
    size_t VoiceCount() const;

    // Mixes the next `frames` stereo frames into `out` (2 * frames floats, overwritten, clamped to
    // [-1, 1]) and moves every voice on by as much. While the listener is paused: silence, no movement.
    void Render(float* out, size_t frames);
    // Moves every voice on by `frames` output frames without producing sound.
    void Advance(size_t frames);

private:
    struct Voice {
        VoiceId id;
        int bus;
        std::shared_ptr<const std::vector<int16_t>> pcm;
        int channels;
        size_t frames;
        int rate;     // the clip's
        double step;  // clip frames per output frame at pitch 1
        double pos = 0;
        float scale;
        bool loop;
        bool paused = false;
        bool done = false;
    };
    const AudioBusParams& BusOf(const Voice& v) const;
    static void Move(Voice& v, double by);
    void Prune();  // drops finished voices and buses nobody uses

    int m_Rate;
    mutable std::mutex m_Mutex;
    std::vector<Voice> m_Voices;
    std::unordered_map<int, AudioBusParams> m_Buses;
};

}  // namespace engine
