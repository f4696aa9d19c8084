#pragma once
// Level 8: the number lock and the handle. Four digit wheels count 0 to 9 on a tap; turning the
// door handle down past a quarter turn tries the number they show. The level's number opens the
// door; any other brings the guard carved on the door out with his sword.
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/effects/SwitchSprit.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level8 : public LevelBase {
public:
    void OnInit() override;
    void Reflect(engine::Reflector& r);

    void UnitClick(engine::PointerEventData& data);
    void TensClick(engine::PointerEventData& data);
    void HundredsClick(engine::PointerEventData& data);
    void KiloBitClick(engine::PointerEventData& data);
    void HandleDrag(engine::PointerEventData& data);
    void HandleDragEnd(engine::PointerEventData& data);
    void OpenDoor();
    void GameOver();

    // Set by the template.
    engine::Ref<engine::Image> m_UnitTrigger;
    engine::Ref<engine::Image> m_TensTrigger;
    engine::Ref<engine::Image> m_HundredsTrigger;
    engine::Ref<engine::Image> m_KiloBitTrigger;
    engine::Ref<engine::Text> m_UnitText;
    engine::Ref<engine::Text> m_TensText;
    engine::Ref<engine::Text> m_HundredsText;
    engine::Ref<engine::Text> m_KiloBitText;
    engine::Ref<engine::Image> m_HandleTrigger;
    engine::Ref<engine::RectTransform> m_Handle;
    engine::Ref<engine::Image> m_KingOnDoor;
    engine::Ref<SwitchSprit> m_AttackKing;
    engine::Ref<engine::Image> m_ExplodingSword;
    engine::Ref<engine::RectTransform> m_StandShadow;
    // The number that opens the door, 1 to 9999. A template setting, checked by OnInit.
    int m_Number = 0;

    int m_UnitValue = 0;
    int m_TensValue = 0;
    int m_HundredsValue = 0;
    int m_KiloBitValue = 0;
    int m_FishValue = 0;

private:
    void Count(int& value, engine::Text* text);
    void TryNumber();
};

}  // namespace quelt
