#include "game/levels/LevelSkeleton.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace quelt {

using engine::EventTriggerType;

void LevelSkeleton::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);  // m_LevelName, and the doors (required)
    r.Required("m_Levers", m_Levers);
    r.Required("m_Blade", m_Blade);
    r.Field("m_RightLever", m_RightLever);
    r.Method("LeverDown", &LevelSkeleton::LeverDown);
}

void LevelSkeleton::OnInit() {
    LevelBase::OnInit();
    // Handlers bound in code go through Bind: like template calls, they stop at the verdict, so no
    // handler checks m_GameFinish itself.
    Bind(m_Blade.Get(), EventTriggerType::PointerClick, [this] { Die(); });
}

void LevelSkeleton::LeverDown(engine::PointerEventData&, int index) {
    if (index < 0 || size_t(index) >= m_Levers.size()) {
        engine::Log::Warning("LevelSkeleton: no lever " + std::to_string(index));
        return;
    }
    PlaySound(SoundName::effect_pulltheSwitch);
    // Tweens are bound to what they move and die with the level.
    engine::Tweens::LocalRotate(m_Levers[size_t(index)]->GetRectTransform(), {0, 0, -40}, 0.2f);
    if (index == m_RightLever)
        Success(0.3f);
    else
        Die();
}

void LevelSkeleton::Die() {
    PlaySound(SoundName::effect_guillotineHit);
    engine::RectTransform* blade = m_Blade->GetRectTransform();
    engine::Tweens::AnchorPosY(blade, blade->GetAnchoredPosition().y - 420, 0.25f).SetEase(engine::Ease::InQuad);
    Failed(0, 1);
}

}  // namespace quelt
