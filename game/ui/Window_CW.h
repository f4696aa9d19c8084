#pragma once
// The confirm window: tells the player that the network or a video is missing. Game time stands
// still while it is shown.
#include <functional>

#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/data/LanguageManager.h"
#include "game/ui/WindowBase.h"

namespace quelt {

class Window_CW : public WindowBase {
public:
    using Action = std::function<void()>;

    void OnOpen() override;
    void OnClose() override;
    void ShowLackNet();
    void ShowLackAD();
    // The two-button form: the No button shows, both callbacks are cleared.
    void ShowYesNo(LanguageID languageID);
    void Btn_CWYes();
    void Btn_CWNo();
    void Reflect(engine::Reflector& r);

    engine::Ref<engine::Text> m_CWContent;
    engine::Ref<engine::GameObject> m_BtnNoGo;
    Action m_YesCallback;
    Action m_NoCallback;

private:
    void ShowOK(LanguageID languageID);
};

}  // namespace quelt
