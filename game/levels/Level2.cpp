#include "game/levels/Level2.h"

#include <algorithm>
#include <cmath>

#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"

namespace quelt {

using engine::EventTriggerType;

void Level2::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_RingsTrigger", m_RingsTrigger);
    r.Required("m_Rings", m_Rings);
    r.Required("m_Fire", m_Fire);
    r.Required("m_FireTrigger", m_FireTrigger);
    r.Required("m_ThermalHandleTrigger", m_ThermalHandleTrigger);
    r.Required("m_ThermalHandle", m_ThermalHandle);
    r.Required("m_HandleTrigger", m_HandleTrigger);
    r.Required("m_Smog", m_Smog);
    r.Required("m_FireHit", m_FireHit);
}

void Level2::Awake() {
    // A routine on the level, not a free timer: it cannot start the fire sound after the level closed.
    StartRoutine(StartFireSound());
}

engine::Routine Level2::StartFireSound() {
    co_await engine::WaitSeconds(1);
    if (m_GameFinish) co_return;  // burnt in the first second: the failure window has no fire sound
    PlayLoop(SoundName::effect_fire);
}

void Level2::OnInit() {
    LevelBase::OnInit();
    Bind(m_RingsTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { RingsDrag(d); });
    Bind(m_RingsTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { RingsDragEnd(d); });
    Bind(m_ThermalHandleTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { ThermalHandleClick(d); });
    Bind(m_HandleTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { HandleClick(d); });
    Bind(m_FireTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { FireClick(d); });
}

void Level2::RingsDrag(engine::PointerEventData& data) {
    engine::Tweens::Kill(m_Rings.Get());  // a ring sliding back is caught again
    float dy = data.delta.y;
    engine::Vector3 p = m_Rings->GetLocalPosition();
    if (dy < 0) m_Rings->SetLocalPosition({p.x, std::max(kRingLowest, p.y + dy), 0});
    // Pulled far enough: the grip stops taking touches, for good.
    if (m_Rings->GetLocalPosition().y <= kRingPulled) m_RingsTrigger->SetRaycastTarget(false);
}

void Level2::SlideRingBack(std::function<void()> done) {
    float seconds = std::fabs(m_RingsTrigger->GetTransform()->GetLocalPosition().y) * 0.001f;
    auto move = engine::Tweens::LocalMove(m_Rings.Get(), kRingRest, seconds).SetEase(engine::Ease::Linear);
    if (done) move.OnComplete(std::move(done));
}

void Level2::RingsDragEnd(engine::PointerEventData&) {
    if (m_RingsTrigger->GetRaycastTarget()) {
        SlideRingBack(nullptr);
        return;
    }
    PlaySound(SoundName::effect_selectorSwitch);
    StopLoop();
    engine::Ref<Level2> self = this;
    SlideRingBack([self] {
        if (self) self->PutFireOut();
    });
}

void Level2::PutFireOut() {
    if (m_GameFinish) return;  // burnt while the ring slid back: the fire stays
    for (auto& f : m_Fire) f->SetEnabled(false);
    m_FireTrigger->SetEnabled(false);
    m_Smog->SetEnabled(true);
    PlaySound(SoundName::effect_cooling);
    engine::Ref<Level2> self = this;
    engine::Tweens::Fade(m_ThermalHandle.Get(), 0, kCoolSeconds).SetEase(engine::Ease::Linear).OnComplete([self] {
        // Burnt on the hot handle while it cooled: the attempt is over, nothing more opens.
        if (!self || self->m_GameFinish) return;
        self->m_ThermalHandleTrigger->SetEnabled(false);
        self->m_Smog->SetEnabled(false);
        self->m_HandleTrigger->SetEnabled(true);
    });
}

void Level2::ThermalHandleClick(engine::PointerEventData& data) { GameOver(data.position); }

void Level2::FireClick(engine::PointerEventData& data) { GameOver(data.position); }

void Level2::GameOver(engine::Vector2 screenPosition) {
    Failed(0, 0.5f);
    StopLoop();
    StopSound();
    PlaySound(SoundName::effect_burning);
    m_FireHit->SetEnabled(true);
    m_FireHit->GetTransform()->SetPosition(engine::RectTransformUtility::ScreenPointToWorldPoint(screenPosition));
}

void Level2::HandleClick(engine::PointerEventData&) { Success(0); }

}  // namespace quelt
