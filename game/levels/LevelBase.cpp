/*
 * Carries a level from opening to verdict and on to what follows. Init stores the window and index
 * and opens the view; pointer handlers registered through Bind then run until Success or Failed
 * sets m_GameFinish. Both record the outcome at once, block input and leave the visible part to a
 * routine: OpenDoorAfter swaps the doors and lifts the block, FailAfter opens the result window.
 * Sound calls go to SoundManager and do nothing without one.
 */
#include "game/levels/LevelBase.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "game/core/AppConst.h"
#include "game/core/Extension.h"
#include "game/core/MyUtility.h"
#include "game/data/GameDataManager.h"
#include "game/data/GlobalSave.h"
#include "game/sound/SoundManager.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowManager.h"
#include "game/ui/Window_Game.h"
#include "game/ui/Window_Result.h"

namespace quelt {

namespace {
// With its raycast target on, m_LoadingBG catches pointer events meant for what lies beneath it;
// without a UIRoot nothing changes.
void BlockInput(bool on) {
    if (UIRoot* root = UIRoot::Instance(); root && root->m_LoadingBG) root->m_LoadingBG->SetRaycastTarget(on);
}
}  // namespace

void LevelBase::Reflect(engine::Reflector& r) {
    ViewBase::Reflect(r);
    r.Field("m_LevelName", m_LevelName);
    r.Field("m_FailTypeCount", m_FailTypeCount);
    r.Required("m_DoorClose", m_DoorClose);
    r.Required("m_DoorOpen", m_DoorOpen);
}

void LevelBase::Bind(engine::Component* element, engine::EventTriggerType kind,
                     std::function<void(engine::PointerEventData&)> handler) {
    if (!element || !handler) {
        engine::Log::Error("LevelBase.Bind: " + m_LevelName + ": no element or no handler");
        return;
    }
    // The listener may be called after the level is gone, so it tests a Ref first, and it reads
    // m_GameFinish at each event, not when bound.
    engine::Ref<LevelBase> self = this;
    Extension::AddListener(element, kind, [self, handler = std::move(handler)](engine::PointerEventData& d) {
        if (!self || self->m_GameFinish) return;
        handler(d);
    });
}

void LevelBase::Bind(engine::Component* element, engine::EventTriggerType kind, std::function<void()> handler) {
    // Wrapped in the lambda below, an empty handler would no longer look empty and would throw
    // std::bad_function_call at the first event; passed on empty, it is logged and refused.
    if (!handler) {
        Bind(element, kind, std::function<void(engine::PointerEventData&)>{});
        return;
    }
    Bind(element, kind, [handler = std::move(handler)](engine::PointerEventData&) { handler(); });
}

void LevelBase::PlaySound(SoundName id, float volumeScale) {
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(id, volumeScale);
}

void LevelBase::PlaySoundDelay(SoundName id, float delay) {
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffectDelay(id, delay);
}

void LevelBase::PlayLoop(SoundName id) {
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffectLoop(id);
}

void LevelBase::StopLoop() {
    if (SoundManager* s = SoundManager::Instance()) s->StopEffectLoop();
}

void LevelBase::StopSound() {
    if (SoundManager* s = SoundManager::Instance()) s->StopEffect();
}

bool LevelBase::EffectPlaying() {
    SoundManager* s = SoundManager::Instance();
    return s && s->m_ASEffect && s->m_ASEffect->IsPlaying();
}

Window_Game* LevelBase::WindowGame() const { return m_WindowGame.Get(); }

void LevelBase::Init(int levelIndex, Window_Game* window) {
    ViewBase::Init();
    // Set before Open, so that whatever Open runs can already use the window and the index.
    m_WindowGame = window;
    m_LevelIndex = levelIndex;
    if (SoundManager* s = SoundManager::Instance()) m_SoundOwner = s->OpenLevelOwner();
    Open();
    engine::EventLog::Emit("level_opened", {{"level", levelIndex}, {"name", m_LevelName}});
}

void LevelBase::Success(float delay) {
    if (m_GameFinish) return;  // the first verdict of an attempt wins
    BlockInput(true);
    // Set now, not after the delay, so a Failed call or a further tap during the wait is ignored.
    // The unlock and the count are also made at once and stand even if the level closes before the
    // door opens.
    m_GameFinish = true;
    if (Window_Game* w = m_WindowGame.Get()) w->UnlockNextLevel();
    SaveCountUp(AppConst::KeyPassCount);
    engine::EventLog::Emit("success", {{"level", m_LevelIndex}, {"name", m_LevelName}, {"delay", delay}});
    StartRoutine(OpenDoorAfter(delay));
}

engine::Routine LevelBase::OpenDoorAfter(float delay) {
    co_await engine::WaitSeconds(delay);
    BlockInput(false);
    if (Window_Game* w = m_WindowGame.Get(); w && w->m_NextTrigger) w->m_NextTrigger->SetRaycastTarget(true);
    PlaySound(SoundName::effect_doorOpen);
    if (m_DoorClose) m_DoorClose->SetActive(false);
    // The pulse takes 0.55 s each way, up to 1.05 in x and y, and has no end of its own; its
    // target is the level, not the door.
    if (m_DoorOpen) {
        m_DoorOpen->SetActive(true);
        // Players waited on the open door: after a moment it pulses, inviting the tap to go on.
        engine::Tweens::Scale(m_DoorOpen->GetTransform(), engine::Vector3{1.05f, 1.05f, 1}, 0.55f)
            .SetDelay(1.2f)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetTarget(this);
    }
    MyUtility::Shake(0);
    engine::EventLog::Emit("door_opened", {{"level", m_LevelIndex}});
}

void LevelBase::Failed(int failType, float delay) {
    if (m_GameFinish) return;  // the first verdict of an attempt wins
    BlockInput(true);
    m_GameFinish = true;
    // Deaths are counted under m_LevelName, so levels sharing a name would share a count.
    int deaths = SaveCountUp(FormatKey(AppConst::KeyLevelDeath, m_LevelName));
    engine::EventLog::Emit("failure", {{"level", m_LevelIndex}, {"name", m_LevelName}, {"type", failType}, {"deaths", deaths}});
    StartRoutine(FailAfter(failType, delay));
}

// failType goes unchanged to OpenFail; if there is no window manager or it returns no window,
// nothing is shown.
engine::Routine LevelBase::FailAfter(int failType, float delay) {
    co_await engine::WaitSeconds(delay);
    WindowManager* windows = WindowManager::Instance();
    if (auto* result = windows ? windows->OpenWindow<Window_Result>(WindowName::Window_Result) : nullptr)
        result->OpenFail(failType);
}

void LevelBase::OnClose() {
    if (SoundManager* s = SoundManager::Instance()) s->StopEffectLoopOf(m_SoundOwner);
    StopSound();
}

}  // namespace quelt
