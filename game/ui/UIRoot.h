#pragma once
// The one top-level canvas: fits the reference layout to the screen and publishes the fitted
// size and scale, holds the three window layers, and offers the loading cover, the top and
// floating messages, the click mark and the screen capture for sharing.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/data/LanguageManager.h"

namespace engine { class Reflector; }

namespace quelt {

class UIRoot : public engine::Behaviour {
public:
    static UIRoot* Instance();

    // How the reference layout fits a screen of `screen` pixels: what SetShrink publishes.
    struct Fit {
        float match = 1;  // the scaler's width-or-height weight
        float adScale = 1;
        float upPos = 0;
        engine::Vector2 fullScreenScale{1, 1};
        engine::Vector2 fullScreenSize{1080, 1920};
    };
    static Fit FitScreen(engine::Vector2 screen, engine::Vector2 reference, bool landscape);

    void Init();
    void SetShrink();
    void ShowClickEffect();
    void ShowLoading();
    void HideLoading();
    void ShowTop(LanguageID languageID);
    void ShowTop(const std::string& txt);
    void ShowFloat(LanguageID languageID);
    void ShowFloat(const std::string& txt);
    void CaptureShare(std::function<void()> callback);

    void Update() override;
    void OnDestroy() override;
    void Reflect(engine::Reflector& r);

    // Published by the fitting.
    engine::Vector2 m_FullScreenScale{1, 1};
    engine::Vector2 m_FullScreenSize{1080, 1920};
    engine::Vector2 m_RealScreenSize{1080, 1920};
    float m_AdScale = 1;
    float m_UpPos = 0;

    // Set by the template.
    std::vector<engine::Ref<engine::RectTransform>> m_FullScreenTrans;
    std::vector<engine::Ref<engine::RectTransform>> m_FullScreenScaleTrans;
    std::vector<engine::Ref<engine::RectTransform>> m_WindowPanels;
    engine::Ref<engine::Image> m_ClickEffectTrans;
    engine::Ref<engine::Image> m_LoadingBG;
    engine::Ref<engine::Image> m_TopBG;
    engine::Ref<engine::Image> m_LoadingSign;
    engine::Ref<engine::Text> m_FloatText;
    engine::Ref<engine::Text> m_TopText;

private:
    engine::Tween m_LoadingSignTweener;
    engine::Sequence m_TextTweener;
    engine::Sequence m_ClickEffectTweener;
};

}  // namespace quelt
