#pragma once
// Level 6: the bomb. A 20 s timer runs; cutting a wire with the scissors, or the timer running out,
// sets the bomb off. Holding both sliding sheets closed over the bomb at once contains the blast
// and opens the door.
#include <set>
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level6 : public LevelBase {
public:
    static constexpr float kTimer = 20;  // seconds to the blast
    static constexpr float kTopRest = 313, kButtomRest = -313;
    // Where each sheet stops and counts as shut: its closing edge (half its 320 height from its
    // centre) on the bomb's middle line, where the two visibly meet.
    static constexpr float kTopShut = 160, kButtomShut = -160;
    static constexpr float kFallTo = -560;  // local y the dropped scissors fall to
    static constexpr float kFallSpeed = 350;
    static constexpr float kGripX = 302, kGripY = 155;  // the scissors' grip at rest

    void OnInit() override;
    void Reflect(engine::Reflector& r);

    void RedLineEnter(engine::PointerEventData& d) { WireEnter(m_RedPointers, m_IsEnterRedLine, d); }
    void YellowLineEnter(engine::PointerEventData& d) { WireEnter(m_YellowPointers, m_IsEnterYellowLine, d); }
    void BlueLineEnter(engine::PointerEventData& d) { WireEnter(m_BluePointers, m_IsEnterBlueLine, d); }
    void RedLineExit(engine::PointerEventData& d) { WireExit(m_RedPointers, m_IsEnterRedLine, d); }
    void YellowLineExit(engine::PointerEventData& d) { WireExit(m_YellowPointers, m_IsEnterYellowLine, d); }
    void BlueLineExit(engine::PointerEventData& d) { WireExit(m_BluePointers, m_IsEnterBlueLine, d); }
    void ShearDrag(engine::PointerEventData& data);
    void ShearDragEnd(engine::PointerEventData& data);
    void TopSheetDrag(engine::PointerEventData& data);
    void TopSheetDragEnd(engine::PointerEventData& data);
    void ButtomSheetDrag(engine::PointerEventData& data);
    void ButtomSheetDragEnd(engine::PointerEventData& data);
    void OpenDoor();
    void GameOver();

    bool IsHoldShear() const { return m_isHoldShear; }

    // Parts the template must set (declared required in Reflect, so no null checks).
    engine::Ref<engine::RectTransform> m_Pointer;
    engine::Ref<engine::Image> m_RedTrigger, m_YellowTrigger, m_BlueTrigger;
    engine::Ref<engine::Image> m_LineGood;
    engine::Ref<engine::Image> m_RedLineBreak, m_BlueLineBreak, m_YellowLineBreak;
    engine::Ref<engine::Image> m_ExplosiveEffect;
    std::vector<engine::Ref<engine::Image>> m_ExplosiveEffectClose;
    engine::Ref<engine::Image> m_Shear;
    engine::Ref<engine::Image> m_ShearTrigger;
    engine::Ref<engine::RectTransform> m_TopSheet, m_ButtomSheet;
    engine::Ref<engine::Image> m_TopSheetTrigger, m_ButtomSheetTrigger;

private:
    void WireEnter(std::set<int>& over, bool& flag, engine::PointerEventData& d);
    void WireExit(std::set<int>& over, bool& flag, engine::PointerEventData& d);
    void SheetDragEnd(bool top);
    void PlayDragSound();

    engine::Tween m_PointerRotateTweener;
    engine::Tween m_ShearMoveTweener;
    engine::Tween m_ShearTriggerMoveTweener;
    bool m_isHoldShear = false;
    bool m_isSuccessDragTopSheet = false;
    bool m_isSuccessDragButtomSheet = false;
    bool m_IsEnterRedLine = false, m_IsEnterBlueLine = false, m_IsEnterYellowLine = false;
    // Which pointers are over each wire: the scissors cut only where their own pointer is.
    std::set<int> m_RedPointers, m_BluePointers, m_YellowPointers;
};

}  // namespace quelt
