#include "game/levels/Level5.h"

#include <cmath>

#include "engine/anim/TemplateAnimation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "game/core/Extension.h"
#include "game/core/MyUtility.h"
#include "game/sound/SoundManager.h"

namespace quelt {

using engine::EventTriggerType;

void Level5::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Field("m_ButtonTrigger", m_ButtonTrigger);
    r.Field("m_HandleTrigger", m_HandleTrigger);
    r.Field("m_GuillotineTrigger", m_GuillotineTrigger);
    r.Field("m_CircularSawTrigger", m_CircularSawTrigger);
    r.Field("m_CircularSaw", m_CircularSaw);
    r.Field("m_CircularSawShadow", m_CircularSawShadow);
    r.Field("m_CircularSawAll", m_CircularSawAll);
    r.Field("m_Guillotine", m_Guillotine);
    r.Field("m_Handle", m_Handle);
    r.Field("m_TimeUpSlider", m_TimeUpSlider);
}

void Level5::OnInit() {
    Extension::AddListener(m_HandleTrigger.Get(), EventTriggerType::PointerDown, [this](auto& d) { HandleClickDown(d); });
    Extension::AddListener(m_HandleTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { HandleDrag(d); });
    Extension::AddListener(m_HandleTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { HandleDragEnd(d); });
    Extension::AddListener(m_CircularSawTrigger.Get(), EventTriggerType::PointerDown, [this](auto& d) { CircularSawClickDown(d); });
    Extension::AddListener(m_GuillotineTrigger.Get(), EventTriggerType::PointerDown, [this](auto& d) { GuillotineClickDown(d); });
    Extension::AddListener(m_ButtonTrigger.Get(), EventTriggerType::PointerEnter, [this](auto& d) { ButtonClickEnter(d); });
    Extension::AddListener(m_ButtonTrigger.Get(), EventTriggerType::PointerExit, [this](auto& d) { ButtonClickExit(d); });
}

bool Level5::ButtonHeld() const {
    if (!m_isInButton) return false;
    // On touch a finger is over the button only while it presses; the mouse must also be down.
    for (int id : m_ButtonPointers)
        if (id != engine::EventSystem::kMousePointerId || engine::Input::GetMouseButton(0)) return true;
    return false;
}

void Level5::Update() {
    if (m_isOver || m_GameFinish || !m_Guillotine || !ButtonHeld()) return;
    float angle = std::fmod(m_Guillotine->GetLocalEulerAngles().z, 360.f);
    if (angle < 0) angle += 360;
    if (angle > kSafeAngle && angle < 360 - kSafeAngle) {
        SoundManager* s = SoundManager::Instance();
        if (s && !(s->m_ASEffect && s->m_ASEffect->IsPlaying())) {
            s->PlayEffect(SoundName::effect_buttonDown, 1);
            MyUtility::Shake(0);
        }
        m_SumTime += engine::Time::DeltaTime();
        if (m_TimeUpSlider) m_TimeUpSlider->SetValue(m_SumTime / kNeeded);
        if (m_SumTime >= kNeeded) {
            m_isTimeUp = true;
            if (m_CircularSawTrigger) m_CircularSawTrigger->SetEnabled(false);
            TimeUp();
            m_isOver = true;
        }
    } else {
        Failed(0, 0);
        m_isOver = true;
    }
}

void Level5::TimeUp() {
    if (m_CircularSawAll) engine::Tweens::LocalMove(m_CircularSawAll.Get(), {538, 200, 0}, 0.5f);
    if (!m_Guillotine) return;
    if (auto* anim = m_Guillotine->GetComponent<engine::TemplateAnimation>()) anim->Pause();
    float angle = m_Guillotine->GetLocalEulerAngles().z;
    engine::Tweens::LocalRotate(m_Guillotine.Get(), {0, 0, angle < 180 ? 70.f : -70.f}, 0.5f);
}

void Level5::ButtonClickEnter(engine::PointerEventData& data) {
    m_ButtonPointers.insert(data.pointerId);
    m_isInButton = true;
}

void Level5::ButtonClickExit(engine::PointerEventData& data) {
    m_ButtonPointers.erase(data.pointerId);
    m_isInButton = !m_ButtonPointers.empty();
}

void Level5::HandleClickDown(engine::PointerEventData&) {
    if (m_GameFinish) return;
    if (m_isTimeUp) OpenDoor();
    else GameOver();
}

void Level5::OpenDoor() {
    Success(0.3f);
    if (m_Handle) engine::Tweens::LocalRotate(m_Handle.Get(), {0, 0, -15}, 0.2f).SetLoops(2, engine::LoopType::Yoyo);
}

void Level5::CircularSawClickDown(engine::PointerEventData&) {
    if (m_GameFinish) return;
    GameOver();
}

void Level5::GuillotineClickDown(engine::PointerEventData&) {
    if (m_GameFinish) return;
    Failed(0, 0);
}

void Level5::GameOver() {
    if (m_GameFinish) return;
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_saw, 3);
    Failed(0, 0.5f);
    if (m_CircularSaw) {
        engine::Tweens::LocalRotate(m_CircularSaw.Get(), {0, 0, 360}, 0.2f, engine::RotateMode::FullTurns)
            .SetRelative()
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Incremental);
        engine::Tweens::LocalMoveX(m_CircularSaw.Get(), -140, 0.3f).SetEase(engine::Ease::Linear);
    }
    if (m_CircularSawShadow) engine::Tweens::LocalMoveX(m_CircularSawShadow.Get(), -140, 0.3f).SetEase(engine::Ease::Linear);
}

}  // namespace quelt
