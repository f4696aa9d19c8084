/*
 * Fits the canvas to the device and runs the interface pieces shared by the whole game. Init comes
 * first: it makes this object the instance, has SetShrink work out the fitted size and scale,
 * builds three paused animations and hides the loading cover and top message. The show methods
 * then set contents and restart those animations where they have one. Views read the fitted values
 * through Instance when they initialise, so the root has to be initialised before them.
 */
#include "game/ui/UIRoot.h"

#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/GameObject.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "game/core/AppConst.h"
#include "game/core/CoroutineManager.h"

namespace quelt {

namespace {
engine::Ref<UIRoot> g_Instance;
}

UIRoot* UIRoot::Instance() { return g_Instance.Get(); }

void UIRoot::Reflect(engine::Reflector& r) {
    r.Field("m_FullScreenTrans", m_FullScreenTrans);
    r.Field("m_FullScreenScaleTrans", m_FullScreenScaleTrans);
    r.Field("m_WindowPanels", m_WindowPanels);
    r.Field("m_ClickEffectTrans", m_ClickEffectTrans);
    r.Field("m_LoadingBG", m_LoadingBG);
    r.Field("m_TopBG", m_TopBG);
    r.Field("m_LoadingSign", m_LoadingSign);
    r.Field("m_FloatText", m_FloatText);
    r.Field("m_TopText", m_TopText);
}

void UIRoot::Init() {
    g_Instance = this;
    // Must precede the two loops, which hand out the size and scale it publishes.
    SetShrink();
    for (auto& t : m_FullScreenTrans)
        if (t) t->SetSizeDelta({m_FullScreenSize.x, m_FullScreenSize.y});
    for (auto& t : m_FullScreenScaleTrans)
        if (t) t->SetLocalScale({m_FullScreenScale.x, m_FullScreenScale.y, 0});

    if (m_LoadingSign) {
        m_LoadingSignTweener = engine::Tweens::LocalRotate(m_LoadingSign->GetTransform(), {0, 0, -360}, 2,
                                                           engine::RotateMode::FullTurns)
                                   .SetEase(engine::Ease::Linear)
                                   .SetLoops(-1, engine::LoopType::Restart)
                                   .SetUpdate(true)
                                   .SetAutoKill(false);
        m_LoadingSignTweener.Pause();
    }
    if (m_FloatText) {
        // The text moves from time 0 to 2 and fades from 1 to 2, so it vanishes as it arrives. It
        // is kept alive after playing, so that ShowFloat can restart it.
        m_TextTweener = engine::Tweens::NewSequence()
                            .Insert(0, engine::Tweens::AnchorPosY(m_FloatText->GetRectTransform(), 200, 2))
                            .Insert(1, engine::Tweens::Fade(m_FloatText.Get(), 0, 1))
                            .SetUpdate(true)
                            .SetAutoKill(false);
        m_TextTweener.Pause();
    }
    if (m_ClickEffectTrans) {
        engine::Transform* t = m_ClickEffectTrans->GetTransform();
        // Read before the mark is shrunk and made opaque below: these are the values the animation
        // ends on.
        engine::Vector3 rest = t->GetLocalScale();
        float restAlpha = m_ClickEffectTrans->GetColor().a;
        // Building them puts the mark at scale 0 and full opacity (the tweens start from there the
        // first time they play, and every restart returns there); each play ends at rest.
        engine::Color c = m_ClickEffectTrans->GetColor();
        c.a = 1;
        m_ClickEffectTrans->SetColor(c);
        t->SetLocalScale({0, 0, 0});
        m_ClickEffectTweener = engine::Tweens::NewSequence()
                                   .Insert(0, engine::Tweens::Scale(t, rest, 1))
                                   .Insert(0.5f, engine::Tweens::Fade(m_ClickEffectTrans.Get(), restAlpha, 0.5f))
                                   .SetUpdate(true)
                                   .SetAutoKill(false);
        m_ClickEffectTweener.Pause();
    }
    HideLoading();
    if (m_TopBG) m_TopBG->SetEnabled(false);
    if (m_TopText) m_TopText->SetEnabled(false);
}

// The side with the smaller screen-to-reference ratio keeps its reference length and the other
// side grows. With a 1080 x 1920 reference, a 1080 x 2400 screen has ratios 1 and 1.25: match 0,
// scale {1, 1.25}, size 1080 x 2400. A 1536 x 2048 screen has 1.42 and 1.07: match 1, scale {1.33,
// 1}, size 1440 x 1920. Screen and reference sides must be above zero, as they are divided by.
UIRoot::Fit UIRoot::FitScreen(engine::Vector2 screen, engine::Vector2 ref, bool landscape) {
    Fit fit;
    float w = screen.x, h = screen.y;
    float ratio = landscape ? w / h : h / w;
    // Only screens longer than 1.8 to 1 get the offset: 1920 / 1080 is 1.78 and leaves it 0, 2400
    // / 1080 is 2.22 and gives 75.
    if (ratio > 1.8f) fit.upPos = 75;
    float widthRatio = w / ref.x, heightRatio = h / ref.y;
    if (heightRatio > widthRatio) {
        fit.match = 0;
        fit.adScale = widthRatio;
        float scaleY = h / (widthRatio * ref.y);
        fit.fullScreenScale = {1, scaleY};
        fit.fullScreenSize = {ref.x, scaleY * ref.y};
    } else {
        fit.match = 1;
        fit.adScale = heightRatio;
        float scaleX = w / (heightRatio * ref.x);
        fit.fullScreenScale = {scaleX, 1};
        fit.fullScreenSize = {scaleX * ref.x, ref.y};
    }
    return fit;
}

void UIRoot::SetShrink() {
    float w = float(engine::Screen::Width()), h = float(engine::Screen::Height());
    m_RealScreenSize = {w, h};
    auto o = engine::Screen::Orientation();
    bool landscape = o == engine::ScreenOrientation::LandscapeLeft || o == engine::ScreenOrientation::LandscapeRight;
    auto* scaler = GetComponent<engine::CanvasScaler>();
    engine::Vector2 ref = scaler ? scaler->GetReferenceResolution() : engine::Vector2{1080, 1920};
    Fit fit = FitScreen({w, h}, ref, landscape);
    if (fit.upPos > 0) m_UpPos = fit.upPos;
    if (scaler) scaler->SetMatchWidthOrHeight(fit.match);
    m_AdScale = fit.adScale;
    m_FullScreenScale = fit.fullScreenScale;
    m_FullScreenSize = fit.fullScreenSize;
}

void UIRoot::Update() {
    // Driven by the raw pointer, so it shows even while the loading cover swallows touches.
    if (engine::Input::GetMouseButtonDown(0)) ShowClickEffect();
}

void UIRoot::ShowClickEffect() {
    if (!m_ClickEffectTrans) return;
    auto* canvas = GetComponent<engine::Canvas>();
    if (!canvas) return;
    engine::Vector3 world = canvas->ScreenToWorld(engine::Input::MousePosition());
    m_ClickEffectTrans->GetTransform()->SetPosition({world.x, world.y, 0});
    // One mark serves all presses, so a press during the animation moves it and begins again.
    m_ClickEffectTweener.Restart();
}

// Calls are not counted: one HideLoading removes the cover however often this ran.
void UIRoot::ShowLoading() {
    if (m_LoadingSign) m_LoadingSign->SetEnabled(true);
    if (m_LoadingBG) {
        m_LoadingBG->SetColor({0, 0, 0, 0.4f});
        m_LoadingBG->SetRaycastTarget(true);
    }
    m_LoadingSignTweener.Restart();
}

void UIRoot::HideLoading() {
    if (m_LoadingSign) m_LoadingSign->SetEnabled(false);
    if (m_LoadingBG) {
        m_LoadingBG->SetColor({0, 0, 0, 0});
        // The cover stays enabled but clear, so it must also stop taking touches or it would block
        // what lies below.
        m_LoadingBG->SetRaycastTarget(false);
    }
    m_LoadingSignTweener.Pause();
}

void UIRoot::ShowTop(LanguageID languageID) { ShowTop(LanguageManager::Instance().GetLanguage(languageID)); }

void UIRoot::ShowTop(const std::string& txt) {
    if (m_TopText) {
        m_TopText->SetEnabled(true);
        m_TopText->SetText(txt);
    }
    if (m_TopBG) m_TopBG->SetEnabled(true);
    // The root may be destroyed during the wait, so the callback holds a reference it can test.
    engine::Ref<UIRoot> self(this);
    CoroutineManager::Instance()->DelayTime(3, [self] {
        if (!self) return;
        if (self->m_TopText) self->m_TopText->SetEnabled(false);
        if (self->m_TopBG) self->m_TopBG->SetEnabled(false);
    }, AppConst::KeyCoTop);
}

void UIRoot::ShowFloat(LanguageID languageID) { ShowFloat(LanguageManager::Instance().GetLanguage(languageID)); }

void UIRoot::ShowFloat(const std::string& txt) {
    if (m_FloatText) m_FloatText->SetText(txt);
    m_TextTweener.Restart();
}

// The callback gets neither path nor result; it must know the file name, which is the same for
// each capture.
void UIRoot::CaptureShare(std::function<void()> callback) {
    engine::ScreenCapture::CaptureScreenshot(
        engine::FileSystem::Join(engine::Application::PersistentDataPath(), "ScreenShot.jpg"));
    CoroutineManager::Instance()->DelayFrame(std::move(callback));
}

void UIRoot::OnDestroy() {
    m_LoadingSignTweener.Kill();
    m_TextTweener.Kill();
    m_ClickEffectTweener.Kill();
    // A newer root may have taken the place in its Init before this one is destroyed; it must keep
    // it.
    if (g_Instance.Get() == this) g_Instance = nullptr;
}

}  // namespace quelt
