/*
 * Turns a source's settings and calls into operations on the current device's mixer. All its
 * sounds share one bus, numbered by instance ID, so volume, mute, pitch, pause and stop reach them
 * together, while m_Main remembers the voice Play started for calls that concern the main clip
 * alone. Play and PlayOneShot go through Ready, which checks the source and device; the other
 * calls look the mixer up and do nothing to it when no device is open.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
// Looked up on every call and not stored, because devices can open and close during a source's
// life.
AudioMixer* CurrentMixer() {
    AudioDevice* d = AudioDevice::Current();
    return d ? &d->Mixer() : nullptr;
}
}  // namespace

AudioSource::~AudioSource() {
    // Normally OnDisable has already stopped everything; a source that never woke has no voices.
    if (AudioMixer* m = CurrentMixer()) m->StopBus(Bus());
}

AudioBusParams AudioSource::Params() const { return {m_Volume, m_Mute, m_Pitch}; }

void AudioSource::PushParams() {
    if (AudioMixer* m = CurrentMixer()) m->SetBus(Bus(), Params());
}

// Checks the source before the device, so a disabled source neither uses up its one no-device
// warning nor attaches the clock.
AudioMixer* AudioSource::Ready(const char* what) {
    std::string name = GetGameObject() ? GetGameObject()->GetName() : std::string();
    if (!IsActiveAndEnabled()) {
        Log::Warning(Str("audio: ", what, " on \"", name, "\" ignored: the source is disabled or inactive"));
        return nullptr;
    }
    AudioDevice* d = AudioDevice::Current();
    if (!d) {
        // Once per source: a game without a device would otherwise log on every sound.
        if (!m_WarnedNoDevice) Log::Warning(Str("audio: no audio device is open; sounds of \"", name, "\" are dropped"));
        m_WarnedNoDevice = true;
        return nullptr;
    }
    // A null device runs on the frames of the engine this source lives in.
    if (Engine* e = Engine::TryCurrent()) d->AttachClock(*e);
    return &d->Mixer();
}

void AudioSource::SetClip(AudioClip* clip) {
    // Setting the same clip again leaves the playing voice alone.
    if (clip == m_Clip.Get()) return;
    m_Clip = clip;
    if (m_Main)
        if (AudioMixer* m = CurrentMixer()) m->Stop(m_Main);
    m_Main = 0;
}

void AudioSource::SetLoop(bool loop) {
    m_Loop = loop;
    if (AudioMixer* m = CurrentMixer(); m && m_Main) m->SetLoop(m_Main, loop);
}

void AudioSource::SetVolume(float volume) {
    m_Volume = volume >= 0 ? std::min(volume, 1.f) : 0.f;
    PushParams();
}

void AudioSource::SetMute(bool mute) {
    m_Mute = mute;
    PushParams();
}

void AudioSource::SetPitch(float pitch) {
    m_Pitch = pitch >= 0 ? std::min(pitch, AudioMixer::kMaxPitch) : 0.f;
    PushParams();
}

void AudioSource::Play() {
    AudioMixer* m = Ready("Play");
    if (!m) return;
    AudioClip* clip = m_Clip.Get();
    if (!clip) {
        Log::Warning(Str("audio: Play on \"", GetGameObject()->GetName(), "\" ignored: the source has no clip"));
        return;
    }
    // Start always adds a voice, so without this stop a second Play would layer the clip over
    // itself.
    if (m_Main) m->Stop(m_Main);
    // Unpausing the bus also resumes one-shots held by an earlier Pause.
    m->PauseBus(Bus(), false);
    m_Main = m->Start(Bus(), *clip, Params(), m_Loop);
    EventLog::Emit("sound", {{"clip", clip->GetName()}, {"loop", m_Loop}, {"source", GetGameObject()->GetName()}});
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    AudioMixer* m = Ready("PlayOneShot");
    if (!m) return;
    if (!clip) {
        Log::Warning(Str("audio: PlayOneShot on \"", GetGameObject()->GetName(), "\" ignored: no clip given"));
        return;
    }
    // The voice ID is dropped, so a one-shot can only be stopped through its bus; it also survives
    // a later Play or SetClip.
    m->Start(Bus(), *clip, Params(), false, volumeScale >= 0 ? volumeScale : 0.f);
    EventLog::Emit("sound", {{"clip", clip->GetName()}, {"scale", volumeScale}, {"source", GetGameObject()->GetName()}});
}

void AudioSource::Stop() {
    if (AudioMixer* m = CurrentMixer()) m->StopBus(Bus());
    m_Main = 0;
}

void AudioSource::Pause() {
    if (AudioMixer* m = CurrentMixer()) m->PauseBus(Bus(), true);
}

void AudioSource::UnPause() {
    if (AudioMixer* m = CurrentMixer()) m->PauseBus(Bus(), false);
}

bool AudioSource::IsPlaying() const {
    AudioMixer* m = CurrentMixer();
    return m && m->IsBusPlaying(Bus());
}

float AudioSource::Time() const {
    AudioMixer* m = CurrentMixer();
    // m_Main keeps its ID after the clip ends by itself; the mixer then finds no such voice and
    // the time is 0.
    return m && m_Main ? float(m->VoiceTime(m_Main)) : 0.f;
}

// Setting m_Started here lets later enables replay the clip, while an enable that comes before
// Start leaves the first play to Start.
void AudioSource::Start() {
    m_Started = true;
    if (m_PlayOnAwake && m_Clip) Play();
}

void AudioSource::OnEnable() {
    if (m_Started && m_PlayOnAwake && m_Clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
