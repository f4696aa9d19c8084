#pragma once
// Level 7: the four dials. Each tap turns a dial an eighth of a turn clockwise; the confirm button
// judges all four at once. The combination opens the door; any other sprays venom.
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level7 : public LevelBase {
public:
    void OnInit() override;
    void Reflect(engine::Reflector& r);

    void LeftTopClick(engine::PointerEventData& data);
    void RightTopClick(engine::PointerEventData& data);
    void LeftBottomClick(engine::PointerEventData& data);
    void RightBottomClick(engine::PointerEventData& data);
    void SureButtonClick(engine::PointerEventData& data);
    void OpenDoor();
    void GameOver();

    // Set by the template.
    engine::Ref<engine::RectTransform> m_LeftTop;
    engine::Ref<engine::RectTransform> m_RightTop;
    engine::Ref<engine::RectTransform> m_LeftBottom;
    engine::Ref<engine::RectTransform> m_RightBottom;
    engine::Ref<engine::Image> m_LeftTopTrigger;
    engine::Ref<engine::Image> m_RightTopTrigger;
    engine::Ref<engine::Image> m_LeftBottomTrigger;
    engine::Ref<engine::Image> m_RightBottomTrigger;
    engine::Ref<engine::Image> m_SureButtonTrigger;
    engine::Ref<engine::RectTransform> m_VenomBoxSheet;
    std::vector<engine::Ref<engine::RectTransform>> m_DoorSheet;
    engine::Ref<engine::Image> VenomBurst;
    // The combination, one position 0 to 7 per dial: left top, right top, left bottom, right
    // bottom. A template setting, checked by OnInit.
    std::vector<int> m_Combination;

    int m_LeftTopIndex = 0;
    int m_RightTopIndex = 0;
    int m_LeftBottomIndex = 0;
    int m_RightBottomIndex = 0;
    // Dials still turning: the confirm button takes taps only when none is.
    int m_Turning = 0;

private:
    void Turn(engine::RectTransform* dial, engine::Image* trigger, int& index);
};

}  // namespace quelt
