#pragma once
// Level 3: the gear train. A drive gear on the right turns by itself; the player drags three loose
// gears onto numbered slots. Slots 0, 1, 2 carry the turn to the left gear counter-clockwise and the
// door opens; slots 0, 3 or 4, 5 turn it clockwise and release the flywheel.
//
// Slot layout (the template's slot positions realise it, with centre distances r1 + r2 and the
// phase angles below so that the teeth meet): slot 0 small, meshing with the drive gear; slot 1
// big between slots 0 and 2; slot 2 small between the big gear in slot 1 and the left gear; slot 3
// big between slot 0 and the left gear; slot 4 big meshing with the drive gear; slot 5 small
// between the big gear in slot 4 and the left gear.
#include <vector>

#include "engine/scene/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level3 : public LevelBase {
public:
    enum class Gear { Big, Small1, Small2, Left };

    void Awake() override;
    void OnInit() override;
    void Reflect(engine::Reflector& r);

    void BigGearDrag(engine::PointerEventData& data);
    void SmallGear1Drag(engine::PointerEventData& data);
    void SmallGear2Drag(engine::PointerEventData& data);
    void BigGearDragEnd(engine::PointerEventData& data);
    void SmallGear1DragEnd(engine::PointerEventData& data);
    void SmallGear2DragEnd(engine::PointerEventData& data);
    void OpenDoor();
    void GameOver();

    int BigIndex() const { return m_Bigindex; }
    int SmallIndex1() const { return m_SmallIndex1; }
    int SmallIndex2() const { return m_SmallIndex2; }
    bool IsTurning(Gear gear) const;
    // The free slot within snapping distance of a world point, or -1 (ties keep the lower slot).
    int FindSlot(engine::Vector3 world);

    // Parts the template must set (declared required in Reflect, so no null checks).
    std::vector<engine::Ref<engine::RectTransform>> m_GearFixPoint;
    engine::Ref<engine::RectTransform> m_UnfixedBigGear;
    engine::Ref<engine::RectTransform> m_UnfixedSamllGear1;
    engine::Ref<engine::RectTransform> m_UnfixedSamllGear2;
    engine::Ref<engine::RectTransform> m_UnfixedBigGearTrigger;
    engine::Ref<engine::RectTransform> m_UnfixedSamllGear1Trigger;
    engine::Ref<engine::RectTransform> m_UnfixedSamllGear2Trigger;
    engine::Ref<engine::RectTransform> m_RightFixGear;
    engine::Ref<engine::RectTransform> m_LeftFixGear;
    engine::Ref<engine::RectTransform> m_LeftFixGearTrigger;
    engine::Ref<engine::RectTransform> m_PutGear;
    engine::Ref<engine::Image> m_Click;
    engine::Ref<engine::Image> m_ExitOpen;
    engine::Ref<engine::Image> m_RotatingFlywheel;
    engine::Ref<engine::RectTransform> m_TopWood;
    engine::Ref<engine::RectTransform> m_BelowWood;
    engine::Ref<engine::RectTransform> m_TopPool;
    engine::Ref<engine::RectTransform> m_BelowPool;
    // Layout units per step of the slot search: a drop counts for a slot within 10 steps of it
    // (squared distance in steps below 100), so 8 units make a snapping radius of 80 units.
    float m_SnapStep = 8;

private:
    engine::Routine StartGearSound();
    // Sets `gear` turning, driven by the picture `driver`, with the phase a * driver + b.
    void Turn(Gear gear, engine::RectTransform* driver, float a, float b, bool clockwise);
    void Stop(Gear gear);
    engine::Tween& TweenOf(Gear gear);
    engine::RectTransform* Picture(Gear gear) const;
    engine::RectTransform* Holder(Gear gear) const;
    int& SlotOf(Gear gear);
    void PickUp(Gear gear, engine::PointerEventData& data);
    void Drop(Gear gear);
    void Evaluate(Gear gear);
    void EvaluateSmall(Gear s, Gear o);
    static void StartTemplateAnimation(engine::Component* element);

    int m_Bigindex = 1;
    int m_SmallIndex1 = 5;
    int m_SmallIndex2 = -1;
    engine::Tween m_BigGearTweenerRotate;
    engine::Tween m_SamllGear1TweenerRotate;
    engine::Tween m_SamllGear2TweenerRotate;
    engine::Tween m_LeftFixGearTweenerRotate;
    float m_MinDistance = 100;
    int m_MinIndex = -1;
    bool m_IsSetParent = false;
};

}  // namespace quelt
