#include "game/levels/Level6.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/core/Extension.h"
#include "game/core/MyUtility.h"
#include "game/sound/SoundManager.h"

namespace quelt {

using engine::EventTriggerType;

void Level6::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Field("m_Pointer", m_Pointer);
    r.Field("m_RedTrigger", m_RedTrigger);
    r.Field("m_YellowTrigger", m_YellowTrigger);
    r.Field("m_BlueTrigger", m_BlueTrigger);
    r.Field("m_LineGood", m_LineGood);
    r.Field("m_RedLineBreak", m_RedLineBreak);
    r.Field("m_BlueLineBreak", m_BlueLineBreak);
    r.Field("m_YellowLineBreak", m_YellowLineBreak);
    r.Field("m_ExplosiveEffect", m_ExplosiveEffect);
    r.Field("m_ExplosiveEffectClose", m_ExplosiveEffectClose);
    r.Field("m_Shear", m_Shear);
    r.Field("m_ShearTrigger", m_ShearTrigger);
    r.Field("m_TopSheet", m_TopSheet);
    r.Field("m_ButtomSheet", m_ButtomSheet);
    r.Field("m_TopSheetTrigger", m_TopSheetTrigger);
    r.Field("m_ButtomSheetTrigger", m_ButtomSheetTrigger);
}

void Level6::OnInit() {
    Extension::AddListener(m_RedTrigger.Get(), EventTriggerType::PointerEnter, [this](auto& d) { RedLineEnter(d); });
    Extension::AddListener(m_YellowTrigger.Get(), EventTriggerType::PointerEnter, [this](auto& d) { YellowLineEnter(d); });
    Extension::AddListener(m_BlueTrigger.Get(), EventTriggerType::PointerEnter, [this](auto& d) { BlueLineEnter(d); });
    Extension::AddListener(m_RedTrigger.Get(), EventTriggerType::PointerExit, [this](auto& d) { RedLineExit(d); });
    Extension::AddListener(m_YellowTrigger.Get(), EventTriggerType::PointerExit, [this](auto& d) { YellowLineExit(d); });
    Extension::AddListener(m_BlueTrigger.Get(), EventTriggerType::PointerExit, [this](auto& d) { BlueLineExit(d); });
    Extension::AddListener(m_ShearTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { ShearDrag(d); });
    Extension::AddListener(m_ShearTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { ShearDragEnd(d); });
    Extension::AddListener(m_TopSheetTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { TopSheetDrag(d); });
    Extension::AddListener(m_TopSheetTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { TopSheetDragEnd(d); });
    Extension::AddListener(m_ButtomSheetTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { ButtomSheetDrag(d); });
    Extension::AddListener(m_ButtomSheetTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { ButtomSheetDragEnd(d); });

    // The timer: one full clockwise turn of the hand in 20 s; the bomb goes off when it completes.
    if (m_Pointer)
        m_PointerRotateTweener = engine::Tweens::LocalRotate(m_Pointer.Get(), {0, 0, -360}, kTimer, engine::RotateMode::FullTurns)
                                     .SetEase(engine::Ease::Linear)
                                     .OnComplete([this] { GameOver(); });
}

void Level6::WireEnter(std::set<int>& over, bool& flag, engine::PointerEventData& d) {
    over.insert(d.pointerId);
    flag = true;
}

void Level6::WireExit(std::set<int>& over, bool& flag, engine::PointerEventData& d) {
    over.erase(d.pointerId);
    flag = !over.empty();
}

void Level6::ShearDrag(engine::PointerEventData& data) {
    if (m_GameFinish || !m_Shear || !m_ShearTrigger) return;
    m_isHoldShear = true;
    m_ShearMoveTweener.Kill();
    m_ShearTriggerMoveTweener.Kill();
    m_ShearTrigger->GetTransform()->SetLocalPosition({kGripX, kGripY, 0});
    m_Shear->GetTransform()->SetPosition(engine::RectTransformUtility::ScreenPointToWorldPoint(data.position));
}

void Level6::ShearDragEnd(engine::PointerEventData& data) {
    if (m_GameFinish || !m_Shear || !m_ShearTrigger) return;
    int id = data.pointerId;
    // Red before blue before yellow, where the scissors' own pointer is.
    engine::Image* cut = m_RedPointers.count(id)    ? m_RedLineBreak.Get()
                         : m_BluePointers.count(id) ? m_BlueLineBreak.Get()
                         : m_YellowPointers.count(id) ? m_YellowLineBreak.Get()
                                                      : nullptr;
    bool overWire = m_RedPointers.count(id) || m_BluePointers.count(id) || m_YellowPointers.count(id);
    if (overWire) {
        if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_shear, 1);
        MyUtility::Shake(0);
        if (m_LineGood) m_LineGood->SetEnabled(false);
        if (cut) cut->SetEnabled(true);
        for (engine::Image* w : {m_RedTrigger.Get(), m_YellowTrigger.Get(), m_BlueTrigger.Get()})
            if (w) w->SetEnabled(false);
        GameOver();
        return;
    }
    m_isHoldShear = false;
    engine::Transform* shear = m_Shear->GetTransform();
    engine::Transform* grip = m_ShearTrigger->GetTransform();
    grip->SetPosition(shear->GetPosition());
    float seconds = std::max(0.f, (shear->GetLocalPosition().y - kFallTo) / kFallSpeed);
    m_ShearMoveTweener = engine::Tweens::LocalMoveY(shear, kFallTo, seconds).SetEase(engine::Ease::InCubic);
    m_ShearTriggerMoveTweener = engine::Tweens::LocalMoveY(grip, kFallTo, seconds).SetEase(engine::Ease::InCubic);
}

void Level6::PlayDragSound() {
    SoundManager* s = SoundManager::Instance();
    if (s && !(s->m_ASEffect && s->m_ASEffect->IsPlaying())) s->PlayEffect(SoundName::effect_dragBoard, 1);
}

void Level6::TopSheetDrag(engine::PointerEventData& data) {
    if (m_GameFinish || !m_TopSheet) return;
    PlayDragSound();
    if (data.delta.y >= 0) return;
    engine::Vector3 p = m_TopSheet->GetLocalPosition();
    if (p.y + data.delta.y <= 1) {
        m_isSuccessDragTopSheet = true;
        m_TopSheet->SetLocalPosition({0, 0, 0});
    } else {
        m_TopSheet->SetLocalPosition({p.x, p.y + data.delta.y, 0});
    }
}

void Level6::ButtomSheetDrag(engine::PointerEventData& data) {
    if (m_GameFinish || !m_ButtomSheet) return;
    PlayDragSound();
    if (data.delta.y <= 0) return;
    engine::Vector3 p = m_ButtomSheet->GetLocalPosition();
    if (p.y + data.delta.y >= -1) {
        m_isSuccessDragButtomSheet = true;
        m_ButtomSheet->SetLocalPosition({0, 0, 0});
    } else {
        m_ButtomSheet->SetLocalPosition({p.x, p.y + data.delta.y, 0});
    }
}

void Level6::TopSheetDragEnd(engine::PointerEventData&) { SheetDragEnd(true); }
void Level6::ButtomSheetDragEnd(engine::PointerEventData&) { SheetDragEnd(false); }

void Level6::SheetDragEnd(bool top) {
    if (m_GameFinish) return;
    if (m_isSuccessDragTopSheet && m_isSuccessDragButtomSheet) {
        OpenDoor();
        return;
    }
    (top ? m_isSuccessDragTopSheet : m_isSuccessDragButtomSheet) = false;
    engine::RectTransform* sheet = top ? m_TopSheet.Get() : m_ButtomSheet.Get();
    engine::Image* grip = top ? m_TopSheetTrigger.Get() : m_ButtomSheetTrigger.Get();
    if (!sheet || !grip) return;
    grip->SetEnabled(false);
    engine::Ref<engine::Image> gripRef(grip);
    engine::Tweens::LocalMoveY(sheet, top ? kTopRest : kButtomRest, 0.2f).OnComplete([gripRef] {
        if (gripRef) gripRef->SetEnabled(true);
    });
}

void Level6::OpenDoor() {
    Success(1);
    if (SoundManager* s = SoundManager::Instance()) s->StopEffect();
    // There is no camera to shake: the level's own picture shakes instead.
    if (engine::RectTransform* root = RootTrans()) engine::Tweens::ShakePosition(root, 1, {10, 10, 10}, 10, 90, true);
    for (auto& ref : m_ExplosiveEffectClose) {
        engine::Image* e = ref.Get();
        if (!e) continue;
        if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_smallExplode, 0.5f);
        e->SetEnabled(true);
        engine::Tweens::NewSequence()
            .Append(engine::Tweens::Scale(e->GetTransform(), engine::Vector3{2, 2, 2}, 0.5f))
            .Append(engine::Tweens::Fade(e, 0, 0.5f))
            .SetTarget(e);
    }
}

void Level6::GameOver() {
    if (m_GameFinish) return;
    Failed(0, 1);
    m_PointerRotateTweener.Kill();
    if (!m_Pointer) return;
    engine::Ref<engine::Image> blast = m_ExplosiveEffect;
    engine::Tweens::NewSequence()
        .AppendInterval(0.5f)
        .Append(engine::Tweens::LocalRotate(m_Pointer.Get(), {0, 0, 0}, 0.5f, engine::RotateMode::FullTurns).SetEase(engine::Ease::Linear))
        .AppendCallback([blast] {
            engine::Image* e = blast.Get();
            if (!e) return;
            e->SetEnabled(true);
            if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_bigExplode, 1);
            engine::Tweens::NewSequence()
                .Append(engine::Tweens::Scale(e->GetTransform(), engine::Vector3{2, 2, 2}, 0.5f))
                .Append(engine::Tweens::Fade(e, 0, 0.5f))
                .SetTarget(e);
        })
        .SetTarget(this);
}

}  // namespace quelt
