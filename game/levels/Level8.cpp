#include "game/levels/Level8.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::Ease;
using engine::EventTriggerType;

namespace {
constexpr float kUpStop = 10;    // degrees the handle gives upwards
constexpr float kDown = -90;     // the quarter turn down that tries the number
constexpr float kGuardY = -120;  // where the guard lands, below the door's centre
constexpr float kSwordX = 500;

// The handle's angle as a turn either way from level, -180 to 180.
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }
}  // namespace

void Level8::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_UnitTrigger", m_UnitTrigger);
    r.Required("m_TensTrigger", m_TensTrigger);
    r.Required("m_HundredsTrigger", m_HundredsTrigger);
    r.Required("m_KiloBitTrigger", m_KiloBitTrigger);
    r.Required("m_UnitText", m_UnitText);
    r.Required("m_TensText", m_TensText);
    r.Required("m_HundredsText", m_HundredsText);
    r.Required("m_KiloBitText", m_KiloBitText);
    r.Required("m_HandleTrigger", m_HandleTrigger);
    r.Required("m_Handle", m_Handle);
    r.Required("m_KingOnDoor", m_KingOnDoor);
    r.Required("m_AttackKing", m_AttackKing);
    r.Required("m_ExplodingSword", m_ExplodingSword);
    r.Required("m_StandShadow", m_StandShadow);
    r.Field("m_Number", m_Number);
}

void Level8::OnInit() {
    LevelBase::OnInit();
    if (m_Number < 1 || m_Number > 9999) {
        // 0000 would open the door untouched, and the wheels cannot show more than four digits.
        engine::Log::Error("Level8: m_Number must be 1 to 9999, not " + std::to_string(m_Number));
        m_Number = 1111;
    }
    Bind(m_UnitTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { UnitClick(d); });
    Bind(m_TensTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { TensClick(d); });
    Bind(m_HundredsTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { HundredsClick(d); });
    Bind(m_KiloBitTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { KiloBitClick(d); });
    Bind(m_HandleTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { HandleDrag(d); });
    Bind(m_HandleTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { HandleDragEnd(d); });
}

void Level8::UnitClick(engine::PointerEventData&) { Count(m_UnitValue, m_UnitText.Get()); }
void Level8::TensClick(engine::PointerEventData&) { Count(m_TensValue, m_TensText.Get()); }
void Level8::HundredsClick(engine::PointerEventData&) { Count(m_HundredsValue, m_HundredsText.Get()); }
void Level8::KiloBitClick(engine::PointerEventData&) { Count(m_KiloBitValue, m_KiloBitText.Get()); }

void Level8::Count(int& value, engine::Text* text) {
    PlaySound(SoundName::effect_click);
    value = value >= 9 ? 0 : value + 1;
    Tweens::Text(text, std::to_string(value), 0.2f);
}

void Level8::HandleDrag(engine::PointerEventData& data) {
    const float dy = data.delta.y;
    engine::RectTransform* handle = m_Handle.Get();
    const float z = handle->GetLocalEulerAngles().z;  // 0 to 360
    if (dy > 0) {
        // It gives a little upwards and no more; pushed up from anywhere below, it springs to the stop.
        handle->SetLocalEulerAngles({0, 0, z + dy > kUpStop ? kUpStop : z + dy});
    } else if (dy < 0) {
        // Read either way from level, so that one long pull counts as far down as it goes.
        if (Signed(z) + dy < kDown) {
            handle->SetLocalEulerAngles({0, 0, kDown});
            TryNumber();
        } else {
            handle->SetLocalEulerAngles({0, 0, z + dy});
        }
    }
}

void Level8::HandleDragEnd(engine::PointerEventData&) {
    PlaySound(SoundName::effect_doorLock);
    m_HandleTrigger->SetRaycastTarget(false);
    engine::Ref<engine::Image> trigger = m_HandleTrigger;
    Tweens::LocalRotate(m_Handle.Get(), {0, 0, 0}, 0.4f).SetEase(Ease::Linear).OnComplete([trigger] {
        if (trigger) trigger->SetRaycastTarget(true);
    });
}

void Level8::TryNumber() {
    m_FishValue = m_UnitValue + 10 * m_TensValue + 100 * m_HundredsValue + 1000 * m_KiloBitValue;
    if (m_FishValue == m_Number)
        OpenDoor();
    else
        GameOver();
}

void Level8::OpenDoor() {
    Success(0.45f);
    Tweens::LocalRotate(m_Handle.Get(), {0, 0, kDown}, 0.4f);
}

void Level8::GameOver() {
    Failed(0, 1);
    m_KingOnDoor->SetEnabled(false);
    engine::Transform* guard = m_AttackKing->GetGameObject()->GetTransform();
    m_AttackKing->GetGameObject()->SetActive(true);
    Tweens::Scale(m_StandShadow.Get(), engine::Vector3{1, 1, 1}, 0.2f).SetEase(Ease::Linear);
    engine::Ref<SwitchSprit> king = m_AttackKing;
    Tweens::LocalMoveY(guard, kGuardY, 0.2f).SetEase(Ease::Linear).OnComplete([this, king] {
        // He has landed: his eyes blink while the carving's place stays empty (the fade only
        // times the thrust), then the sword.
        if (king) king->switchSprit();
        Tweens::Fade(m_KingOnDoor.Get(), 1.f, 0.4f).OnComplete([this] {
            PlaySound(SoundName::effect_airWave, 2);
            m_ExplodingSword->SetEnabled(true);
            Tweens::LocalMoveX(m_ExplodingSword->GetTransform(), kSwordX, 0.3f);
        });
    });
}

}  // namespace quelt
