#pragma once
// Level 19: the four lamps. Four buttons each switch three of the four lamps (every lamp but the
// one opposite the button); all four must be lit within six presses. Each press burns one piece
// of the cannon's fuse, and the sixth press that leaves a lamp dark fires the cannon.
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level19 : public LevelBase {
public:
    static constexpr int kPresses = 6;

    void OnInit() override;
    void Reflect(engine::Reflector& r);

    void UpButtonClick(engine::PointerEventData& data);
    void DownButtonClick(engine::PointerEventData& data);
    void LeftButtonClick(engine::PointerEventData& data);
    void RightButtonClick(engine::PointerEventData& data);
    void IsSuccess();
    void OpenDoor();
    void GameOver();

    bool Lit(int lamp) const;

    // Set by the template: the buttons, the lamps (lit while enabled; the template sets the
    // starting pattern), their sockets, the fuse pieces that count the presses left, the cannonball.
    engine::Ref<engine::Image> m_UpButton;
    engine::Ref<engine::Image> m_DownButton;
    engine::Ref<engine::Image> m_LeftButton;
    engine::Ref<engine::Image> m_RightImage;
    std::vector<engine::Ref<engine::Image>> m_CircleLight;
    std::vector<engine::Ref<engine::Image>> m_CircleLightBG;
    std::vector<engine::Ref<engine::Image>> m_ChanceLight;
    engine::Ref<engine::Image> m_Cannonball;

    int m_Remain = kPresses;

private:
    // Switches the three lamps of one button, shows the button going down, then judges.
    void Press(engine::Image* button, std::initializer_list<int> lamps);
};

}  // namespace quelt
