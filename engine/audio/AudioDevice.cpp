#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

struct AudioDevice::Core {
    std::unique_ptr<AudioMixer> mixer;
    // Frame clock of the null device.
    double carry = 0;  // output frames owed but not yet whole
    PhaseHook clock;   // ticks with the engine's frames; last, so it goes before the mixer

    void Tick(float seconds) {
        carry += double(seconds) * double(mixer->SampleRate());
        double whole = std::floor(carry);
        carry -= whole;
        mixer->Advance(size_t(whole));
    }
};

namespace {
std::vector<AudioDevice*> g_Open;  // in opening order; the last is current

void SDLCALL RenderCallback(void* user, Uint8* stream, int len) {
    auto* core = static_cast<AudioDevice::Core*>(user);
    core->mixer->Render(reinterpret_cast<float*>(stream), size_t(len) / (2 * sizeof(float)));
}

int SaneRate(int rate) {
    if (rate >= 8000 && rate <= 192000) return rate;
    Log::Warning(Str("audio: sample rate ", rate, " Hz is out of range; using 48000"));
    return 48000;
}
}  // namespace

AudioDevice::AudioDevice() : m_Core(std::make_shared<Core>()) {}

std::unique_ptr<AudioDevice> AudioDevice::Open(AudioDeviceKind kind, AudioDeviceOptions options) {
    std::unique_ptr<AudioDevice> d(new AudioDevice());
    int rate = SaneRate(options.sampleRate);
    if (kind == AudioDeviceKind::Auto) d->TryOutput(rate, options.bufferFrames, true);
    if (!d->m_Core->mixer) d->m_Core->mixer = std::make_unique<AudioMixer>(rate);
    g_Open.push_back(d.get());
    if (d->IsNull())
        if (Engine* e = Engine::TryCurrent()) d->AttachClock(*e);
    return d;
}

bool AudioDevice::OpenOutput(int bufferFrames) {
    if (!IsNull()) return true;
    if (!TryOutput(m_Core->mixer->SampleRate(), bufferFrames, false)) return false;
    // The device's callback plays from here on; the frame clock stops driving the same mixer.
    m_Core->clock.Reset();
    return true;
}

bool AudioDevice::TryOutput(int rate, int bufferFrames, bool rateMayChange) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(Str("audio: no sound output (", SDL_GetError(), "); using the null device"));
        return false;
    }
    if (const char* drv = SDL_GetCurrentAudioDriver(); drv && std::strcmp(drv, "dummy") == 0) {
        // The dummy driver drains buffers on the wall clock and plays nothing: the frame-clocked
        // null device behaves the same and stays deterministic.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        Log::Info("audio: SDL's dummy audio driver is selected; using the null device");
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(std::clamp(bufferFrames, 64, 8192));
    want.callback = RenderCallback;
    want.userdata = m_Core.get();
    // A mixer that already plays keeps its rate: SDL converts to the device's.
    SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, rateMayChange ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0);
    if (id == 0) {
        Log::Info(Str("audio: cannot open a sound device (", SDL_GetError(), "); using the null device"));
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The device opens paused, so the mixer can still be made for the rate SDL chose.
    if (!m_Core->mixer) m_Core->mixer = std::make_unique<AudioMixer>(have.freq);
    m_SdlId = id;
    m_Driver = SDL_GetCurrentAudioDriver();
    SDL_PauseAudioDevice(id, 0);
    Log::Info(Str("audio: ", m_Driver, " output at ", have.freq, " Hz"));
    return true;
}

AudioDevice::~AudioDevice() {
    std::erase(g_Open, this);
    if (m_SdlId != 0) {
        // Returns once the callback has finished; after that nothing reads the mixer.
        SDL_CloseAudioDevice(m_SdlId);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

AudioDevice* AudioDevice::Current() { return g_Open.empty() ? nullptr : g_Open.back(); }

int AudioDevice::SampleRate() const { return m_Core->mixer->SampleRate(); }

AudioMixer& AudioDevice::Mixer() { return *m_Core->mixer; }

void AudioDevice::AttachClock(Engine& engine) {
    if (!IsNull()) return;
    Core& c = *m_Core;
    if (c.clock.GetEngine() == &engine) return;
    c.carry = 0;
    // The hook lives in the core and the engine outlives every run of it.
    Core* core = &c;
    Engine* e = &engine;
    c.clock = engine.AddPhaseHook(FramePhase::Input, [core, e] { core->Tick(e->GetTime().unscaledDeltaTime); });
}

std::vector<float> AudioDevice::Capture(size_t frames) {
    std::vector<float> out(2 * frames);
    m_Core->mixer->Render(out.data(), frames);
    return out;
}

}  // namespace engine
