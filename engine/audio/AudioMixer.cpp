/*
 * Mixes voices into stereo float output and keeps their playback positions. Start copies a clip's
 * format and shares its samples into a Voice; Render or Advance then steps each unpaused voice
 * through Move, which wraps a loop or marks a one-off done. Finished or stopped voices are only
 * flagged at first, and Prune removes them together with buses left empty. One mutex guards the
 * voice and bus lists, so the private helpers that touch them rely on the caller holding it.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
std::atomic<AudioMixer::VoiceId> g_NextVoice{1};

float Clamp01(float v) { return v >= 0 ? std::min(v, 1.f) : 0.f; }  // NaN goes to 0

AudioBusParams Sanitised(AudioBusParams p) {
    p.volume = Clamp01(p.volume);
    // As with volume, a negative or NaN pitch becomes 0, which holds the voice in place; positions
    // therefore never run backwards.
    p.pitch = p.pitch >= 0 ? std::min(p.pitch, AudioMixer::kMaxPitch) : 0.f;
    return p;
}
}  // namespace

AudioMixer::AudioMixer(int sampleRate) : m_Rate(sampleRate > 0 ? sampleRate : 48000) {}

AudioMixer::VoiceId AudioMixer::Start(int bus, const AudioClip& clip, const AudioBusParams& params, bool loop,
                                      float scale) {
    // Later code depends on these checks: Render reads one or two channels, VoiceTime divides by
    // the rate, and Move takes a remainder by the frame count.
    if (clip.Channels() < 1 || clip.Channels() > 2 || clip.Frequency() <= 0 || clip.FrameCount() == 0) {
        Log::Warning(Str("audio: clip \"", clip.GetName(), "\" has no playable samples"));
        return 0;
    }
    Voice v;
    // The counter is shared by all mixers, each with its own mutex, so it is atomic and can be
    // used before locking.
    v.id = g_NextVoice++;
    v.bus = bus;
    v.pcm = clip.SharedSamples();
    v.channels = clip.Channels();
    v.frames = clip.FrameCount();
    v.rate = clip.Frequency();
    // A 22050 Hz clip on a 44100 Hz mixer gets step 0.5, so each clip frame spans two output
    // frames at pitch 1.
    v.step = double(clip.Frequency()) / double(m_Rate);
    v.scale = scale >= 0 ? scale : 0.f;
    v.loop = loop;
    std::lock_guard lock(m_Mutex);
    // Replaces the parameters of the whole bus, so voices already playing on it take them too.
    m_Buses[bus] = Sanitised(params);
    m_Voices.push_back(std::move(v));
    return m_Voices.back().id;
}

void AudioMixer::SetBus(int bus, const AudioBusParams& params) {
    std::lock_guard lock(m_Mutex);
    // Buses exist only while they have voices; parameters for an idle bus come with its next Start.
    if (auto it = m_Buses.find(bus); it != m_Buses.end()) it->second = Sanitised(params);
}

void AudioMixer::SetLoop(VoiceId voice, bool loop) {
    std::lock_guard lock(m_Mutex);
    for (auto& v : m_Voices)
        if (v.id == voice) v.loop = loop;
}

void AudioMixer::Stop(VoiceId voice) {
    std::lock_guard lock(m_Mutex);
    for (auto& v : m_Voices)
        if (v.id == voice) v.done = true;
    Prune();
}

void AudioMixer::StopBus(int bus) {
    std::lock_guard lock(m_Mutex);
    for (auto& v : m_Voices)
        if (v.bus == bus) v.done = true;
    Prune();
}

void AudioMixer::PauseBus(int bus, bool paused) {
    std::lock_guard lock(m_Mutex);
    for (auto& v : m_Voices)
        if (v.bus == bus) v.paused = paused;
}

bool AudioMixer::IsPlaying(VoiceId voice) const {
    std::lock_guard lock(m_Mutex);
    for (auto& v : m_Voices)
        if (v.id == voice) return !v.done && !v.paused;
    return false;
}

bool AudioMixer::IsBusPlaying(int bus) const {
    std::lock_guard lock(m_Mutex);
    return std::any_of(m_Voices.begin(), m_Voices.end(),
                       [bus](const Voice& v) { return v.bus == bus && !v.done && !v.paused; });
}

bool AudioMixer::HasVoice(VoiceId voice) const {
    std::lock_guard lock(m_Mutex);
    return std::any_of(m_Voices.begin(), m_Voices.end(), [voice](const Voice& v) { return v.id == voice && !v.done; });
}

double AudioMixer::VoiceTime(VoiceId voice) const {
    std::lock_guard lock(m_Mutex);
    for (auto& v : m_Voices)
        if (v.id == voice && !v.done) return v.pos / double(v.rate);
    return 0;
}

size_t AudioMixer::VoiceCount() const {
    std::lock_guard lock(m_Mutex);
    size_t n = 0;
    for (auto& v : m_Voices) n += v.done ? 0 : 1;
    return n;
}

// The reference may point into m_Buses, so it is good only while the lock is held and the bus is
// not erased.
const AudioBusParams& AudioMixer::BusOf(const Voice& v) const {
    static const AudioBusParams kDefault;
    auto it = m_Buses.find(v.bus);
    return it != m_Buses.end() ? it->second : kDefault;
}

// With 100 frames, moving from 98 by 5 reaches 103: a loop continues at 3, a one-off is done. The
// remainder also covers several wraps in one move, so 250 becomes 50.
void AudioMixer::Move(Voice& v, double by) {
    v.pos += by;
    double len = double(v.frames);
    if (v.pos < len) return;
    if (v.loop)
        v.pos = std::fmod(v.pos, len);
    else
        v.done = true;
}

void AudioMixer::Prune() {
    // Voices go first, because the bus pass keeps a bus as long as any voice in the list still
    // names it.
    std::erase_if(m_Voices, [](const Voice& v) { return v.done; });
    std::erase_if(m_Buses, [this](const auto& bus) {
        return std::none_of(m_Voices.begin(), m_Voices.end(), [&](const Voice& v) { return v.bus == bus.first; });
    });
}

void AudioMixer::Render(float* out, size_t frames) {
    std::fill(out, out + 2 * frames, 0.f);
    if (AudioListener::IsPaused()) return;
    float master = AudioListener::GetVolume();
    std::lock_guard lock(m_Mutex);
    for (auto& v : m_Voices) {
        if (v.done || v.paused) continue;
        const AudioBusParams& bus = BusOf(v);
        // Dividing by 32768 brings 16-bit samples into -1..1.
        float gain = bus.mute ? 0.f : master * bus.volume * v.scale / 32768.f;
        double step = v.step * double(bus.pitch);
        // A silent voice skips the sampling but still moves by the whole buffer, so unmuting picks
        // it up where it would have been.
        if (gain == 0) {
            Move(v, step * double(frames));
            continue;
        }
        const int16_t* s = v.pcm->data();
        const int ch = v.channels;
        // Checking done on each frame keeps the position inside the clip, so the reads below stay
        // in bounds.
        for (size_t i = 0; i < frames && !v.done; ++i) {
            // Linear interpolation between neighbouring clip frames; past the last frame a loop
            // reads its first frame, a one-off holds its last.
            size_t i0 = size_t(v.pos);
            size_t i1 = i0 + 1 < v.frames ? i0 + 1 : (v.loop ? 0 : i0);
            // At position 2.25 this is 0.25: a quarter of the way from frame 2 to frame 3.
            float t = float(v.pos - double(i0));
            float l0 = s[i0 * ch], l1 = s[i1 * ch];
            // For mono, ch - 1 is 0 and the right side repeats the left; for stereo it picks the
            // second sample.
            float r0 = s[i0 * ch + ch - 1], r1 = s[i1 * ch + ch - 1];
            out[2 * i] += (l0 + (l1 - l0) * t) * gain;
            out[2 * i + 1] += (r0 + (r1 - r0) * t) * gain;
            Move(v, step);
        }
    }
    // Pruning waits until the loop is over, since erasing would invalidate its iteration.
    Prune();
    // Voices add up, so the sum can leave the range even when each one fits.
    for (size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

void AudioMixer::Advance(size_t frames) {
    if (frames == 0 || AudioListener::IsPaused()) return;
    std::lock_guard lock(m_Mutex);
    for (auto& v : m_Voices)
        if (!v.done && !v.paused) Move(v, v.step * double(BusOf(v).pitch) * double(frames));
    Prune();
}

}  // namespace engine
