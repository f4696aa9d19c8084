/*
 * Runs a door handle that is dragged down to win while a flash comes and goes on a looping
 * sequence. Clicking the flash, or holding the handle when it comes on, leads to Strike and a
 * failure; turning the handle past -90 degrees leads to OpenDoor and success. Both outcomes, and
 * closing the level, rewind the sequence, whose OnRewind callback stops the looping sound.
 */
#include "game/levels/Level0.h"

#include <cmath>

#include "engine/scene/Transform.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"

namespace quelt {

using engine::EventTriggerType;

void Level0::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_FlashTrigger", m_FlashTrigger);
    r.Required("m_HandleTrigger", m_HandleTrigger);
    r.Required("m_FlashHit", m_FlashHit);
    r.Required("m_Flash", m_Flash);
}

void Level0::OnInit() {
    LevelBase::OnInit();
    Bind(m_FlashTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { FlashClick(d); });
    Bind(m_HandleTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { HandleDrag(d); });
    Bind(m_HandleTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { HandleDragEnd(d); });

    // 3 s of flash, 2 s of dark, for ever; the sequence dies with the level.
    m_FlashTweener = engine::Tweens::NewSequence()
                         .AppendCallback([this] { FlashOn(); })
                         .AppendInterval(3)
                         .AppendCallback([this] { FlashOff(); })
                         .AppendInterval(2)
                         .SetLoops(-1, engine::LoopType::Restart)
                         .OnRewind([] { StopLoop(); })
                         .SetTarget(this);
}

void Level0::ShowFlash(bool on) {
    m_FlashOn = on;
    // The click area is switched together with the pictures, so a click counts only while the
    // flash is showing.
    m_FlashTrigger->SetEnabled(on);
    for (auto& f : m_Flash) f->SetEnabled(on);
}

void Level0::FlashOn() {
    PlayLoop(SoundName::effect_flash);
    ShowFlash(true);
    // The player is holding the handle as the flash strikes.
    if (m_DragHandle) Strike(m_LastPointer);
}

void Level0::FlashOff() {
    StopLoop();
    ShowFlash(false);
}

void Level0::FlashClick(engine::PointerEventData& data) { Strike(data.position); }

void Level0::Strike(engine::Vector2 screenPosition) {
    // Comes first so that the looping sound is stopped before the hit sound starts.
    m_FlashTweener.Rewind();
    PlaySound(SoundName::effect_flashHit);
    for (auto& f : m_Flash) f->SetEnabled(true);
    m_FlashHit->SetEnabled(true);
    m_FlashHit->GetTransform()->SetPosition(engine::RectTransformUtility::ScreenPointToWorldPoint(screenPosition));
    Failed(0, 1);
}

void Level0::HandleDrag(engine::PointerEventData& data) {
    m_DragHandle = true;
    // Kept for FlashOn, which is called by the timer and has no pointer event of its own.
    m_LastPointer = data.position;
    engine::Transform* handle = m_HandleTrigger->GetTransform();
    float angle = handle->GetLocalEulerAngles().z + data.delta.y;
    // Brings angles read back as 0 to 360 into a signed range: a handle at -30 that reads 330,
    // dragged by -5, gives 325 and becomes -35, which the limits below can test.
    if (angle > 180) angle = std::fmod(angle - 360, 360.f);
    if (angle > 10) {
        // The handle does not turn up; the lock rattles on every push.
        StopSound();
        PlaySound(SoundName::effect_doorLock);
        angle = 10;
    } else if (angle < -90) {
        OpenDoor();
        angle = -90;
    }
    handle->SetLocalEulerAngles({0, 0, angle});
}

void Level0::HandleDragEnd(engine::PointerEventData&) {
    PlaySound(SoundName::effect_doorLock);
    m_DragHandle = false;
    // The handle cannot be grabbed again until it has turned back; the tween's completion switches
    // it on.
    m_HandleTrigger->SetRaycastTarget(false);
    engine::Transform* handle = m_HandleTrigger->GetTransform();
    // The time follows the angle as read: 330 gives 0.33 s and 10 gives 0.01 s.
    float seconds = handle->GetLocalEulerAngles().z * 0.001f;
    // The callback holds its own reference and tests it, as the image may be gone when the tween
    // completes.
    engine::Ref<engine::Image> trigger = m_HandleTrigger;
    engine::Tweens::LocalRotate(handle, {0, 0, 0}, seconds)
        .SetEase(engine::Ease::Linear)
        .OnComplete([trigger] {
            if (trigger) trigger->SetRaycastTarget(true);
        });
}

void Level0::OpenDoor() {
    m_FlashTweener.Rewind();
    Success(0);
}

void Level0::OnClose() {
    LevelBase::OnClose();
    m_FlashTweener.Rewind();
}

}  // namespace quelt
