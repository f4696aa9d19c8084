#include "game/levels/Level2.h"

#include <algorithm>
#include <cmath>

#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/core/Extension.h"
#include "game/sound/SoundManager.h"

namespace quelt {

using engine::EventTriggerType;

void Level2::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Field("m_RingsTrigger", m_RingsTrigger);
    r.Field("m_Rings", m_Rings);
    r.Field("m_Fire", m_Fire);
    r.Field("m_FireTrigger", m_FireTrigger);
    r.Field("m_ThermalHandleTrigger", m_ThermalHandleTrigger);
    r.Field("m_ThermalHandle", m_ThermalHandle);
    r.Field("m_HandleTrigger", m_HandleTrigger);
    r.Field("m_Smog", m_Smog);
    r.Field("m_FireHit", m_FireHit);
}

void Level2::Awake() {
    // A routine on the level, not a free timer: it cannot start the fire sound after the level closed.
    StartRoutine(StartFireSound());
}

engine::Routine Level2::StartFireSound() {
    co_await engine::WaitSeconds(1);
    if (m_GameFinish) co_return;  // burnt in the first second: the failure window has no fire sound
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffectLoop(SoundName::effect_fire);
}

void Level2::OnInit() {
    Extension::AddListener(m_RingsTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { RingsDrag(d); });
    Extension::AddListener(m_RingsTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { RingsDragEnd(d); });
    Extension::AddListener(m_ThermalHandleTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { ThermalHandleClick(d); });
    Extension::AddListener(m_HandleTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { HandleClick(d); });
    Extension::AddListener(m_FireTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { FireClick(d); });
}

void Level2::RingsDrag(engine::PointerEventData& data) {
    if (m_GameFinish || !m_Rings || !m_RingsTrigger) return;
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
    if (m_GameFinish || !m_Rings || !m_RingsTrigger) return;
    if (m_RingsTrigger->GetRaycastTarget()) {
        SlideRingBack(nullptr);
        return;
    }
    if (SoundManager* s = SoundManager::Instance()) {
        s->PlayEffect(SoundName::effect_selectorSwitch, 1);
        s->StopEffectLoop();
    }
    engine::Ref<Level2> self = this;
    SlideRingBack([self] {
        if (self) self->PutFireOut();
    });
}

void Level2::PutFireOut() {
    if (m_GameFinish) return;
    for (auto& f : m_Fire)
        if (f) f->SetEnabled(false);
    if (m_FireTrigger) m_FireTrigger->SetEnabled(false);
    if (m_Smog) m_Smog->SetEnabled(true);
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_cooling, 1);
    if (!m_ThermalHandle) return;
    engine::Ref<Level2> self = this;
    engine::Tweens::Fade(m_ThermalHandle.Get(), 0, kCoolSeconds).SetEase(engine::Ease::Linear).OnComplete([self] {
        // Burnt on the hot handle while it cooled: the attempt is over, nothing more opens.
        if (!self || self->m_GameFinish) return;
        if (self->m_ThermalHandleTrigger) self->m_ThermalHandleTrigger->SetEnabled(false);
        if (self->m_Smog) self->m_Smog->SetEnabled(false);
        if (self->m_HandleTrigger) self->m_HandleTrigger->SetEnabled(true);
    });
}

void Level2::ThermalHandleClick(engine::PointerEventData& data) {
    if (m_GameFinish) return;
    if (m_FireHit) m_FireHit->SetEnabled(true);
    GameOver(data.position);
}

void Level2::FireClick(engine::PointerEventData& data) {
    if (m_GameFinish) return;
    if (m_FireHit) m_FireHit->SetEnabled(true);
    GameOver(data.position);
}

void Level2::GameOver(engine::Vector2 screenPosition) {
    if (m_GameFinish) return;
    Failed(0, 0.5f);
    if (SoundManager* s = SoundManager::Instance()) {
        s->StopEffectLoop();
        s->StopEffect();
        s->PlayEffect(SoundName::effect_burning, 1);
    }
    if (m_FireHit) {
        m_FireHit->SetEnabled(true);
        m_FireHit->GetTransform()->SetPosition(engine::RectTransformUtility::ScreenPointToWorldPoint(screenPosition));
    }
}

void Level2::HandleClick(engine::PointerEventData&) {
    if (m_GameFinish) return;
    Success(0);
}

}  // namespace quelt
