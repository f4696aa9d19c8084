#pragma once
// The failure window. Blood splashes burst one after another (a vibration and a sound each), then
// the death sound plays, a blurred capture of the screen and the window's controls fade in, and
// the window shows how the player died, when, and three ways on: a hint, another level, or again.
// On the way it earns the level's achievement and decides on the banner and the interstitial.
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/ui/CapturedScreen.h"
#include "game/ui/WindowBase.h"

namespace quelt {

class Window_Game;

class Window_Result : public WindowBase {
public:
    void OnInit() override;
    void OnOpen() override;
    void OnClose() override;
    void OpenFail(int type);

    void Btn_GetHint();
    void Btn_Other();
    void Btn_Restart();

    void OnDestroy() override;
    void Reflect(engine::Reflector& r);

    int FailType() const { return m_FailType; }
    // Seconds from the start of the presentation to the death step and to the end.
    float DeathStepTime() const;

    engine::Ref<engine::Image> m_FailIcon;
    engine::Ref<CapturedScreen> m_Capture;
    engine::Ref<engine::CanvasGroup> m_UICanvas;
    engine::Ref<engine::Text> m_TimeText;
    engine::Ref<engine::Text> m_DeathText;
    std::vector<engine::Ref<engine::RectTransform>> m_BloodTrans;

private:
    void DeathStep();
    void ResetToTemplate();

    engine::Sequence m_OpenTweener;
    engine::Ref<Window_Game> m_WindowGame;
    int m_FailType = 0;

    // Template state of the animated parts, restored before each play.
    std::vector<engine::Vector3> m_BloodScales;
    float m_CaptureAlpha = 0;
    float m_CanvasAlpha = 0;
};

}  // namespace quelt
