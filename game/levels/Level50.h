#pragma once
// Level 50: the keypad. After exactly four presses the sequence is judged: the four keys of the
// code in their order open the door; anything else drops the keypad.
#include <stack>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level50 : public LevelBase {
public:
    void OnInit() override;
    void Reflect(engine::Reflector& r);

    void Right1Click(engine::PointerEventData& data);
    void Right2Click(engine::PointerEventData& data);
    void Right3Click(engine::PointerEventData& data);
    void Right4Click(engine::PointerEventData& data);
    void ErrorClick(engine::PointerEventData& data);
    void IsSuccess();
    void OpenDoor();
    void GameOver();

    // Set by the template.
    std::vector<engine::Ref<engine::Image>> m_RightClick;
    std::vector<engine::Ref<engine::Image>> m_ErrorClick;
    engine::Ref<engine::Image> m_RedOpen;
    engine::Ref<engine::Image> m_GreenOpen;
    engine::Ref<engine::GameObject> m_Keyboard;
    // The code: the right keys' indices as the stack reads them from the top, so the last key
    // pressed comes first. A template setting, checked by OnInit.
    std::vector<int> m_RightIndex;

    int m_ClickCount = 0;
    std::stack<int> m_StackIndex;

private:
    void Press(engine::PointerEventData& data, const std::vector<engine::Ref<engine::Image>>& keys, int right);
};

}  // namespace quelt
