#pragma once
// Plays clips through the current audio device. A source has one main clip, started by Play(),
// and any number of one-shots on top; volume, mute and pitch of the source apply to all of them,
// including changes made while they play.
//
//   Play()         restarts the main clip from its start, replacing what Play() started before;
//                  one-shots already playing go on. Also ends a Pause().
//   Stop()         silences the main clip and every one-shot.
//   PlayOneShot()  plays a clip once at volume × volumeScale; one-shots overlap freely.
//   IsPlaying()    true while any sound of the source still plays (muted counts; a Pause() does
//                  not; the listener's global pause does, so held loops are not restarted).
//   Time()         position in seconds of the main clip, 0 when it is not playing.
//
// Disabling the source, deactivating its object or destroying it stops every sound. With
// playOnAwake the main clip starts at the source's first Start and again at each later enable, so
// a source can be configured right after AddComponent.
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"

namespace engine {

class Reflector;

class AudioClip;

class AudioSource : public Behaviour {
public:
    void Reflect(Reflector& r);
    ~AudioSource() override;

    AudioClip* GetClip() const { return m_Clip.Get(); }
    void SetClip(AudioClip* clip);  // another clip stops the main one; one-shots go on
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);  // also for the main clip playing now
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);  // clamped to 0..1
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);  // playback speed, clamped to 0..AudioMixer::kMaxPitch
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool on) { m_PlayOnAwake = on; }

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(AudioClip* clip, float volumeScale = 1);

    bool IsPlaying() const;
    float Time() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    AudioMixer* Ready(const char* what);  // the mixer to play on, or null with a warning
    AudioBusParams Params() const;
    void PushParams();
    int Bus() const { return GetInstanceID(); }  // unique per process, so one bus per source

    Ref<AudioClip> m_Clip;
    bool m_Loop = false;
    float m_Volume = 1;
    bool m_Mute = false;
    float m_Pitch = 1;
    bool m_PlayOnAwake = false;
    bool m_Started = false;
    bool m_WarnedNoDevice = false;
    AudioMixer::VoiceId m_Main = 0;
};

}  // namespace engine
