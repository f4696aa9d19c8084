#pragma once
// The game's only player of sound: music, one-shot effects, one looping effect, saved volumes.
#include <map>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/sound/SoundName.h"

namespace engine {
class AudioClip;
class AudioListener;
class AudioSource;
class Reflector;
}  // namespace engine

namespace quelt {

class SoundManager : public engine::Behaviour {
public:
    static SoundManager* Instance();

    void Init();
    void SetVolumeBGM(float value);
    void SetVolumeEffect(float value);
    void PlayBGM(SoundName soundName);
    void PlayEffect(SoundName soundName, float volumeScale = 1);
    void PlayEffectDelay(SoundName soundName, float delay);
    void PlayEffectLoop(SoundName soundName);
    void StopEffectLoop();
    // Loops belong to the level in play: a restart opens the new level before the old one closes,
    // and the old one's close must not stop the loop the new one has just started.
    int OpenLevelOwner() { return ++m_LevelOwner; }
    void StopEffectLoopOf(int owner);
    void StopEffect();
    void StopBGM();
    void Mute(bool IsMute);

    engine::Ref<engine::AudioListener> m_AudioListener;
    engine::Ref<engine::AudioSource> m_ASBGM;
    engine::Ref<engine::AudioSource> m_ASEffect;
    engine::Ref<engine::AudioSource> m_ASEffectLoop;

    void Reflect(engine::Reflector&) {}

private:
    engine::AudioClip* GetClip(SoundName name);
    std::map<SoundName, engine::Ref<engine::AudioClip>> m_ACDic;
    int m_LevelOwner = 0;      // the newest level opened
    int m_LoopOwner = 0;       // the level in play when the loop started
};

}  // namespace quelt
