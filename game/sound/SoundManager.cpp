/*
 * Turns sound names into playback. A play call gets its clip through GetClip, which keeps what it
 * loaded, and hands it to one of three audio sources: music, one-shot effects or the looping
 * effect. Init creates those sources and must run first; until then play and stop calls find no
 * source and nothing is heard. Volume changes go to the sources and to the saved global data, from
 * which Init reads them back.
 */
#include "game/sound/SoundManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "game/core/AppConst.h"
#include "game/core/AssetBundleManager.h"
#include "game/core/CoroutineManager.h"
#include "game/core/Extension.h"
#include "game/core/GameManager.h"
#include "game/core/MyUtility.h"
#include "game/data/GameDataManager.h"

namespace quelt {

namespace {
engine::Ref<SoundManager> g_Instance;
}

SoundManager* SoundManager::Instance() { return HostedInstance(g_Instance); }

void SoundManager::Init() {
    engine::GameObject* go = GetGameObject();
    m_AudioListener = go->AddComponent<engine::AudioListener>();
    m_ASBGM = go->AddComponent<engine::AudioSource>();
    m_ASEffect = go->AddComponent<engine::AudioSource>();
    m_ASEffectLoop = go->AddComponent<engine::AudioSource>();
    m_ASBGM->SetLoop(true);
    m_ASEffectLoop->SetLoop(true);
    for (auto* s : {m_ASBGM.Get(), m_ASEffect.Get(), m_ASEffectLoop.Get()}) s->SetPlayOnAwake(false);
    m_ASBGM->SetVolume(Extension::ToFloat(GameDataManager::GetSerializeData(SerializeFile::GameGlobal, AppConst::KeySoundBGM, "1")));
    float effect = Extension::ToFloat(GameDataManager::GetSerializeData(SerializeFile::GameGlobal, AppConst::KeySoundEffect, "1"));
    m_ASEffectLoop->SetVolume(effect);
    m_ASEffect->SetVolume(effect);
}

engine::AudioClip* SoundManager::GetClip(SoundName name) {
    if (auto it = m_ACDic.find(name); it != m_ACDic.end()) return it->second.Get();
    // Looked up once per run; a clip the bundle lacks stays missing without further messages.
    engine::AudioClip* clip = AssetBundleManager::Instance()
                                  ? AssetBundleManager::Instance()->LoadAsset<engine::AudioClip>(AssetBundleNames::sounds, SoundNameText(name))
                                  : nullptr;
    // A null is stored too, even one that comes from AssetBundleManager having no instance yet, so
    // a sound first asked for that early stays silent later.
    m_ACDic[name] = clip;
    return clip;
}

void SoundManager::SetVolumeBGM(float value) {
    if (m_ASBGM) m_ASBGM->SetVolume(value);
    GameDataManager::SetSerializeData(SerializeFile::GameGlobal, AppConst::KeySoundBGM, FloatToString(value));
}

void SoundManager::SetVolumeEffect(float value) {
    if (m_ASEffect) m_ASEffect->SetVolume(value);
    if (m_ASEffectLoop) m_ASEffectLoop->SetVolume(value);
    GameDataManager::SetSerializeData(SerializeFile::GameGlobal, AppConst::KeySoundEffect, FloatToString(value));
}

void SoundManager::PlayBGM(SoundName soundName) {
    engine::AudioClip* clip = GetClip(soundName);
    if (!m_ASBGM || !clip) return;
    // Asking for the music already playing lets it run on; without this test it would be set and
    // started again. After StopBGM the same clip passes and plays.
    if (m_ASBGM->IsPlaying() && m_ASBGM->GetClip() == clip) return;
    m_ASBGM->SetClip(clip);
    m_ASBGM->Play();
}

void SoundManager::PlayEffect(SoundName soundName, float volumeScale) {
    engine::AudioClip* clip = GetClip(soundName);
    if (m_ASEffect && clip) m_ASEffect->PlayOneShot(clip, volumeScale);
    if (soundName == SoundName::effect_click || soundName == SoundName::effect_clickkey) MyUtility::Shake(0);
}

void SoundManager::PlayEffectDelay(SoundName soundName, float delay) {
    // References, not raw pointers, since the clip or source may be gone when the delay ends; the
    // callback tests both.
    engine::Ref<engine::AudioClip> clip = GetClip(soundName);
    engine::Ref<engine::AudioSource> source = m_ASEffect;
    // Runs on the manager, not on the level that asked: it plays even after that level closed.
    CoroutineManager::Instance()->DelayTime(delay, [clip, source] {
        if (source && clip) source->PlayOneShot(clip.Get(), 1);
    });
}

void SoundManager::PlayEffectLoop(SoundName soundName) {
    engine::AudioClip* clip = GetClip(soundName);
    if (!m_ASEffectLoop || !clip) return;
    m_ASEffectLoop->SetClip(clip);
    m_ASEffectLoop->Play();
    m_LoopOwner = m_LevelOwner;
}

// A level that restarts opens as 2 before 1 closes. If 2 has started a loop, m_LoopOwner is 2 and
// the call with 1 changes nothing; if not, it is still 1 and the old loop stops.
void SoundManager::StopEffectLoopOf(int owner) {
    if (owner == m_LoopOwner) StopEffectLoop();
}

void SoundManager::StopEffectLoop() {
    if (m_ASEffectLoop) m_ASEffectLoop->Stop();
}

// Delayed effects still waiting are not cancelled; they sound when their time comes.
void SoundManager::StopEffect() {
    if (m_ASEffect) m_ASEffect->Stop();
}

void SoundManager::StopBGM() {
    if (m_ASBGM) m_ASBGM->Stop();
}

void SoundManager::Mute(bool IsMute) {
    for (auto* s : {m_ASBGM.Get(), m_ASEffect.Get(), m_ASEffectLoop.Get()})
        if (s) s->SetMute(IsMute);
}

}  // namespace quelt
