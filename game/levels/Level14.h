#pragma once
// Level 14: the eight buttons. Eight shaped buttons and a confirm button under two laser
// emitters. Three shapes are right (the stone tablet beside the door shows them); any other fires
// the laser at once, and so does confirming before all three right ones are down.
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level14 : public LevelBase {
public:
    void OnInit() override;
    void Reflect(engine::Reflector& r);

    // Bound in the template on each shape, with the shape's index (0 to 7) as its argument.
    void SelectButtonClick(engine::PointerEventData& data, int index);
    void SureButtonClick(engine::PointerEventData& data);
    void GameOver();

    // Set by the template. The touch shapes take a touch only where their picture's alpha is at
    // least 0.1 (set on each image), so a tap on a transparent corner presses nothing.
    std::vector<engine::Ref<engine::Image>> m_SelectButtonTrigger;
    std::vector<engine::Ref<engine::Image>> m_SelectButton;  // each one's pressed picture
    engine::Ref<engine::Image> m_SureButtonTrigger;
    engine::Ref<engine::Image> m_SureButtonDown;
    engine::Ref<engine::Image> m_LighetEffect;  // the laser beam
    // The indices of the three right shapes; a template setting, checked by OnInit.
    std::vector<int> m_RightButtons;

    int m_RightSum = 0;

    bool IsRight(int index) const;
};

}  // namespace quelt
