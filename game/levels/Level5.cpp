/*
 * Runs a hold-the-button level: press handlers record which pointers are over the button, and
 * Update turns that record into progress or failure each frame. Progress gathers in m_SumTime;
 * when it is full, TimeUp moves the saw assembly away and sets the blade aside. The handle checks
 * m_isTimeUp, so the same press wins after that point and loses before it. m_isOver ends the
 * per-frame judging, while the press handlers keep working so that the handle can still be used.
 */
#include "game/levels/Level5.h"

#include <cmath>

#include "engine/anim/TemplateAnimation.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "game/core/MyUtility.h"

namespace quelt {

using engine::EventTriggerType;

void Level5::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_ButtonTrigger", m_ButtonTrigger);
    r.Required("m_HandleTrigger", m_HandleTrigger);
    r.Required("m_GuillotineTrigger", m_GuillotineTrigger);
    r.Required("m_CircularSawTrigger", m_CircularSawTrigger);
    r.Required("m_CircularSaw", m_CircularSaw);
    r.Required("m_CircularSawShadow", m_CircularSawShadow);
    r.Required("m_CircularSawAll", m_CircularSawAll);
    r.Required("m_Guillotine", m_Guillotine);
    r.Required("m_Handle", m_Handle);
    r.Required("m_TimeUpSlider", m_TimeUpSlider);
}

void Level5::OnInit() {
    LevelBase::OnInit();
    Bind(m_HandleTrigger.Get(), EventTriggerType::PointerDown, [this](auto& d) { HandleClickDown(d); });
    Bind(m_HandleTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { HandleDrag(d); });
    Bind(m_HandleTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { HandleDragEnd(d); });
    Bind(m_CircularSawTrigger.Get(), EventTriggerType::PointerDown, [this](auto& d) { CircularSawClickDown(d); });
    Bind(m_GuillotineTrigger.Get(), EventTriggerType::PointerDown, [this](auto& d) { GuillotineClickDown(d); });
    Bind(m_ButtonTrigger.Get(), EventTriggerType::PointerEnter, [this](auto& d) { ButtonClickEnter(d); });
    Bind(m_ButtonTrigger.Get(), EventTriggerType::PointerExit, [this](auto& d) { ButtonClickExit(d); });
}

// The mouse enters the button by hovering, so its id alone is not enough; another pointer's
// presence is. An empty set gives false.
bool Level5::ButtonHeld() const {
    if (!m_isInButton) return false;
    // On touch a finger is over the button only while it presses; the mouse must also be down.
    for (int id : m_ButtonPointers)
        if (id != engine::EventSystem::kMousePointerId || engine::Input::GetMouseButton(0)) return true;
    return false;
}

void Level5::Update() {
    // Runs every frame, past the verdict too: it stops there itself.
    if (m_isOver || m_GameFinish || !ButtonHeld()) return;
    // fmod keeps the sign, so -30 becomes 330 after the correction. Safe angles lie strictly
    // between 25 and 335: exactly 25 already fails.
    float angle = std::fmod(m_Guillotine->GetLocalEulerAngles().z, 360.f);
    if (angle < 0) angle += 360;
    if (angle > kSafeAngle && angle < 360 - kSafeAngle) {
        // Starts the sound and vibration again only once no effect is playing, not on every held
        // frame.
        if (!EffectPlaying()) {
            PlaySound(SoundName::effect_buttonDown);
            MyUtility::Shake(0);
        }
        // Letting go pauses the sum without clearing it, so several short holds add up. At 1.5 s
        // the slider stands at 0.5.
        m_SumTime += engine::Time::DeltaTime();
        m_TimeUpSlider->SetValue(m_SumTime / kNeeded);
        if (m_SumTime >= kNeeded) {
            m_isTimeUp = true;
            m_CircularSawTrigger->SetEnabled(false);
            TimeUp();
            m_isOver = true;
        }
    } else {
        Failed(0, 0);
        m_isOver = true;
    }
}

void Level5::TimeUp() {
    engine::Tweens::LocalMove(m_CircularSawAll.Get(), {538, 200, 0}, 0.5f);
    if (auto* anim = m_Guillotine->GetComponent<engine::TemplateAnimation>()) anim->Pause();
    float angle = m_Guillotine->GetLocalEulerAngles().z;
    // Carries the blade further out on its own side: from 30 it goes to 70, from 330 to -70.
    engine::Tweens::LocalRotate(m_Guillotine.Get(), {0, 0, angle < 180 ? 70.f : -70.f}, 0.5f);
}

void Level5::ButtonClickEnter(engine::PointerEventData& data) {
    m_ButtonPointers.insert(data.pointerId);
    m_isInButton = true;
}

void Level5::ButtonClickExit(engine::PointerEventData& data) {
    m_ButtonPointers.erase(data.pointerId);
    // The flag stays set while another pointer is still in the set.
    m_isInButton = !m_ButtonPointers.empty();
}

void Level5::HandleClickDown(engine::PointerEventData&) {
    if (m_isTimeUp) OpenDoor();
    else GameOver();
}

void Level5::OpenDoor() {
    Success(0.3f);
    // Two yoyo loops turn the handle down and back, 0.4 s in all.
    engine::Tweens::LocalRotate(m_Handle.Get(), {0, 0, -15}, 0.2f).SetLoops(2, engine::LoopType::Yoyo);
}

void Level5::CircularSawClickDown(engine::PointerEventData&) { GameOver(); }

void Level5::GuillotineClickDown(engine::PointerEventData&) { Failed(0, 0); }

void Level5::GameOver() {
    PlaySound(SoundName::effect_saw, 3);
    Failed(0, 0.5f);
    // Each relative, incremental loop adds another 360 degrees, so the saw spins on without end.
    engine::Tweens::LocalRotate(m_CircularSaw.Get(), {0, 0, 360}, 0.2f, engine::RotateMode::FullTurns)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental);
    engine::Tweens::LocalMoveX(m_CircularSaw.Get(), -140, 0.3f).SetEase(engine::Ease::Linear);
    engine::Tweens::LocalMoveX(m_CircularSawShadow.Get(), -140, 0.3f).SetEase(engine::Ease::Linear);
}

}  // namespace quelt
