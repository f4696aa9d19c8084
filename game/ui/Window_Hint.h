#pragma once
// Help for the current level in two steps, each unlocked for good by a rewarded video: first the
// hint, then the answer (which also unlocks the next level). Game time stands still while open.
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/ui/WindowBase.h"

namespace quelt {

class Window_Hint : public WindowBase {
public:
    void OnOpen() override;
    void OnClose() override;
    void Btn_GetHint();
    void Btn_GetAnswer();
    void Reflect(engine::Reflector& r);

    engine::Ref<engine::Text> m_HintText;
    engine::Ref<engine::Text> m_AnswerText;
    engine::Ref<engine::Image> m_AnswerImage;
    engine::Ref<engine::GameObject> m_AnswerGo;
    engine::Ref<engine::GameObject> m_HintBtnGo;
    engine::Ref<engine::GameObject> m_AnswerBtnGo;
    engine::Ref<engine::RectTransform> m_LayoutTrans;

private:
    void Refresh();
};

}  // namespace quelt
