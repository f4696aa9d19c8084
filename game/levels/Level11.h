#pragma once
// Level 11: the keypad. Ten digit keys, a delete key and a display; the third digit entered is
// judged. The level's three-digit code opens the door; anything else slams the spiked jaws shut.
//
// Keys act on the digits entered, not on the display, which types them in over 0.1 s: quick
// presses are never lost to a half-typed display. A digit past the third is ignored.
#include <functional>
#include <string>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level11 : public LevelBase {
public:
    static constexpr size_t kCodeLength = 3;
    static constexpr float kTypeTime = 0.1f;   // the display typing a change in
    static constexpr float kSlamTime = 0.2f;   // the jaws closing

    void OnInit() override;
    void Reflect(engine::Reflector& r);

    void Text0Click(engine::PointerEventData&) { DigitClick(0); }
    void Text1Click(engine::PointerEventData&) { DigitClick(1); }
    void Text2Click(engine::PointerEventData&) { DigitClick(2); }
    void Text3Click(engine::PointerEventData&) { DigitClick(3); }
    void Text4Click(engine::PointerEventData&) { DigitClick(4); }
    void Text5Click(engine::PointerEventData&) { DigitClick(5); }
    void Text6Click(engine::PointerEventData&) { DigitClick(6); }
    void Text7Click(engine::PointerEventData&) { DigitClick(7); }
    void Text8Click(engine::PointerEventData&) { DigitClick(8); }
    void Text9Click(engine::PointerEventData&) { DigitClick(9); }
    // The delete key.
    void TextClick(engine::PointerEventData& data);
    void GameOver();

    // Set by the template.
    engine::Ref<engine::Text> m_Text0, m_Text1, m_Text2, m_Text3, m_Text4, m_Text5, m_Text6, m_Text7, m_Text8,
        m_Text9;
    engine::Ref<engine::Text> m_Text;
    engine::Ref<engine::Text> m_ShowText;
    engine::Ref<engine::RectTransform> m_SplintTop, m_SplintBottom;
    // The code, three decimal digits; it must agree with the clue drawn on the wall.
    std::string m_Code;

    // Digits entered whose typing has finished, minus deletions.
    int m_InputSum = 0;
    // The digits entered, which the display catches up with.
    std::string m_Entered;

private:
    void DigitClick(int digit);
    void ShowEntered(std::function<void()> typed);
};

}  // namespace quelt
