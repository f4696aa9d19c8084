/*
 * Runs a balance puzzle: the player carries fruits by hand, physics takes them over on release,
 * and the weights in the two baskets decide the outcome. A drag switches a fruit's gravity off and
 * its end switches it on; 0.3 seconds later IsSuccee moves the baskets and either ends the level
 * or lets play go on. Update meanwhile sends fallen fruits home through PutBack. One index, 0 to
 * 5, links a fruit with its home, handlers and reset flag. The reset flags and the count of
 * pending checks both feed RefreshFruitInput, which has to run after either changes.
 */
#include "game/levels/Level33.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"

namespace quelt {

using engine::EventTriggerType;

// The six weights add up to 28, so 14 on each side needs every fruit. Only one split does it:
// Watermelon and Pineapple (10 + 4) against Hamimelon, Banana, Mango and Apple (6 + 5 + 2 + 1).
// Changing one weight changes or removes that solution.
int Level33::WeightOf(const std::string& n) {
    if (n == "Hamimelon") return 6;
    if (n == "Watermelon") return 10;
    if (n == "Pineapple") return 4;
    if (n == "Banana") return 5;
    if (n == "Mango") return 2;
    if (n == "Apple") return 1;
    return 0;
}

void Level33::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_Watermelon", m_Watermelon);
    r.Required("m_Pineapple", m_Pineapple);
    r.Required("m_Mango", m_Mango);
    r.Required("m_Apple", m_Apple);
    r.Required("m_Banana", m_Banana);
    r.Required("m_Hamimelon", m_Hamimelon);
    r.Required("m_WatermelonInitPoint", m_WatermelonInitPoint);
    r.Required("m_PineappleInitPoint", m_PineappleInitPoint);
    r.Required("m_MangoInitPoint", m_MangoInitPoint);
    r.Required("m_AppleInitPoint", m_AppleInitPoint);
    r.Required("m_BananaInitPoint", m_BananaInitPoint);
    r.Required("m_HamimelonInitPoint", m_HamimelonInitPoint);
    r.Required("m_Canvas", m_Canvas);
    r.Required("m_LeftBasket", m_LeftBasket);
    r.Required("m_RightBasket", m_RightBasket);
    r.Required("m_LeftTag", m_LeftTag);
    r.Required("m_RightTag", m_RightTag);
    r.Required("m_ScissorRight", m_ScissorRight);
    r.Required("m_ScissorLeft", m_ScissorLeft);
    r.Required("m_CrashEffect", m_CrashEffect);
}

// The order must match InitPoint, the handler tables in OnInit and the indices the handlers pass
// on. An index outside 0 to 5 gives null.
engine::RectTransform* Level33::Fruit(int i) const {
    const engine::Ref<engine::RectTransform>* f[] = {&m_Watermelon, &m_Pineapple, &m_Mango, &m_Apple, &m_Banana, &m_Hamimelon};
    return i >= 0 && i < kFruits ? f[i]->Get() : nullptr;
}

engine::RectTransform* Level33::InitPoint(int i) const {
    const engine::Ref<engine::RectTransform>* p[] = {&m_WatermelonInitPoint, &m_PineappleInitPoint, &m_MangoInitPoint,
                                                     &m_AppleInitPoint, &m_BananaInitPoint, &m_HamimelonInitPoint};
    return i >= 0 && i < kFruits ? p[i]->Get() : nullptr;
}

void Level33::OnInit() {
    LevelBase::OnInit();
    using Handler = void (Level33::*)(engine::PointerEventData&);
    const Handler drags[] = {&Level33::WatermelonDrag, &Level33::PineappleDrag, &Level33::MangoDrag,
                             &Level33::AppleDrag,      &Level33::BananaDrag,    &Level33::HamimelonDrag};
    const Handler ends[] = {&Level33::WatermelonDragEnd, &Level33::PineappleDragEnd, &Level33::MangoDragEnd,
                            &Level33::AppleDragEnd,      &Level33::BananaDragEnd,    &Level33::HamimelonDragEnd};
    for (int i = 0; i < kFruits; ++i) {
        auto* image = Fruit(i)->GetComponent<engine::Image>();
        // A fruit without an image cannot be dragged, but the loop goes on and binds the rest.
        if (!image) {
            engine::Log::Error("Level33: fruit " + std::to_string(i) + " has no image to drag");
            continue;
        }
        // Copied into the lambdas, because the tables are gone by the time an event arrives.
        Handler drag = drags[i], end = ends[i];
        Bind(image, EventTriggerType::Drag, [this, drag](auto& d) { (this->*drag)(d); });
        Bind(image, EventTriggerType::EndDrag, [this, end](auto& d) { (this->*end)(d); });
    }
}

void Level33::Update() {
    engine::Vector2 local;
    // The stored point changes only on success, so FruitDrag starts from the last good mouse
    // position.
    if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_Canvas.Get(), engine::Input::MousePosition(), &local))
        m_MouseLocalPositiom = local;
    // Fallen fruits come back, finished or not.
    for (int i = 0; i < kFruits; ++i)
        if (Fruit(i)->GetLocalPosition().y < kResetBelow) PutBack(i);
}

// Makes the fruit weightless, sets it at its home and lets a one-second tween bring its local y to
// 0. The home supplies x, the rotation and the height the move starts from; that height must not
// lie below kResetBelow, or Update could put the fruit back again.
void Level33::PutBack(int i) {
    engine::RectTransform* f = Fruit(i);
    engine::RectTransform* home = InitPoint(i);
    if (auto* c = f->GetComponent<engine::CircleCollider2D>()) c->SetTrigger(true);
    if (auto* b = f->GetComponent<engine::Rigidbody2D>()) {
        // Speed or spin left from the fall would otherwise work against the tween.
        b->SetVelocity({0, 0});
        b->SetAngularVelocity(0);
        b->SetFreezeRotation(true);
        b->SetGravityScale(0);
    }
    f->SetLocalPosition(home->GetLocalPosition());
    f->SetLocalRotation(home->GetLocalRotation());
    // Set before the refresh, so that the fruit stops taking the pointer while the tween moves it.
    m_Resetting[i] = true;
    RefreshFruitInput();
    engine::Tweens::LocalMoveY(f, 0, 1).OnComplete([this, i] {
        m_Resetting[i] = false;
        RefreshFruitInput();
        // Rotation is free again, but gravity stays at 0 until the fruit is dragged and let go.
        if (auto* b = Fruit(i)->GetComponent<engine::Rigidbody2D>()) {
            b->SetVelocity({0, 0});
            b->SetFreezeRotation(false);
        }
    });
}

// Goes over all fruits, because a pending check blocks every one of them while a reset blocks just
// its own.
void Level33::RefreshFruitInput() {
    for (int i = 0; i < kFruits; ++i)
        if (auto* image = Fruit(i)->GetComponent<engine::Image>())
            image->SetRaycastTarget(!m_Resetting[i] && m_PendingChecks == 0);
}

void Level33::FruitDrag(int i, engine::PointerEventData& data) {
    engine::RectTransform* f = Fruit(i);
    // Repeated on each drag event, so that physics does not carry the fruit away from the finger.
    if (auto* b = f->GetComponent<engine::Rigidbody2D>()) {
        b->SetGravityScale(0);
        b->SetVelocity({0, 0});
    }
    if (auto* c = f->GetComponent<engine::CircleCollider2D>()) c->SetTrigger(true);
    // The finger that drags this fruit, so that two fingers can each carry one.
    engine::Vector2 at = m_MouseLocalPositiom;
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_Canvas.Get(), data.position, &at);
    // Only y is limited: 50 becomes 0 and -300 becomes -260, while x follows the finger.
    f->SetLocalPosition({at.x, std::clamp(at.y, kBandBottom, kBandTop), 0});
}

void Level33::FruitDragEnd(int i) {
    engine::RectTransform* f = Fruit(i);
    // A count, not a flag, because two fingers can drop fruits within one wait. Drops at 0 and 0.1
    // seconds raise it to 2; the check at 0.3 leaves 1, and input returns after the one at 0.4.
    ++m_PendingChecks;
    RefreshFruitInput();
    if (auto* c = f->GetComponent<engine::CircleCollider2D>()) c->SetTrigger(false);
    if (auto* b = f->GetComponent<engine::Rigidbody2D>()) b->SetGravityScale(0.3f);
    // The settle wait before the baskets and the verdict follow; it dies with the level.
    engine::Tweens::To([this] { return m_Time; }, [this](float v) { m_Time = v; }, 1, 0.3f)
        .SetTarget(this)
        .OnComplete([this] {
            // Judged before the count goes down, so the fruits stay locked until the verdict is
            // known.
            IsSuccee();
            --m_PendingChecks;
            RefreshFruitInput();
        });
}

void Level33::IsSuccee() {
    // Reached from the settle wait: a drop judged after another one settled the attempt does nothing.
    if (m_GameFinish) return;
    // Works from the change since the last check: a left side going from 10 to 14 moves by 4 * -3
    // = -12 units, and taking the 4 off again moves it up by 12.
    float leftBy = float(m_LeftWeight - m_LeftWeightLast) * -kSinkPerWeight;
    float rightBy = float(m_RightWeight - m_RightWeightLast) * -kSinkPerWeight;
    engine::Tweens::LocalMoveY(m_LeftBasket.Get(), m_LeftBasket->GetLocalPosition().y + leftBy, 0.1f);
    engine::Tweens::LocalMoveY(m_LeftTag.Get(), m_LeftTag->GetLocalPosition().y + leftBy, 0.1f);
    engine::Tweens::LocalMoveY(m_RightBasket.Get(), m_RightBasket->GetLocalPosition().y + rightBy, 0.1f);
    engine::Tweens::LocalMoveY(m_RightTag.Get(), m_RightTag->GetLocalPosition().y + rightBy, 0.1f);
    // Without this the next check would apply the same change a second time.
    m_LeftWeightLast = m_LeftWeight;
    m_RightWeightLast = m_RightWeight;
    // Other weights, such as 14 and 9, leave the level running.
    if (m_RightWeight >= kTooHeavy || m_LeftWeight >= kTooHeavy) GameOver();
    else if (m_LeftWeight == kTarget && m_RightWeight == kTarget) OpenDoor();
}

// Both blades turn together for 0.3 seconds. The sound and the crash picture hang on the right one
// alone, so they come once, when the cut closes.
void Level33::GameOver() {
    Failed(0, 1);
    engine::Ref<engine::Image> crash = m_CrashEffect;
    engine::Tweens::LocalRotate(m_ScissorRight.Get(), {0, 180, 0}, 0.3f).SetEase(engine::Ease::Linear).OnComplete([crash] {
        PlaySound(SoundName::effect_shear, 2);
        if (crash) crash->SetEnabled(true);
    });
    engine::Tweens::LocalRotate(m_ScissorLeft.Get(), {0, 0, 0}, 0.3f).SetEase(engine::Ease::Linear);
}

void Level33::OpenDoor() { Success(1); }

}  // namespace quelt
