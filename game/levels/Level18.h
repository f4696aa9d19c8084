#pragma once
// Level 18: the battery charger. Two flat batteries sit in a holder under sliding covers; the
// door's lock box has a battery compartment with its own cover and a hand crank. Each battery is
// put into the compartment, charged by four full counter-clockwise turns of the crank within one
// drag, and put back; both back opens the door. A full turn with no battery in the compartment
// releases a ball of lightning.
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level18 : public LevelBase {
public:
    static constexpr float kCharged = 1440;  // crank degrees in one drag that charge a battery
    static constexpr float kDeadly = 360;    // crank degrees with no battery in the compartment

    void OnInit() override;
    void Reflect(engine::Reflector& r);

    void BatteryCover1Click(engine::PointerEventData& data);
    void BatteryCover2Click(engine::PointerEventData& data);
    void BatteryCoverOnDoorClick(engine::PointerEventData& data);
    void Battery1Drag(engine::PointerEventData& data);
    void Battery1DragEnd(engine::PointerEventData& data);
    void Battery2Drag(engine::PointerEventData& data);
    void Battery2DragEnd(engine::PointerEventData& data);
    void RockerDrag(engine::PointerEventData& data);
    void RockerDragEnd(engine::PointerEventData& data);
    void IsSuccess();
    void OpenDoor();
    void GameOver();

    // The crank's spring-back target after a drag that turned it `sum` degrees: the turns just
    // made are unwound (whole turns only, towards where it started).
    static float SpringBackAngle(float sum);

    float RotateSum() const { return m_RotateSum; }
    bool IsCoverOnDoorOpen() const { return m_IsCoverOnDoorOpen; }
    bool InDoor(int battery) const { return battery == 1 ? m_IsBattery1InDoor : m_IsBattery2InDoor; }
    bool Over(int battery) const { return battery == 1 ? m_IsBattery1Over : m_IsBattery2Over; }
    bool Put(int battery) const { return battery == 1 ? m_IsBattery1Put : m_IsBattery2Put; }

    // Parts the template must set (declared required in Reflect, so no null checks).
    engine::Ref<engine::Image> m_BatteryCover1;
    engine::Ref<engine::Image> m_BatteryCover2;
    engine::Ref<engine::Image> m_BatteryCoverOnDoor;
    engine::Ref<engine::Image> m_Battery1;
    engine::Ref<engine::Image> m_Battery2;
    engine::Ref<engine::RectTransform> m_BatteryContainer1;
    engine::Ref<engine::RectTransform> m_BatteryContainer2;
    engine::Ref<engine::RectTransform> m_BatteryContainerOnDoor;
    engine::Ref<engine::RectTransform> m_DragBattery;     // named "DragBattery": the layer a dragged battery is on
    engine::Ref<engine::RectTransform> m_DragEndBattery;  // the layer a dropped battery is on
    engine::Ref<engine::RectTransform> m_Canvas;          // the crank's hub is at (0, -50) in it
    engine::Ref<engine::Image> m_Rocker;
    engine::Ref<engine::Image> m_Charge;
    engine::Ref<engine::Image> m_LightingBall;
    // What the picture shows of the charge: the compartment's meter (this drag's turns while a
    // battery is in) and each battery's full gauge, 1 then 2.
    engine::Ref<engine::Image> m_ChargeMeter;
    std::vector<engine::Ref<engine::Image>> m_BatteryCharged;

private:
    struct Battery {
        engine::Image* image;
        engine::RectTransform* container;
        engine::Image* cover;
        bool& inDoor;
        bool& over;
        bool& put;
    };
    Battery Of(int n);
    void CoverClick(int n, float openX);
    void BatteryDrag(int n, engine::PointerEventData& data);
    void BatteryDragEnd(int n, engine::PointerEventData& data);
    void OpenCoverOnDoor();
    void ShowCharge();

    bool m_IsCoverOnDoorOpen = false;
    bool m_IsBattery1InDoor = false;
    bool m_IsBattery2InDoor = false;
    bool m_IsBattery1Over = false;
    bool m_IsBattery2Over = false;
    bool m_IsBattery1Put = false;
    bool m_IsBattery2Put = false;
    bool m_IsPlayCharge = false;
    float m_RotateSum = 0;
    engine::Vector2 m_MouseLocalPositiom;
    engine::Tween m_SpringBack;
};

}  // namespace quelt
