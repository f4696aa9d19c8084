#pragma once
// Level 2: the fire and the hot handle. Touching the fire or the hot handle kills; pulling the ring
// down far enough puts the fire out, and once the handle has cooled a click on it opens the door.
#include <functional>
#include <vector>

#include "engine/scene/Routine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level2 : public LevelBase {
public:
    static constexpr float kRingLowest = 230;  // the ring stops here however far the finger goes
    static constexpr float kRingPulled = 264;  // at or below this the ring counts as pulled
    static constexpr float kCoolSeconds = 4.8f;

    void Awake() override;
    void OnInit() override;
    void Reflect(engine::Reflector& r);

    void RingsDrag(engine::PointerEventData& data);
    void RingsDragEnd(engine::PointerEventData& data);
    void ThermalHandleClick(engine::PointerEventData& data);
    void FireClick(engine::PointerEventData& data);
    void HandleClick(engine::PointerEventData& data);
    void GameOver(engine::Vector2 screenPosition);

    // Parts the template must set (declared required in Reflect, so no null checks).
    engine::Ref<engine::Image> m_RingsTrigger;
    engine::Ref<engine::RectTransform> m_Rings;
    std::vector<engine::Ref<engine::Image>> m_Fire;
    engine::Ref<engine::Image> m_FireTrigger;
    engine::Ref<engine::Image> m_ThermalHandleTrigger;
    engine::Ref<engine::Image> m_ThermalHandle;
    engine::Ref<engine::Image> m_HandleTrigger;
    engine::Ref<engine::Image> m_Smog;
    engine::Ref<engine::Image> m_FireHit;

    static constexpr engine::Vector3 kRingRest{323, 422, 0};

private:
    engine::Routine StartFireSound();
    void SlideRingBack(std::function<void()> done);
    void PutFireOut();
};

}  // namespace quelt
