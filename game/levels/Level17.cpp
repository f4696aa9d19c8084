#include "game/levels/Level17.h"

#include <limits>

#include "engine/core/Time.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::Ease;
using engine::EventTriggerType;

namespace {
constexpr float kTopReach = 269;     // a move up to here pins the hammer at the stop
constexpr float kStrikeReach = 36;   // a move down to here lands on the pad
constexpr float kFastFrom = 120;     // a fast stroke is judged from this height up
constexpr float kFastStep = -25;     // an event moving down by more than this starts a fast stroke
constexpr float kSlowStep = -20;     // an event moving down by less than this (or up) spoils it
constexpr float kBigHammerDown = -185;
}  // namespace

void Level17::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_SmallHammer", m_SmallHammer);
    r.Required("m_BigHammer", m_BigHammer);
    r.Required("m_SmallHitEffect", m_SmallHitEffect);
    r.Required("m_BigHitEffect", m_BigHitEffect);
    r.Required("m_PowerSlider", m_PowerSlider);
    r.Required("m_Button1", m_Button1);
    r.Required("m_Button2", m_Button2);
}

void Level17::OnInit() {
    LevelBase::OnInit();
    Bind(m_SmallHammer.Get(), EventTriggerType::Drag, [this](auto& d) { SmallHammerDrag(d); });
    Bind(m_SmallHammer.Get(), EventTriggerType::EndDrag, [this](auto& d) { SmallHammerDragEnd(d); });
}

void Level17::PlaceHammer(float y) { m_SmallHammer->GetTransform()->SetLocalPosition({0, y, 0}); }

void Level17::SmallHammerDrag(engine::PointerEventData& data) {
    if (m_EndDrag) return;
    float dy = data.delta.y;
    float y = m_SmallHammer->GetTransform()->GetLocalPosition().y;
    if (dy > 0) {
        if (y + dy >= kTopReach) {
            PlaceHammer(kTop);
            m_IsHighest = true;
        } else {
            PlaceHammer(y + dy);
        }
    } else if (y + dy <= kStrikeReach) {
        // Judged on the stroke so far, before this event's own speed counts.
        Strike();
    } else {
        PlaceHammer(y + dy);
    }

    if (m_SmallHammer->GetTransform()->GetLocalPosition().y >= kFastFrom && dy < kFastStep) {
        m_IsSpeedCut = false;
        m_CostTime = 0;
    }
    if (dy > kSlowStep) m_IsSpeedCut = true;
    m_CostTime += engine::Time::DeltaTime();
}

void Level17::Strike() {
    m_Button1->SetEnabled(false);
    m_Button2->SetEnabled(true);
    PlaceHammer(kStruck);
    m_SmallHitEffect->SetEnabled(true);
    IsSuccess();
    Tweens::NewSequence()
        .SetTarget(this)
        .Append(Tweens::Scale(m_SmallHitEffect->GetTransform(), 1.2f, 0.1f))
        .Append(Tweens::Fade(m_SmallHitEffect.Get(), 0, 0.1f));
    m_EndDrag = true;
}

void Level17::SmallHammerDragEnd(engine::PointerEventData&) {
    // Letting go before the strike: the hammer slides back to rest and the stroke starts over.
    m_SmallHammer->SetRaycastTarget(false);
    m_CostTime = 0;
    m_IsHighest = false;
    m_IsSpeedCut = true;
    engine::Ref<engine::Image> hammer = m_SmallHammer;
    Tweens::LocalMoveY(m_SmallHammer->GetTransform(), kRest, 0.2f).SetEase(Ease::Linear).OnComplete([hammer] {
        if (hammer) hammer->SetRaycastTarget(true);
    });
}

void Level17::IsSuccess() {
    if (m_IsHighest && !m_IsSpeedCut)
        OpenDoor();
    else
        GameOver();
}

void Level17::OpenDoor() {
    if (m_GameFinish) return;
    Success(0.5f);
    PlaySound(SoundName::effect_hammer1);
    Tweens::FillAmount(m_PowerSlider.Get(), 1, 0.2f);
}

void Level17::GameOver() {
    if (m_GameFinish) return;
    Failed(0, 0.8f);
    PlaySound(SoundName::effect_hammer1);
    // The power of the stroke, from the time it took since it was last judged fast; a stroke that
    // took no time at all is infinitely strong.
    float p = m_CostTime > 0 ? 140 / m_CostTime * 0.001f : std::numeric_limits<float>::infinity();
    bool strong = p > 1;
    float volume = strong ? 1.f : 2.f;
    engine::Ref<engine::Image> hit = m_BigHitEffect;
    Tweens::NewSequence()
        .SetTarget(this)
        .Append(Tweens::FillAmount(m_PowerSlider.Get(), strong ? 0.9f : p, 0.2f).SetLoops(2, engine::LoopType::Yoyo))
        .Append(Tweens::LocalMoveY(m_BigHammer.Get(), kBigHammerDown, 0.2f).SetEase(Ease::Linear))
        .AppendCallback([hit, volume] {
            if (!hit) return;
            hit->SetEnabled(true);
            PlaySound(SoundName::effect_hammer2, volume);
            Tweens::Scale(hit->GetTransform(), 1.2f, 0.1f).SetEase(Ease::Linear);
            Tweens::Fade(hit.Get(), 0, 0.1f);
        });
}

}  // namespace quelt
