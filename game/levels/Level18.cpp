/*
 * Runs a puzzle of two batteries, sliding covers and a crank, driven by pointer events bound in
 * OnInit. Both batteries go through the same code: the handlers pass a number, and Of turns it
 * into that battery's parts and flags. A drop sends the battery to the compartment or back to its
 * container, and the flags it sets decide what turning the crank does. RockerDrag adds up the
 * angle of one drag, which either charges the battery that is in or ends the attempt. Success is
 * judged only after a returned battery's cover has slid shut, once both batteries are marked as
 * put.
 */
#include "game/levels/Level18.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::Ease;
using engine::EventTriggerType;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr float kHubY = -50;           // the hub in m_Canvas
// Degrees of crank per pixel of finger path: a move of 50 pixels turns it 10 degrees, so the 1440
// degrees of a full charge take 7200 pixels in one drag.
constexpr float kDegreesPerPixel = 0.2f;
constexpr float kCoverOpenX = 55;      // the holder's covers slide this far aside (1 left, 2 right)
constexpr float kCoverOnDoorOpenY = 58;
constexpr float kInDoorAngle = 90;
constexpr Vector3 kRockerThrown{480, -150, 0};
constexpr float kBallDown = -400;

float ReadAngle(const engine::Transform* t) { return t->GetLocalEulerAngles().z; }
}  // namespace

void Level18::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_BatteryCover1", m_BatteryCover1);
    r.Required("m_BatteryCover2", m_BatteryCover2);
    r.Required("m_BatteryCoverOnDoor", m_BatteryCoverOnDoor);
    r.Required("m_Battery1", m_Battery1);
    r.Required("m_Battery2", m_Battery2);
    r.Required("m_BatteryContainer1", m_BatteryContainer1);
    r.Required("m_BatteryContainer2", m_BatteryContainer2);
    r.Required("m_BatteryContainerOnDoor", m_BatteryContainerOnDoor);
    r.Required("m_DragBattery", m_DragBattery);
    r.Required("m_DragEndBattery", m_DragEndBattery);
    r.Required("m_Canvas", m_Canvas);
    r.Required("m_Rocker", m_Rocker);
    r.Required("m_Charge", m_Charge);
    r.Required("m_LightingBall", m_LightingBall);
    r.Required("m_ChargeMeter", m_ChargeMeter);
    r.Required("m_BatteryCharged", m_BatteryCharged);
}

void Level18::OnInit() {
    LevelBase::OnInit();
    // These checks only log and the level still starts; ShowCharge tests the gauge list's size
    // itself because of that.
    if (m_BatteryCharged.size() != 2) engine::Log::Error("Level18: m_BatteryCharged needs the two batteries' full gauges");
    if (m_DragBattery->GetGameObject()->GetName() != "DragBattery")
        engine::Log::Error("Level18: the drag layer must be named DragBattery");
    Bind(m_BatteryCover1.Get(), EventTriggerType::PointerClick, [this](auto& d) { BatteryCover1Click(d); });
    Bind(m_BatteryCover2.Get(), EventTriggerType::PointerClick, [this](auto& d) { BatteryCover2Click(d); });
    Bind(m_BatteryCoverOnDoor.Get(), EventTriggerType::PointerClick, [this](auto& d) { BatteryCoverOnDoorClick(d); });
    // The covers' arrows show the way they slide: a swipe along them opens a cover as a tap does
    // (a cover takes the drag so that its end reaches it).
    for (engine::Image* cover : {m_BatteryCover1.Get(), m_BatteryCover2.Get(), m_BatteryCoverOnDoor.Get()})
        Bind(cover, EventTriggerType::Drag, [] {});
    Bind(m_BatteryCover1.Get(), EventTriggerType::EndDrag, [this](auto& d) { BatteryCover1Click(d); });
    Bind(m_BatteryCover2.Get(), EventTriggerType::EndDrag, [this](auto& d) { BatteryCover2Click(d); });
    Bind(m_BatteryCoverOnDoor.Get(), EventTriggerType::EndDrag, [this](auto& d) { BatteryCoverOnDoorClick(d); });
    Bind(m_Battery1.Get(), EventTriggerType::Drag, [this](auto& d) { Battery1Drag(d); });
    Bind(m_Battery1.Get(), EventTriggerType::EndDrag, [this](auto& d) { Battery1DragEnd(d); });
    Bind(m_Battery2.Get(), EventTriggerType::Drag, [this](auto& d) { Battery2Drag(d); });
    Bind(m_Battery2.Get(), EventTriggerType::EndDrag, [this](auto& d) { Battery2DragEnd(d); });
    Bind(m_Rocker.Get(), EventTriggerType::Drag, [this](auto& d) { RockerDrag(d); });
    Bind(m_Rocker.Get(), EventTriggerType::EndDrag, [this](auto& d) { RockerDragEnd(d); });
}

// The image, container and cover come back as raw pointers, but the three flags are references to
// the level's own members, so writing b.put or Of(n).inDoor changes the level. Any number other
// than 1 means battery 2. Delayed callbacks keep n and call Of again after checking self, rather
// than holding on to these references.
Level18::Battery Level18::Of(int n) {
    if (n == 1)
        return {m_Battery1.Get(), m_BatteryContainer1.Get(), m_BatteryCover1.Get(), m_IsBattery1InDoor, m_IsBattery1Over,
                m_IsBattery1Put};
    return {m_Battery2.Get(), m_BatteryContainer2.Get(), m_BatteryCover2.Get(), m_IsBattery2InDoor, m_IsBattery2Over,
            m_IsBattery2Put};
}

// --- covers ---------------------------------------------------------------------------------------

void Level18::BatteryCover1Click(engine::PointerEventData&) { CoverClick(1, -kCoverOpenX); }
void Level18::BatteryCover2Click(engine::PointerEventData&) { CoverClick(2, kCoverOpenX); }

// The battery under the cover takes touches only once the cover has finished its half-second
// slide. Until then a drag cannot start on it, because BatteryDragEnd switched its raycast target
// off when it was last dropped.
void Level18::CoverClick(int n, float openX) {
    engine::Transform* cover = Of(n).cover->GetTransform();
    engine::Ref<engine::Image> battery = Of(n).image;
    Tweens::Kill(cover);  // a cover still closing is opened from where it is
    Tweens::LocalMoveX(cover, openX, 0.5f).OnComplete([battery] {
        if (battery) battery->SetRaycastTarget(true);
    });
}

void Level18::BatteryCoverOnDoorClick(engine::PointerEventData&) { OpenCoverOnDoor(); }

void Level18::OpenCoverOnDoor() {
    engine::Transform* cover = m_BatteryCoverOnDoor->GetTransform();
    Tweens::Kill(cover);
    engine::Ref<Level18> self = this;
    // The flag waits for the end of the slide, so a battery dropped while the cover is still
    // moving for the first time is sent back to its container.
    Tweens::LocalMoveY(cover, kCoverOnDoorOpenY, 0.5f).OnComplete([self] {
        if (self) self->m_IsCoverOnDoorOpen = true;
    });
    // A battery lying in the compartment can be grabbed at once, without waiting for the slide as
    // the holder's batteries do. This is also how a charged battery is released, since RockerDrag
    // calls this method at full charge.
    if (m_IsBattery1InDoor)
        m_Battery1->SetRaycastTarget(true);
    else if (m_IsBattery2InDoor)
        m_Battery2->SetRaycastTarget(true);
}

// --- batteries ------------------------------------------------------------------------------------

void Level18::Battery1Drag(engine::PointerEventData& d) { BatteryDrag(1, d); }
void Level18::Battery1DragEnd(engine::PointerEventData& d) { BatteryDragEnd(1, d); }
void Level18::Battery2Drag(engine::PointerEventData& d) { BatteryDrag(2, d); }
void Level18::Battery2DragEnd(engine::PointerEventData& d) { BatteryDragEnd(2, d); }

void Level18::BatteryDrag(int n, engine::PointerEventData& data) {
    engine::Transform* battery = Of(n).image->GetTransform();
    if (battery->GetParent() != m_DragBattery.Get()) {
        // Onto the top layer, so that it is drawn over the covers while it is carried; its
        // running tweens are called off, the finger has it now.
        Tweens::Kill(battery);
        battery->SetParent(m_DragBattery.Get(), false);
    }
    // Set after the change of parent, which keeps the local values and would otherwise leave the
    // battery away from the finger.
    battery->SetPosition(engine::RectTransformUtility::ScreenPointToWorldPoint(data.position));
}

// The drop point decides where the battery goes: to the compartment if its cover is open and it is
// the nearer of the two places, otherwise home. Touches are switched off in both cases, and
// opening the cover over the battery turns them on again.
void Level18::BatteryDragEnd(int n, engine::PointerEventData& data) {
    Battery b = Of(n);
    engine::Transform* battery = b.image->GetTransform();
    battery->SetParent(m_DragEndBattery.Get(), false);
    Vector3 at = engine::RectTransformUtility::ScreenPointToWorldPoint(data.position);
    battery->SetPosition(at);
    b.image->SetRaycastTarget(false);

    engine::Ref<Level18> self = this;
    Vector3 door = m_BatteryContainerOnDoor->GetPosition();
    Vector3 home = b.container->GetPosition();
    // The comparison is strict, so a drop equally far from both places goes home. With the
    // compartment 120 units away and the container 300, the battery goes in.
    if (m_IsCoverOnDoorOpen && (door - at).Magnitude() < (home - at).Magnitude()) {
        Tweens::LocalRotate(battery, {0, 0, kInDoorAngle}, 0.3f);
        // The battery counts as in the compartment only when it arrives, 0.3 seconds after the
        // drop; the cover starts closing over it at the same moment. The crank therefore cannot
        // charge it while it is still on its way.
        Tweens::Move(battery, door, 0.3f).OnComplete([self, n] {
            if (!self || self->m_GameFinish) return;
            engine::Transform* cover = self->m_BatteryCoverOnDoor->GetTransform();
            Tweens::Kill(cover);
            Tweens::LocalMoveY(cover, 0, 0.5f);
            self->Of(n).inDoor = true;
        });
        return;
    }
    // Only a charged battery counts as put back. Its cover then stops taking touches, so it can be
    // neither tapped nor swiped open again. An uncharged battery goes home the same way but keeps
    // its cover working for another try.
    if (b.over) {
        b.put = true;
        b.cover->SetRaycastTarget(false);
    }
    b.inDoor = false;
    Tweens::LocalRotate(battery, {0, 0, 0}, 0.3f);
    // The move takes 0.3 seconds and the cover 0.5, so the verdict falls about 0.8 seconds after
    // the drop. The put flag is already set by then; the delay lets the player see the cover close
    // first.
    Tweens::Move(battery, home, 0.3f).OnComplete([self, n] {
        if (!self || self->m_GameFinish) return;
        engine::Transform* cover = self->Of(n).cover->GetTransform();
        Tweens::Kill(cover);
        Tweens::LocalMoveX(cover, 0, 0.5f).OnComplete([self] {
            if (self && !self->m_GameFinish) self->IsSuccess();
        });
    });
    // Called after inDoor is cleared, so the meter reads empty if no battery is left in the
    // compartment.
    ShowCharge();
}

// --- the crank ------------------------------------------------------------------------------------

void Level18::RockerDrag(engine::PointerEventData& data) {
    // The hand has the crank: a spring-back still under way gives way to it.
    m_SpringBack.Kill();
    m_IsPlayCharge = false;
    // Where the finger that turns the crank is, whatever other fingers do.
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_Canvas.Get(), data.position, &m_MouseLocalPositiom);
    float x = m_MouseLocalPositiom.x, y = m_MouseLocalPositiom.y;
    float dx = data.delta.x, dy = data.delta.y;
    bool ccw, cw;
    // The finger's quadrant around the hub decides which way a move turns the crank. In the upper
    // right, left and up is counter-clockwise, right and down is clockwise. A move that mixes the
    // two, such as right and up there, sets neither and turns nothing.
    if (x > 0) {
        if (y > kHubY) {  // upper right
            ccw = dx <= 0 && dy >= 0;
            cw = dx >= 0 && dy <= 0;
        } else {  // lower right
            ccw = dx >= 0 && dy >= 0;
            cw = dx <= 0 && dy <= 0;
        }
    } else if (y >= kHubY) {  // upper left
        ccw = dx <= 0 && dy <= 0;
        cw = dx >= 0 && dy >= 0;
    } else {  // lower left
        ccw = dx >= 0 && dy <= 0;
        cw = dx <= 0 && dy >= 0;
    }
    // The step is the length of the move, not the angle swept around the hub: a delta of (-30, 40)
    // is 50 pixels and gives 10 degrees wherever the finger is.
    float step = kDegreesPerPixel * std::sqrt(dx * dx + dy * dy);
    engine::Transform* rocker = m_Rocker->GetTransform();
    // A zero delta satisfies both tests; counter-clockwise is tried first, with a step of 0, so
    // the angle stays as it was.
    if (ccw) {
        rocker->SetLocalEulerAngles({0, 0, ReadAngle(rocker) + step});
        m_RotateSum += step;
        m_IsPlayCharge = true;
        if (!EffectPlaying()) PlaySound(SoundName::effect_flash);
    } else if (cw) {
        rocker->SetLocalEulerAngles({0, 0, ReadAngle(rocker) - step});
        // Turning back takes charge away, so the thresholds below look at the net angle: 200
        // degrees forward and 100 back leave 100.
        m_RotateSum -= step;
    }

    // Reaching 1440 marks the battery in the compartment as charged, and opening the cover lets
    // the player take it out.
    if (m_RotateSum >= kCharged) {
        if (m_IsBattery1InDoor) {
            m_IsBattery1Over = true;
        } else if (m_IsBattery2InDoor) {
            m_IsBattery2Over = true;
        }
        OpenCoverOnDoor();
    }
    ShowCharge();
    if (m_RotateSum >= kDeadly && !m_IsBattery1InDoor && !m_IsBattery2InDoor) GameOver();

    engine::Image* spark = m_Charge.Get();
    // Each move restarts the spark's one-second fade, so the image is switched off one second
    // after the last counter-clockwise move, or at once by any other move.
    Tweens::Kill(spark);
    if (m_IsPlayCharge) {
        spark->SetEnabled(true);
        engine::Ref<engine::Image> s = spark;
        Tweens::Fade(spark, 1, 1).OnComplete([s] {
            if (s) s->SetEnabled(false);
        });
    } else {
        spark->SetEnabled(false);
    }
}

// The result is an absolute angle for a tween in full turns. After 800 degrees a crank that began
// at 0 stands at 80, and the target -720 is 800 degrees back. After -400 it reads 320, and the
// target 720 is 400 degrees forward. Beyond a full charge the target is simply 0, which skips the
// whole turns.
float Level18::SpringBackAngle(float sum) {
    if (sum > 0 && sum <= kCharged) return -360 * std::trunc(sum / 360);
    if (sum < 0) return 360 * std::trunc(-sum / 360) + 360;
    return 0;
}

void Level18::RockerDragEnd(engine::PointerEventData&) {
    engine::Transform* rocker = m_Rocker->GetTransform();
    m_SpringBack.Kill();
    // The target is worked out from the sum, so this must come before the sum is cleared. The
    // tween is kept so that the next drag or GameOver can stop it.
    m_SpringBack = Tweens::LocalRotate(rocker, {0, 0, SpringBackAngle(m_RotateSum)}, 1, engine::RotateMode::FullTurns);
    // The charge counts within one drag only: it is gone the moment the crank is let go.
    m_RotateSum = 0;
    ShowCharge();
}

// The meter shows this drag's turns towards a full charge while a battery is in the compartment;
// each battery's own gauge shows whether it is charged.
void Level18::ShowCharge() {
    bool battery = m_IsBattery1InDoor || m_IsBattery2InDoor;
    // Clamped because the sum can be negative after clockwise turns or go past 1440; 360 degrees
    // fill a quarter of the meter.
    m_ChargeMeter->SetFillAmount(battery ? std::clamp(m_RotateSum / kCharged, 0.f, 1.f) : 0.f);
    for (int n = 1; n <= 2; ++n)
        if (size_t(n) <= m_BatteryCharged.size()) m_BatteryCharged[size_t(n - 1)]->SetEnabled(Over(n));
}

// --- verdicts -------------------------------------------------------------------------------------

void Level18::IsSuccess() {
    if (m_IsBattery1Put && m_IsBattery2Put) OpenDoor();
}

void Level18::OpenDoor() {
    if (m_GameFinish) return;
    m_BatteryCover2->GetGameObject()->SetActive(false);
    m_BatteryContainer2->GetGameObject()->SetActive(false);
    Success(0);
}

void Level18::GameOver() {
    if (m_GameFinish) return;
    Failed(0, 0.2f);
    PlaySound(SoundName::effect_flash);
    // A spring-back still running would turn the same crank against the throw below.
    m_SpringBack.Kill();
    engine::Transform* rocker = m_Rocker->GetTransform();
    engine::Ref<engine::Image> ball = m_LightingBall;
    Tweens::LocalMove(rocker, kRockerThrown, 0.3f).SetEase(Ease::Linear);
    // The ball shows only when the crank has finished its 0.3 second flight, then drops and grows
    // to three times its size in 0.2 seconds.
    Tweens::LocalRotate(rocker, {0, 0, 360}, 0.3f, engine::RotateMode::FullTurns).SetEase(Ease::Linear).OnComplete([ball] {
        if (!ball) return;
        ball->SetEnabled(true);
        Tweens::LocalMoveY(ball->GetTransform(), kBallDown, 0.2f);
        Tweens::Scale(ball->GetTransform(), 3.f, 0.2f);
    });
}

}  // namespace quelt
