#include "game/levels/Level1.h"

#include <algorithm>

#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"

namespace quelt {

using engine::EventTriggerType;
using engine::Vector3;

void Level1::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_HandleTrigger", m_HandleTrigger);
    r.Required("m_Guillotine", m_Guillotine);
    r.Required("m_HandleShadow", m_HandleShadow);
}

void Level1::OnInit() {
    LevelBase::OnInit();
    Bind(m_HandleTrigger.Get(), EventTriggerType::PointerDown, [this](auto& d) { HandleClickDown(d); });
    Bind(m_HandleTrigger.Get(), EventTriggerType::PointerUp, [this](auto& d) { HandleClickUp(d); });
    Bind(m_HandleTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { HandleDrag(d); });
    Bind(m_HandleTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { HandleDragEnd(d); });

    m_GuillotineTweenerRotate = engine::Tweens::LocalRotate(m_Guillotine.Get(), {0, 0, -70}, 2.5f)
                                    .SetEase(engine::Ease::InOutCubic)
                                    .SetLoops(-1, engine::LoopType::Yoyo);
    m_GuillotineTweenerMove = engine::Tweens::LocalMove(m_Guillotine.Get(), {0, kLowest, 0}, 10).SetEase(engine::Ease::Linear);
    // The crank unwinds one full turn clockwise while the blade comes down.
    m_HandleShadowTweenerRotate = engine::Tweens::LocalRotate(m_HandleShadow.Get(), {0, 0, -360}, 10, engine::RotateMode::FullTurns)
                                      .SetEase(engine::Ease::Linear);
    m_HandleTweenerRotate = engine::Tweens::LocalRotate(m_HandleTrigger->GetTransform(), {0, 0, -360}, 10, engine::RotateMode::FullTurns)
                                .SetEase(engine::Ease::Linear);
}

void Level1::Update() {
    // Runs every frame, past the verdict too: it stops there itself.
    if (m_GameFinish || isNotOver) return;
    if (m_Guillotine->GetLocalPosition().y <= kLowest) {
        GameOver();
        isNotOver = true;
    }
}

void Level1::PauseTurns(bool paused) {
    for (engine::Tween* t : {&m_GuillotineTweenerRotate, &m_HandleTweenerRotate, &m_HandleShadowTweenerRotate}) {
        if (paused)
            t->Pause();
        else
            t->Play();
    }
}

void Level1::HandleClickDown(engine::PointerEventData&) {
    m_GuillotineTweenerMove.Kill();
    PauseTurns(true);
}

void Level1::Descend() {
    float seconds = std::max(0.f, (m_Guillotine->GetLocalPosition().y - kLowest) / kFallSpeed);
    m_GuillotineTweenerMove = engine::Tweens::LocalMove(m_Guillotine.Get(), {0, kLowest, 0}, seconds).SetEase(engine::Ease::Linear);
}

void Level1::HandleClickUp(engine::PointerEventData&) {
    Descend();
    PauseTurns(false);
}

void Level1::HandleDrag(engine::PointerEventData& data) {
    float dy = data.delta.y;
    engine::Transform* handle = m_HandleTrigger->GetTransform();
    // Which side of the crank the finger is on, in screen pixels: the crank's own screen x, so the
    // split follows the crank on every screen size (384 px on the 1080-wide reference screen).
    float crankX = engine::RectTransformUtility::WorldToScreenPoint(handle->GetPosition()).x;
    float shadow = m_HandleShadow->GetLocalEulerAngles().z;
    Vector3 blade = m_Guillotine->GetLocalPosition();
    if (data.position.x < crankX) {
        handle->SetLocalEulerAngles({0, 0, shadow - dy});
        m_HandleShadow->SetLocalEulerAngles({0, 0, shadow - dy});
        m_NowAngleSum -= dy;
        if (dy > 0) m_Guillotine->SetLocalPosition({blade.x, blade.y - dy, blade.z});  // up on the left: the wrong way
    } else {
        handle->SetLocalEulerAngles({0, 0, shadow + dy});
        m_HandleShadow->SetLocalEulerAngles({0, 0, shadow + dy});
        m_NowAngleSum += dy;
        if (dy < 0) m_Guillotine->SetLocalPosition({blade.x, blade.y + dy, blade.z});  // down on the right: the wrong way
    }
    if (m_NowAngleSum >= 360) OpenDoor();
}

void Level1::HandleDragEnd(engine::PointerEventData&) {
    if (m_NowAngleSum >= 360) OpenDoor();
    m_NowAngleSum = 0;  // winding does not carry over to the next drag
}

void Level1::OpenDoor() {
    Success(0);
    m_GuillotineTweenerMove.Kill();
    PauseTurns(true);
}

void Level1::GameOver() {
    Failed(0, 1.3f);
    m_GuillotineTweenerMove.Kill();
    m_GuillotineTweenerRotate.Kill();
    PlaySoundDelay(SoundName::effect_guillotineHit, 0.55f);
    engine::Ref<engine::RectTransform> blade = m_Guillotine;
    engine::Tweens::LocalRotate(m_Guillotine.Get(), {0, 0, 0}, 0.5f)
        .SetEase(engine::Ease::InOutCubic)
        .OnComplete([blade] {
            // The blade drops onto the player.
            if (blade) engine::Tweens::LocalMove(blade.Get(), {0, 500, 0}, 0.2f).SetEase(engine::Ease::Linear);
        });
}

}  // namespace quelt
