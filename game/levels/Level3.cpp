/*
 * Runs a gear puzzle in which one big and two small gears are dragged onto numbered fixing points.
 * PickUp frees the gear's slot and stops what it was driving; Drop reserves the nearest free slot,
 * and when the snap ends Evaluate looks at which slots are filled. Turn starts a gear in step with
 * the one that drives it, so chains are started from the driving gear outwards. The left fixed
 * gear decides the result: turned counter-clockwise it opens the door, turned clockwise it ends
 * the attempt.
 */
#include "game/levels/Level3.h"

#include "engine/anim/TemplateAnimation.h"
#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"

namespace quelt {

using engine::EventTriggerType;

namespace {
// Seconds per turn. The factors passed to Turn follow from these: a small gear drives the big one
// at 3/6 = 0.5, the big one a small one at 6/3 = 2, a small one the left gear at 3/4 = 0.75.
// Changing a period means changing those factors too, or the teeth drift apart.
constexpr float kBigPeriod = 6;
constexpr float kSmallPeriod = 3;
constexpr float kLeftPeriod = 4;
}  // namespace

void Level3::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_GearFixPoint", m_GearFixPoint);
    r.Required("m_UnfixedBigGear", m_UnfixedBigGear);
    r.Required("m_UnfixedSamllGear1", m_UnfixedSamllGear1);
    r.Required("m_UnfixedSamllGear2", m_UnfixedSamllGear2);
    r.Required("m_UnfixedBigGearTrigger", m_UnfixedBigGearTrigger);
    r.Required("m_UnfixedSamllGear1Trigger", m_UnfixedSamllGear1Trigger);
    r.Required("m_UnfixedSamllGear2Trigger", m_UnfixedSamllGear2Trigger);
    r.Required("m_RightFixGear", m_RightFixGear);
    r.Required("m_LeftFixGear", m_LeftFixGear);
    r.Required("m_LeftFixGearTrigger", m_LeftFixGearTrigger);
    r.Required("m_PutGear", m_PutGear);
    r.Required("m_Click", m_Click);
    r.Required("m_ExitOpen", m_ExitOpen);
    r.Required("m_RotatingFlywheel", m_RotatingFlywheel);
    r.Required("m_TopWood", m_TopWood);
    r.Required("m_BelowWood", m_BelowWood);
    r.Required("m_TopPool", m_TopPool);
    r.Required("m_BelowPool", m_BelowPool);
    r.Field("m_SnapStep", m_SnapStep);
}

void Level3::Awake() { StartRoutine(StartGearSound()); }

engine::Routine Level3::StartGearSound() {
    co_await engine::WaitSeconds(1);
    if (m_GameFinish) co_return;  // settled within the first second: no gear sound over the verdict
    PlayLoop(SoundName::effect_gear);
}

void Level3::OnInit() {
    LevelBase::OnInit();
    Bind(m_UnfixedBigGearTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { BigGearDrag(d); });
    Bind(m_UnfixedSamllGear1Trigger.Get(), EventTriggerType::Drag, [this](auto& d) { SmallGear1Drag(d); });
    Bind(m_UnfixedSamllGear2Trigger.Get(), EventTriggerType::Drag, [this](auto& d) { SmallGear2Drag(d); });
    Bind(m_UnfixedBigGearTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { BigGearDragEnd(d); });
    Bind(m_UnfixedSamllGear1Trigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { SmallGear1DragEnd(d); });
    Bind(m_UnfixedSamllGear2Trigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { SmallGear2DragEnd(d); });
}

// Returned by reference so that Turn can store a new tween in the member and Stop can kill it
// there. The default case is the left fixed gear, here and in Picture and Holder.
engine::Tween& Level3::TweenOf(Gear gear) {
    switch (gear) {
        case Gear::Big: return m_BigGearTweenerRotate;
        case Gear::Small1: return m_SamllGear1TweenerRotate;
        case Gear::Small2: return m_SamllGear2TweenerRotate;
        default: return m_LeftFixGearTweenerRotate;
    }
}

engine::RectTransform* Level3::Picture(Gear gear) const {
    switch (gear) {
        case Gear::Big: return m_UnfixedBigGear.Get();
        case Gear::Small1: return m_UnfixedSamllGear1.Get();
        case Gear::Small2: return m_UnfixedSamllGear2.Get();
        default: return m_LeftFixGear.Get();
    }
}

engine::RectTransform* Level3::Holder(Gear gear) const {
    switch (gear) {
        case Gear::Big: return m_UnfixedBigGearTrigger.Get();
        case Gear::Small1: return m_UnfixedSamllGear1Trigger.Get();
        case Gear::Small2: return m_UnfixedSamllGear2Trigger.Get();
        default: return m_LeftFixGearTrigger.Get();
    }
}

// A slot of -1 means the gear is on no fixing point. The left gear has no slot, so it gets a
// shared dummy that is reset to -1 on each call and keeps nothing written to it.
int& Level3::SlotOf(Gear gear) {
    static int none = -1;
    switch (gear) {
        case Gear::Big: return m_Bigindex;
        case Gear::Small1: return m_SmallIndex1;
        case Gear::Small2: return m_SmallIndex2;
        default: return none = -1;
    }
}

// The cast is needed because TweenOf returns a changeable reference; the tween is only read here.
bool Level3::IsTurning(Gear gear) const { return const_cast<Level3*>(this)->TweenOf(gear).IsPlaying(); }

// Places the gear's picture at a times the driver's angle plus b, then spins its holder without
// end. The factor is negative because meshing gears turn opposite ways. With the driver at 40, a =
// -2 and b = 20, the picture starts at -60.
void Level3::Turn(Gear gear, engine::RectTransform* driver, float a, float b, bool clockwise) {
    engine::RectTransform* holder = Holder(gear);
    engine::RectTransform* picture = Picture(gear);
    // The driver's angle as seen on screen, its holder's turn included, so that a gear that is
    // already turning hands on the right phase.
    float driverAngle = driver->GetEulerAngles().z;
    TweenOf(gear).Kill();
    // The holder is set to zero before the picture's angle is set in world terms; the other way
    // round, the reset could turn the picture out of phase again.
    holder->SetLocalEulerAngles({0, 0, 0});
    picture->SetEulerAngles({0, 0, a * driverAngle + b});
    float period = gear == Gear::Big ? kBigPeriod : gear == Gear::Left ? kLeftPeriod : kSmallPeriod;
    // A full turn ends where it began, so restarting the loop shows no jump. A negative z angle is
    // clockwise.
    TweenOf(gear) = engine::Tweens::LocalRotate(holder, {0, 0, clockwise ? -360.f : 360.f}, period, engine::RotateMode::FullTurns)
                        .SetEase(engine::Ease::Linear)
                        .SetLoops(-1, engine::LoopType::Restart);
}

void Level3::Stop(Gear gear) { TweenOf(gear).Kill(); }

// Called for each drag event, but the slot is cleared on the first one, so the stopping of driven
// gears below happens once per pick-up.
void Level3::PickUp(Gear gear, engine::PointerEventData& data) {
    engine::RectTransform* holder = Holder(gear);
    Stop(gear);
    engine::Tweens::Kill(holder);  // a snap still under way is called off with its evaluation
    int& slot = SlotOf(gear);
    // With the big gear leaving slot 4, a small gear in slot 0 keeps turning, since the right
    // fixed gear drives it directly. In the same way the big gear in slot 4 keeps turning when a
    // small one leaves slot 0.
    if (gear == Gear::Big && slot == 4) {
        if (m_SmallIndex1 != 0) Stop(Gear::Small1);
        if (m_SmallIndex2 != 0) Stop(Gear::Small2);
        Stop(Gear::Left);
    } else if (gear != Gear::Big && slot == 0) {
        if (m_Bigindex != 4) Stop(Gear::Big);
        Stop(gear == Gear::Small1 ? Gear::Small2 : Gear::Small1);
        Stop(Gear::Left);
    }
    if (gear == Gear::Small2 && !m_IsSetParent) {
        holder->SetParent(m_PutGear.Get(), false);
        m_IsSetParent = true;
    }
    slot = -1;
    // Follows the change of parent, which keeps local values and would otherwise shift the gear
    // away from the finger.
    holder->SetPosition(engine::RectTransformUtility::ScreenPointToWorldPoint(data.position));
}

// Returns the nearest free slot, or -1 if none is close enough. The distance is squared and
// measured in snap steps, so the limit of 100 means less than 10 steps: with a step of 2, a gear
// 15 units away gives 225 / 4 = 56.25 and snaps, while one 20 units away gives exactly 100 and
// does not.
int Level3::FindSlot(engine::Vector3 world) {
    m_MinDistance = 100;
    m_MinIndex = -1;
    float step = m_SnapStep > 0 ? m_SnapStep : 1;
    for (int i = 0; i < int(m_GearFixPoint.size()); ++i) {
        // Slots held by any of the three gears are skipped. The dropped gear gave up its own in
        // PickUp, so it can go back to the same place.
        if (i == m_Bigindex || i == m_SmallIndex1 || i == m_SmallIndex2) continue;
        engine::Vector3 d = m_GearFixPoint[i]->GetPosition() - world;
        float squared = (d.x * d.x + d.y * d.y) / (step * step);
        if (squared < m_MinDistance) {
            m_MinDistance = squared;
            m_MinIndex = i;
        }
    }
    return m_MinIndex;
}

void Level3::Drop(Gear gear) {
    engine::RectTransform* holder = Holder(gear);
    int slot = FindSlot(holder->GetPosition());
    if (slot < 0) return;  // left loose where it was dropped
    // Reserved before the half-second move starts, so a gear dropped meanwhile cannot choose the
    // same slot.
    SlotOf(gear) = slot;
    engine::Ref<Level3> self = this;
    engine::Tweens::Move(holder, m_GearFixPoint[slot]->GetPosition(), 0.5f).OnComplete([self, gear] {
        // Another gear may have settled the attempt while this one was snapping.
        if (self && !self->m_GameFinish) self->Evaluate(gear);
    });
}

// Any of the three gears can be the last to arrive, so each arrangement is recognised from
// whichever gear has just landed. The big gear is handled here, the small ones in EvaluateSmall.
void Level3::Evaluate(Gear gear) {
    if (gear == Gear::Small1) return EvaluateSmall(Gear::Small1, Gear::Small2);
    if (gear == Gear::Small2) return EvaluateSmall(Gear::Small2, Gear::Small1);
    engine::RectTransform* drive = m_RightFixGear.Get();
    switch (m_Bigindex) {
        case 1: {
            // Falls back to the second small gear when neither is in slot 0; the value is used
            // only in the branches that have found one there.
            Gear in0 = m_SmallIndex1 == 0 ? Gear::Small1 : Gear::Small2;
            bool chain = (m_SmallIndex1 == 0 && m_SmallIndex2 == 2) || (m_SmallIndex2 == 0 && m_SmallIndex1 == 2);
            if (chain) {
                Gear in2 = in0 == Gear::Small1 ? Gear::Small2 : Gear::Small1;
                // The order matters, as each call reads the picture the previous one has just
                // placed. With the gear in slot 0 at 30 degrees, the big one is set to -15, the
                // next small one to 30 and the left gear to -22.5.
                Turn(Gear::Big, Picture(in0), -0.5f, 0, false);
                Turn(in2, Picture(Gear::Big), -2, 0, true);
                Turn(Gear::Left, Picture(in2), -0.75f, 0, false);
                OpenDoor();
            } else if (m_SmallIndex1 == 0 || m_SmallIndex2 == 0) {
                Turn(Gear::Big, Picture(in0), -0.5f, 0, false);
            }
            break;
        }
        case 3:
            if (m_SmallIndex1 == 0 || m_SmallIndex2 == 0) {
                Gear in0 = m_SmallIndex1 == 0 ? Gear::Small1 : Gear::Small2;
                // In slot 3 the big gear drives the left one directly, with no second small gear
                // between them. One gear fewer reverses the left gear, which makes this
                // arrangement a losing one.
                Turn(Gear::Big, Picture(in0), -0.5f, 7.5f, false);
                Turn(Gear::Left, Picture(Gear::Big), 1 / -0.6666667f, 7.5f, true);
                GameOver();
            }
            break;
        case 4:
            // In slot 4 the big gear is driven by the right fixed gear itself and turns with no
            // small gear placed. A small one in slot 5 then passes the motion on to the left gear
            // the wrong way.
            Turn(Gear::Big, drive, 1 / -1.5f, 0, true);
            if (m_SmallIndex1 == 5 || m_SmallIndex2 == 5) {
                Gear in5 = m_SmallIndex1 == 5 ? Gear::Small1 : Gear::Small2;
                Turn(in5, Picture(Gear::Big), -2, 20, false);
                Turn(Gear::Left, Picture(in5), -0.75f, 20, true);
                GameOver();
            }
            break;
        default: break;
    }
}

// Here s is the small gear that has just landed and o the other one, so one method serves both.
void Level3::EvaluateSmall(Gear s, Gear o) {
    int& other = SlotOf(o);
    switch (SlotOf(s)) {
        case 5:
            if (m_Bigindex == 4) {
                Turn(s, Picture(Gear::Big), -2, 20, false);
                Turn(Gear::Left, Picture(s), -0.75f, 20, true);
                GameOver();
            }
            break;
        case 0:
            // Slot 0 is next to the right fixed gear, so a small gear there turns whatever else is
            // placed. It must start before the big gear takes its phase from it.
            Turn(s, m_RightFixGear.Get(), -1 / 0.75f, 0, true);
            if (m_Bigindex == 3) {
                Turn(Gear::Big, Picture(s), -0.5f, 7.5f, false);
                Turn(Gear::Left, Picture(Gear::Big), 1 / -0.6666667f, 7.5f, true);
                GameOver();
            } else if (m_Bigindex == 1) {
                // With the big gear in slot 1 but slot 2 empty, the motion stops at the big gear
                // and the attempt goes on.
                Turn(Gear::Big, Picture(s), -0.5f, 0, false);
                if (other == 2) {
                    Turn(o, Picture(Gear::Big), -2, 0, true);
                    Turn(Gear::Left, Picture(o), -0.75f, 0, false);
                    OpenDoor();
                }
            }
            break;
        case 2:
            // Fills the last gap of the winning chain: the other two gears are placed already, so
            // only this gear and the left one are started.
            if (other == 0 && m_Bigindex == 1) {
                Turn(s, Picture(Gear::Big), -2, 0, true);
                Turn(Gear::Left, Picture(s), -0.75f, 0, false);
                OpenDoor();
            }
            break;
        default: break;
    }
}

// Plays the element's first clip. A missing animation only leaves a warning, so it does not hold
// up the verdict.
void Level3::StartTemplateAnimation(engine::Component* element) {
    auto* anim = element->GetComponent<engine::TemplateAnimation>();
    if (!anim || anim->Clips().empty()) {
        engine::Log::Warning("Level3: " + element->GetGameObject()->GetName() + " has no template animation to start");
        return;
    }
    anim->Play(anim->Clips().front().name);
}

void Level3::OpenDoor() {
    Success(2);
    // The casts give the list a single element type, which the loop over an initializer list
    // needs.
    for (engine::Component* c : {static_cast<engine::Component*>(m_TopWood.Get()), static_cast<engine::Component*>(m_BelowWood.Get()),
                                 static_cast<engine::Component*>(m_TopPool.Get()), static_cast<engine::Component*>(m_BelowPool.Get())})
        StartTemplateAnimation(c);
    m_Click->SetEnabled(true);
    // The gear sound runs on through the two-second fade and stops with it.
    engine::Tweens::Fade(m_Click.Get(), 0, 2).OnComplete([] { StopLoop(); });
}

void Level3::GameOver() {
    Failed(0, 0.6f);
    for (engine::Image* i : {m_Click.Get(), m_ExitOpen.Get(), m_RotatingFlywheel.Get()}) i->SetEnabled(true);
    PlaySound(SoundName::effect_frisbee);
    StartTemplateAnimation(m_RotatingFlywheel.Get());
    // The loop stops when the flywheel has grown to five times its size, half a second after the
    // failure.
    engine::Tweens::Scale(m_RotatingFlywheel->GetTransform(), engine::Vector3{5, 5, 5}, 0.5f).OnComplete([] { StopLoop(); });
}

void Level3::BigGearDrag(engine::PointerEventData& d) { PickUp(Gear::Big, d); }
void Level3::SmallGear1Drag(engine::PointerEventData& d) { PickUp(Gear::Small1, d); }
void Level3::SmallGear2Drag(engine::PointerEventData& d) { PickUp(Gear::Small2, d); }
void Level3::BigGearDragEnd(engine::PointerEventData&) { Drop(Gear::Big); }
void Level3::SmallGear1DragEnd(engine::PointerEventData&) { Drop(Gear::Small1); }
void Level3::SmallGear2DragEnd(engine::PointerEventData&) { Drop(Gear::Small2); }

}  // namespace quelt
