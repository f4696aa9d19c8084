#pragma once
// Level 10: the three blinking lights. Three displays each cycle through their three lights on
// their own timers; under each display a group of three choice buttons picks one of its lights.
// Confirm stops all three displays: each stopped on the light picked for it opens the door,
// anything else (a display unpicked, a different light, or a display not yet lit) fires the laser.
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/effects/SwitchSprit.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level10 : public LevelBase {
public:
    void OnInit() override;
    void Reflect(engine::Reflector& r);

    // Bound in the template to the choice buttons: display 1's (4_...), 2's (5_...) and 3's
    // (6_...) pick set to light 0, 1 or 2.
    void SetSaveIndex4_1() { m_SaveIndex4 = 0; }
    void SetSaveIndex4_2() { m_SaveIndex4 = 1; }
    void SetSaveIndex4_3() { m_SaveIndex4 = 2; }
    void SetSaveIndex5_1() { m_SaveIndex5 = 0; }
    void SetSaveIndex5_2() { m_SaveIndex5 = 1; }
    void SetSaveIndex5_3() { m_SaveIndex5 = 2; }
    void SetSaveIndex6_1() { m_SaveIndex6 = 0; }
    void SetSaveIndex6_2() { m_SaveIndex6 = 1; }
    void SetSaveIndex6_3() { m_SaveIndex6 = 2; }

    void SureButtonClick(engine::PointerEventData& data);
    void GameOver();

    // Set by the template.
    engine::Ref<engine::GameObject> SwitchLight1, SwitchLight2, SwitchLight3;
    engine::Ref<engine::ToggleGroup> m_SelectLlight1, m_SelectLlight2, m_SelectLlight3;
    std::vector<engine::Ref<engine::Image>> SwitchLight4, SwitchLight5, SwitchLight6;
    engine::Ref<engine::Image> m_SureButtonTrigger;
    engine::Ref<engine::Image> m_LightEffect;

    engine::Ref<SwitchSprit> m_SwitchSprit1, m_SwitchSprit2, m_SwitchSprit3;
    int m_SaveIndex1 = 0, m_SaveIndex2 = 0, m_SaveIndex3 = 0;
    int m_SaveIndex4 = -1, m_SaveIndex5 = -1, m_SaveIndex6 = -1;
};

}  // namespace quelt
