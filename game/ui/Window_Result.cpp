/*
 * Plays the death screen and offers a hint, a restart or a return to the start window. OnInit
 * builds one paused sequence, and each open puts the animated values back and restarts it: blood
 * splashes, then the death step, then the fades. OpenFail supplies the failure type, which the
 * death step uses to record the achievement, so it must be called after the window is opened and
 * before that step plays. The loading cover blocks input from opening until the sequence's last
 * callback.
 */
#include "game/ui/Window_Result.h"

#include "game/data/GlobalSave.h"

#include <ctime>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "game/ads/AdManager.h"
#include "game/core/AppConst.h"
#include "game/core/AssetBundleManager.h"
#include "game/core/Extension.h"
#include "game/core/MyUtility.h"
#include "game/data/GameDataManager.h"
#include "game/data/LanguageManager.h"
#include "game/levels/LevelBase.h"
#include "game/sound/SoundManager.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowManager.h"
#include "game/ui/Window_Game.h"

namespace quelt {

namespace {
void SetCoverBlocking(bool on) {
    if (UIRoot* root = UIRoot::Instance(); root && root->m_LoadingBG) root->m_LoadingBG->SetRaycastTarget(on);
}

void Click() {
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_click, 1);
}

// The local date and time in the general form of the player's language.
std::string NowText() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return LanguageManager::FormatDateTime(local, LanguageManager::Instance().m_LanguageNow);
}
}  // namespace

void Window_Result::Reflect(engine::Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("m_FailIcon", m_FailIcon);
    r.Field("m_Capture", m_Capture);
    r.Field("m_UICanvas", m_UICanvas);
    r.Field("m_TimeText", m_TimeText);
    r.Field("m_DeathText", m_DeathText);
    r.Field("m_BloodTrans", m_BloodTrans);
    r.Method("Btn_GetHint", &Window_Result::Btn_GetHint);
    r.Method("Btn_Other", &Window_Result::Btn_Other);
    r.Method("Btn_Restart", &Window_Result::Btn_Restart);
}

// The moment the last splash ends: each starts 0.05 seconds after the one before and lasts 0.1.
// Eight splashes give 7 * 0.05 + 0.1 = 0.45. The empty case is separate because size() - 1 is
// unsigned and would wrap round.
float Window_Result::DeathStepTime() const {
    return m_BloodTrans.empty() ? 0.0f : float(m_BloodTrans.size() - 1) * 0.05f + 0.1f;
}

void Window_Result::OnInit() {
    m_WindowGame = WindowManager::Instance()->GetWindow<Window_Game>(WindowName::Window_Game);
    // An unset splash still gets an entry, so that index i means the same splash in both lists
    // when ResetToTemplate walks them.
    for (auto& b : m_BloodTrans) m_BloodScales.push_back(b ? b->GetLocalScale() : engine::Vector3{0, 0, 0});
    if (m_Capture) m_CaptureAlpha = m_Capture->GetColor().a;
    if (m_UICanvas) m_CanvasAlpha = m_UICanvas->GetAlpha();

    engine::Ref<Window_Result> self = this;
    m_OpenTweener = engine::Tweens::NewSequence();
    // Runs at the start of every replay: the captured screen stays hidden until the death step,
    // and each splash is turned by a random angle so that repeated deaths look different.
    m_OpenTweener.InsertCallback(0, [self] {
        Window_Result* w = self.Get();
        if (!w) return;
        if (w->m_Capture) w->m_Capture->SetEnabled(false);
        for (auto& b : w->m_BloodTrans) {
            if (!b) continue;
            engine::Vector3 e = b->GetLocalEulerAngles();
            e.z += float(engine::Random::Range(-360, 360));
            b->SetLocalEulerAngles(e);
        }
    });
    for (size_t i = 0; i < m_BloodTrans.size(); ++i) {
        float at = float(i) * 0.05f;
        if (m_BloodTrans[i])
            m_OpenTweener.Insert(at, engine::Tweens::Scale(m_BloodTrans[i].Get(), engine::Vector3{1, 1, 0}, 0.1f)
                                         .SetEase(engine::Ease::OutBack));
        // Outside the check above, so an unset splash still gives its shake and sound at its place
        // in the rhythm.
        m_OpenTweener.InsertCallback(at, [] {
            MyUtility::Shake(0);
            if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_blood, 1);
        });
    }
    // The death step comes when the last splash has finished, however many splashes there are.
    if (m_OpenTweener.Duration() < DeathStepTime()) m_OpenTweener.AppendInterval(DeathStepTime() - m_OpenTweener.Duration());
    m_OpenTweener.AppendCallback([self] {
        if (Window_Result* w = self.Get()) w->DeathStep();
    });
    // Without a capture, an empty interval of the same 1.5 seconds keeps the end of the sequence
    // in place. With eight splashes that is 0.45 + 1.5 = 1.95 seconds after opening.
    if (m_Capture) m_OpenTweener.Append(engine::Tweens::Fade(m_Capture.Get(), 1.0f, 1.5f));
    else m_OpenTweener.AppendInterval(1.5f);
    if (engine::CanvasGroup* cg = m_UICanvas.Get()) {
        engine::Ref<engine::CanvasGroup> group = cg;
        auto fade = engine::Tweens::To([group] { return group ? group->GetAlpha() : 1.0f; },
                                       [group](float a) {
                                           if (group) group->SetAlpha(a);
                                       },
                                       1.0f, 1.5f)
                        .SetTarget(cg);
        // Join runs this fade alongside the capture's. Without a capture it is inserted at the
        // death step's time, so it starts at the same moment either way.
        if (m_Capture) m_OpenTweener.Join(fade);
        else m_OpenTweener.Insert(DeathStepTime(), fade);
    }
    m_OpenTweener.AppendCallback([] {
        SetCoverBlocking(false);
        engine::EventLog::Emit("result_ready");
    });
    // The sequence must outlive its first run, because OnOpen restarts this same one each time;
    // OnDestroy kills it.
    m_OpenTweener.SetAutoKill(false).SetTarget(this);
    // Built during Init, so it is held here until OnOpen restarts it.
    m_OpenTweener.Pause();
}

// Undoes what the last run left behind: splashes at full scale, capture and canvas at alpha 1.
// Without this a reopened window would have nothing left to animate.
void Window_Result::ResetToTemplate() {
    for (size_t i = 0; i < m_BloodTrans.size() && i < m_BloodScales.size(); ++i)
        if (m_BloodTrans[i]) m_BloodTrans[i]->SetLocalScale(m_BloodScales[i]);
    if (CapturedScreen* c = m_Capture.Get()) {
        engine::Color col = c->GetColor();
        col.a = m_CaptureAlpha;
        c->SetColor(col);
    }
    if (m_UICanvas) m_UICanvas->SetAlpha(m_CanvasAlpha);
}

void Window_Result::OnOpen() {
    // Blocks the buttons while the sequence plays; its final callback lifts the block.
    SetCoverBlocking(true);
    ResetToTemplate();
    m_OpenTweener.Restart();
    if (m_TimeText) m_TimeText->SetText(NowText());
}

void Window_Result::DeathStep() {
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_death, 1);
    if (m_Capture) m_Capture->SetEnabled(true);
    bool banner = false;
    if (Window_Game* game = m_WindowGame.Get()) {
        // GetAchievement both records the death and tells whether it was already known, so the
        // banner is asked for only on a repeat, not when the achievement is newly earned.
        if (game->GetAchievement(m_FailType)) banner = AdManager::Instance()->ShowBannerMed();
    }
    int passes = SaveInt(AppConst::KeyPassCount);
    // A count of 4 shows nothing; 5 or more asks for the interstitial and starts the count again
    // from 0.
    bool inter = passes > 4;
    if (inter) {
        AdManager::Instance()->ShowInter();
        GameDataManager::SetSerializeData(SerializeFile::GameGlobal, AppConst::KeyPassCount, "0");
    }
    engine::EventLog::Emit("result_death_step", {{"banner", banner}, {"interstitial", inter}});
}

void Window_Result::OpenFail(int type) {
    // Stored before the level check, because DeathStep reads it later in the sequence even if the
    // icon and text can't be filled in here.
    m_FailType = type;
    Window_Game* game = m_WindowGame.Get();
    LevelBase* level = game ? game->LevelNow() : nullptr;
    if (!level) {
        engine::Log::Error("result window: no level is being played");
        return;
    }
    std::string key = FormatKey("{0}A{1}", level->m_LevelName, std::to_string(type));
    if (m_FailIcon) {
        AssetBundleManager* abm = AssetBundleManager::Instance();
        engine::Sprite* icon = abm ? abm->LoadAsset<engine::Sprite>(AssetBundleNames::textures, key) : nullptr;
        if (icon) m_FailIcon->SetSprite(icon);
        else engine::Log::Error("result window: no icon " + key);
    }
    if (m_DeathText) m_DeathText->SetText(LanguageManager::Instance().GetLanguage(key));
}

void Window_Result::OnClose() {
    if (AdManager* a = AdManager::Instance()) a->HideBannerMed();
}

void Window_Result::Btn_GetHint() {
    Click();
    AdManager::Instance()->HideBannerMed();
    // The result window isn't closed here, so the player is back at it when the hint window
    // closes.
    WindowManager::Instance()->OpenWindowBase(WindowName::Window_Hint);
}

void Window_Result::Btn_Other() {
    Click();
    // Goes through the manager, so the game window's OnClose runs and removes the hosted level
    // before the start window opens.
    WindowManager::Instance()->CloseWindow(WindowName::Window_Game);
    WindowManager::Instance()->OpenWindowBase(WindowName::Window_Start);
    Close();
}

void Window_Result::Btn_Restart() {
    Click();
    if (Window_Game* game = m_WindowGame.Get(); game && game->LevelNow()) {
        LevelBase* level = game->LevelNow();
        std::string name = level->m_LevelName;  // the level goes away inside OpenLevel
        game->OpenLevel(level->LevelIndex(), name);
    }
    Close();
}

void Window_Result::OnDestroy() {
    // The sequence doesn't end itself after playing, so it is stopped here, before the base class
    // cleans up.
    m_OpenTweener.Kill();
    WindowBase::OnDestroy();
}

}  // namespace quelt
