/*
 * Runs a bomb timer against the player's scissors and two sliding sheets. Enter and exit events
 * keep the set of pointers over each wire, and letting go of the scissors looks its own pointer up
 * there to decide on a cut. Dragging a sheet far enough latches its flag, but the door is decided
 * on release. A cut or the end of the hand's turn leads to GameOver, both flags together to
 * OpenDoor.
 */
#include "game/levels/Level6.h"

#include <algorithm>

#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/core/MyUtility.h"

namespace quelt {

using engine::EventTriggerType;

void Level6::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_Pointer", m_Pointer);
    r.Required("m_RedTrigger", m_RedTrigger);
    r.Required("m_YellowTrigger", m_YellowTrigger);
    r.Required("m_BlueTrigger", m_BlueTrigger);
    r.Required("m_LineGood", m_LineGood);
    r.Required("m_RedLineBreak", m_RedLineBreak);
    r.Required("m_BlueLineBreak", m_BlueLineBreak);
    r.Required("m_YellowLineBreak", m_YellowLineBreak);
    r.Required("m_ExplosiveEffect", m_ExplosiveEffect);
    r.Required("m_ExplosiveEffectClose", m_ExplosiveEffectClose);
    r.Required("m_Shear", m_Shear);
    r.Required("m_ShearTrigger", m_ShearTrigger);
    r.Required("m_TopSheet", m_TopSheet);
    r.Required("m_ButtomSheet", m_ButtomSheet);
    r.Required("m_TopSheetTrigger", m_TopSheetTrigger);
    r.Required("m_ButtomSheetTrigger", m_ButtomSheetTrigger);
}

void Level6::OnInit() {
    LevelBase::OnInit();
    Bind(m_RedTrigger.Get(), EventTriggerType::PointerEnter, [this](auto& d) { RedLineEnter(d); });
    Bind(m_YellowTrigger.Get(), EventTriggerType::PointerEnter, [this](auto& d) { YellowLineEnter(d); });
    Bind(m_BlueTrigger.Get(), EventTriggerType::PointerEnter, [this](auto& d) { BlueLineEnter(d); });
    Bind(m_RedTrigger.Get(), EventTriggerType::PointerExit, [this](auto& d) { RedLineExit(d); });
    Bind(m_YellowTrigger.Get(), EventTriggerType::PointerExit, [this](auto& d) { YellowLineExit(d); });
    Bind(m_BlueTrigger.Get(), EventTriggerType::PointerExit, [this](auto& d) { BlueLineExit(d); });
    Bind(m_ShearTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { ShearDrag(d); });
    Bind(m_ShearTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { ShearDragEnd(d); });
    Bind(m_TopSheetTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { TopSheetDrag(d); });
    Bind(m_TopSheetTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { TopSheetDragEnd(d); });
    Bind(m_ButtomSheetTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { ButtomSheetDrag(d); });
    Bind(m_ButtomSheetTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { ButtomSheetDragEnd(d); });

    // The timer: one full clockwise turn of the hand in 20 s; the bomb goes off when it completes.
    // The hand runs on after a win: the blast is only for an attempt still open.
    m_PointerRotateTweener = engine::Tweens::LocalRotate(m_Pointer.Get(), {0, 0, -360}, kTimer, engine::RotateMode::FullTurns)
                                 .SetEase(engine::Ease::Linear)
                                 .OnComplete([this] {
                                     if (!m_GameFinish) GameOver();
                                 });
}

// Keyed by pointer id, so a repeated enter from the same pointer counts once.
void Level6::WireEnter(std::set<int>& over, bool& flag, engine::PointerEventData& d) {
    over.insert(d.pointerId);
    flag = true;
}

void Level6::WireExit(std::set<int>& over, bool& flag, engine::PointerEventData& d) {
    over.erase(d.pointerId);
    // With pointers 0 and 1 over the wire, 0 leaving keeps the flag true; it drops when 1 leaves
    // too.
    flag = !over.empty();
}

void Level6::ShearDrag(engine::PointerEventData& data) {
    m_isHoldShear = true;
    // A fall still running from the last release would go on writing y against the pointer.
    m_ShearMoveTweener.Kill();
    m_ShearTriggerMoveTweener.Kill();
    // The last release moved the grip onto the scissors' position, so its rest offset is restored
    // here.
    m_ShearTrigger->GetTransform()->SetLocalPosition({kGripX, kGripY, 0});
    m_Shear->GetTransform()->SetPosition(engine::RectTransformUtility::ScreenPointToWorldPoint(data.position));
}

void Level6::ShearDragEnd(engine::PointerEventData& data) {
    int id = data.pointerId;
    // Red before blue before yellow, where the scissors' own pointer is.
    engine::Image* cut = m_RedPointers.count(id)    ? m_RedLineBreak.Get()
                         : m_BluePointers.count(id) ? m_BlueLineBreak.Get()
                         : m_YellowPointers.count(id) ? m_YellowLineBreak.Get()
                                                      : nullptr;
    // This branch returns early, so after a cut the scissors do not fall and IsHoldShear() stays
    // true.
    if (cut) {
        PlaySound(SoundName::effect_shear);
        MyUtility::Shake(0);
        m_LineGood->SetEnabled(false);
        cut->SetEnabled(true);
        for (engine::Image* w : {m_RedTrigger.Get(), m_YellowTrigger.Get(), m_BlueTrigger.Get()}) w->SetEnabled(false);
        GameOver();
        return;
    }
    m_isHoldShear = false;
    engine::Transform* shear = m_Shear->GetTransform();
    engine::Transform* grip = m_ShearTrigger->GetTransform();
    grip->SetPosition(shear->GetPosition());
    // The time follows the distance: from local y 140 the fall is 700 units, 2 s at 350 a second.
    // Scissors already below kFallTo get 0 instead of a negative time. The grip shares the time
    // and the ease, so both arrive together.
    float seconds = std::max(0.f, (shear->GetLocalPosition().y - kFallTo) / kFallSpeed);
    m_ShearMoveTweener = engine::Tweens::LocalMoveY(shear, kFallTo, seconds).SetEase(engine::Ease::InCubic);
    m_ShearTriggerMoveTweener = engine::Tweens::LocalMoveY(grip, kFallTo, seconds).SetEase(engine::Ease::InCubic);
}

// Drag events come in a stream; starting the sound only when no effect is playing keeps it from
// restarting on each one.
void Level6::PlayDragSound() {
    if (!EffectPlaying()) PlaySound(SoundName::effect_dragBoard);
}

void Level6::TopSheetDrag(engine::PointerEventData& data) {
    PlayDragSound();
    // Only downward movement counts, so a drag cannot pull the sheet open again.
    if (data.delta.y >= 0) return;
    engine::Vector3 p = m_TopSheet->GetLocalPosition();
    // One unit of slack, then a snap to the exact stop: at y 165 a delta of -4 gives 161, which
    // counts as shut and sets 160. The flag then holds until this sheet is released.
    if (p.y + data.delta.y <= kTopShut + 1) {
        m_isSuccessDragTopSheet = true;
        m_TopSheet->SetLocalPosition({0, kTopShut, 0});
    } else {
        m_TopSheet->SetLocalPosition({p.x, p.y + data.delta.y, 0});
    }
}

void Level6::ButtomSheetDrag(engine::PointerEventData& data) {
    PlayDragSound();
    // The mirror of the top sheet: only upward movement counts, and -165 plus 4 gives -161, which
    // snaps to -160.
    if (data.delta.y <= 0) return;
    engine::Vector3 p = m_ButtomSheet->GetLocalPosition();
    if (p.y + data.delta.y >= kButtomShut - 1) {
        m_isSuccessDragButtomSheet = true;
        m_ButtomSheet->SetLocalPosition({0, kButtomShut, 0});
    } else {
        m_ButtomSheet->SetLocalPosition({p.x, p.y + data.delta.y, 0});
    }
}

void Level6::TopSheetDragEnd(engine::PointerEventData&) { SheetDragEnd(true); }
void Level6::ButtomSheetDragEnd(engine::PointerEventData&) { SheetDragEnd(false); }

// Letting go of either sheet opens the door if both flags are set at that moment. Otherwise only
// the released sheet loses its flag and slides back, while the other keeps its own. The two must
// therefore be held shut at the same time, by two pointers.
void Level6::SheetDragEnd(bool top) {
    if (m_isSuccessDragTopSheet && m_isSuccessDragButtomSheet) {
        OpenDoor();
        return;
    }
    (top ? m_isSuccessDragTopSheet : m_isSuccessDragButtomSheet) = false;
    engine::RectTransform* sheet = top ? m_TopSheet.Get() : m_ButtomSheet.Get();
    engine::Image* grip = top ? m_TopSheetTrigger.Get() : m_ButtomSheetTrigger.Get();
    // The grip is off until the sheet is back at rest, so a new drag cannot fight the return
    // tween.
    grip->SetEnabled(false);
    // The callback holds a Ref and tests it, since the image may be gone by the time the slide
    // ends.
    engine::Ref<engine::Image> gripRef(grip);
    engine::Tweens::LocalMoveY(sheet, top ? kTopRest : kButtomRest, 0.2f).OnComplete([gripRef] {
        if (gripRef) gripRef->SetEnabled(true);
    });
}

void Level6::OpenDoor() {
    Success(1);
    // Comes before the loop so that it cannot cut off the explosion sounds started there.
    StopSound();
    // There is no camera to shake: the level's own picture shakes instead.
    if (engine::RectTransform* root = RootTrans()) engine::Tweens::ShakePosition(root, 1, {10, 10, 10}, 10, 90, true);
    for (auto& ref : m_ExplosiveEffectClose) {
        engine::Image* e = ref.Get();
        PlaySound(SoundName::effect_smallExplode, 0.5f);
        e->SetEnabled(true);
        engine::Tweens::NewSequence()
            .Append(engine::Tweens::Scale(e->GetTransform(), engine::Vector3{2, 2, 2}, 0.5f))
            .Append(engine::Tweens::Fade(e, 0, 0.5f))
            .SetTarget(e);
    }
}

// Reached from a cut or from the timer. Killing the hand's tween stops the countdown and frees the
// hand for the turn back to 0. The blast starts after 0.5 s of waiting and 0.5 s of turning, then
// grows for 0.5 s and fades for 0.5 s, so it is over 2 s after the call.
void Level6::GameOver() {
    Failed(0, 1);
    m_PointerRotateTweener.Kill();
    // The sequence is the level's own and dies with it, and the blast with it.
    engine::Tweens::NewSequence()
        .AppendInterval(0.5f)
        .Append(engine::Tweens::LocalRotate(m_Pointer.Get(), {0, 0, 0}, 0.5f, engine::RotateMode::FullTurns).SetEase(engine::Ease::Linear))
        .AppendCallback([this] {
            engine::Image* e = m_ExplosiveEffect.Get();
            e->SetEnabled(true);
            PlaySound(SoundName::effect_bigExplode);
            engine::Tweens::NewSequence()
                .Append(engine::Tweens::Scale(e->GetTransform(), engine::Vector3{2, 2, 2}, 0.5f))
                .Append(engine::Tweens::Fade(e, 0, 0.5f))
                .SetTarget(e);
        })
        .SetTarget(this);
}

}  // namespace quelt
