#pragma once
// Level 17: the strength tester. The player drags a small hammer up its rail to the stop and
// swings it down fast onto the strike pad: a full, fast swing rings the bell and opens the door; a
// swing that did not start from the top, or slowed down on the way, drops the big hammer.
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level17 : public LevelBase {
public:
    static constexpr float kTop = 270;      // local y of the hammer at the stop
    static constexpr float kRest = 222;     // where it rests, and where a release puts it back
    static constexpr float kStruck = -18;   // on the pad

    void OnInit() override;
    void Reflect(engine::Reflector& r);

    void SmallHammerDrag(engine::PointerEventData& data);
    void SmallHammerDragEnd(engine::PointerEventData& data);
    void IsSuccess();
    void OpenDoor();
    void GameOver();

    bool IsHighest() const { return m_IsHighest; }
    bool IsSpeedCut() const { return m_IsSpeedCut; }
    float CostTime() const { return m_CostTime; }

    // Parts the template must set (declared required in Reflect, so no null checks).
    engine::Ref<engine::Image> m_SmallHammer;
    engine::Ref<engine::RectTransform> m_BigHammer;
    engine::Ref<engine::Image> m_SmallHitEffect;
    engine::Ref<engine::Image> m_BigHitEffect;
    engine::Ref<engine::Image> m_PowerSlider;
    engine::Ref<engine::Image> m_Button1;
    engine::Ref<engine::Image> m_Button2;

private:
    void Strike();
    void PlaceHammer(float y);

    bool m_IsHighest = false;
    bool m_EndDrag = false;
    bool m_IsSpeedCut = true;
    float m_CostTime = 0;
};

}  // namespace quelt
