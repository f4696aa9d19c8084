/*
 * Shows the hint and answer for the level hosted by the game window and unlocks them through
 * rewarded ads. Each button passes the ad a callback that saves a flag and then calls Refresh,
 * which chooses the visible parts from the saved flags alone. Opening refreshes the content and
 * stops game time; closing sets it running again.
 */
#include "game/ui/Window_Hint.h"

#include "game/data/GlobalSave.h"

#include "engine/assets/Sprite.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/templates/Reflection.h"
#include "engine/ui/Layout.h"
#include "game/ads/AdManager.h"
#include "game/core/AppConst.h"
#include "game/core/AssetBundleManager.h"
#include "game/core/Extension.h"
#include "game/data/GameDataManager.h"
#include "game/data/LanguageManager.h"
#include "game/levels/LevelBase.h"
#include "game/sound/SoundManager.h"
#include "game/ui/WindowManager.h"
#include "game/ui/Window_Game.h"

namespace quelt {

namespace {
// Also hands back the game window, so callers can tell a missing window (both null) from a window
// that hosts no level.
LevelBase* CurrentLevel(Window_Game*& game) {
    WindowManager* wm = WindowManager::Instance();
    game = wm ? wm->GetWindow<Window_Game>(WindowName::Window_Game) : nullptr;
    return game ? game->LevelNow() : nullptr;
}


void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void Click() {
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_click, 1);
}
}  // namespace

void Window_Hint::Reflect(engine::Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("m_HintText", m_HintText);
    r.Field("m_AnswerText", m_AnswerText);
    r.Field("m_AnswerImage", m_AnswerImage);
    r.Field("m_AnswerGo", m_AnswerGo);
    r.Field("m_HintBtnGo", m_HintBtnGo);
    r.Field("m_AnswerBtnGo", m_AnswerBtnGo);
    r.Field("m_LayoutTrans", m_LayoutTrans);
    r.Method("Btn_GetHint", &Window_Hint::Btn_GetHint);
    r.Method("Btn_GetAnswer", &Window_Hint::Btn_GetAnswer);
}

void Window_Hint::OnOpen() {
    Refresh();
    engine::Time::SetTimeScale(0);
    engine::EventLog::Emit("game_time", {{"scale", engine::Time::TimeScale()}, {"by", "hint_opened"}});
}

void Window_Hint::OnClose() {
    engine::Time::SetTimeScale(1);
    engine::EventLog::Emit("game_time", {{"scale", engine::Time::TimeScale()}, {"by", "hint_closed"}});
}

// Fills in the texts and picture first, then shows or hides the blocks by what is unlocked.
// Without a game window it does nothing; with a window but no level it logs an error.
void Window_Hint::Refresh() {
    Window_Game* game = nullptr;
    LevelBase* level = CurrentLevel(game);
    if (!game) return;
    if (!level) {
        engine::Log::Error("hint window: no level is being played");
        return;
    }
    // For a level named "L3" the ids are "L3H" and "L3D". Each serves as both language id and save
    // flag, and the second is also the answer picture's name.
    std::string hintId = FormatKey("{0}H", level->m_LevelName);
    std::string answerName = FormatKey("{0}D", level->m_LevelName);
    if (m_HintText) m_HintText->SetText(LanguageManager::Instance().GetLanguage(hintId));

    AssetBundleManager* abm = AssetBundleManager::Instance();
    engine::Sprite* picture = abm ? abm->LoadAsset<engine::Sprite>(AssetBundleNames::textures, answerName) : nullptr;
    // The answer is a picture where one exists, else text. Both branches set both widgets'
    // visibility, because the window is reused and the last level may have been of the other kind.
    if (!picture) {
        if (m_AnswerImage) m_AnswerImage->GetGameObject()->SetActive(false);
        if (m_AnswerText) {
            m_AnswerText->GetGameObject()->SetActive(true);
            m_AnswerText->SetText(LanguageManager::Instance().GetLanguage(answerName));
        }
    } else {
        if (m_AnswerImage) {
            m_AnswerImage->GetGameObject()->SetActive(true);
            m_AnswerImage->SetSprite(picture);
            m_AnswerImage->SetNativeSize();
        }
        if (m_AnswerText) m_AnswerText->GetGameObject()->SetActive(false);
    }

    const char* state;
    // The answer flag is tested first because it outranks the hint: once the answer is unlocked,
    // neither button is needed, whether or not the hint flag is set.
    if (SaveFlag(answerName)) {
        SetActive(m_HintBtnGo, false);
        SetActive(m_AnswerBtnGo, false);
        SetActive(m_AnswerGo, true);
        state = "answer";
    } else if (SaveFlag(hintId)) {
        SetActive(m_HintBtnGo, false);
        SetActive(m_AnswerBtnGo, true);
        SetActive(m_AnswerGo, true);
        state = "hint";
    } else {
        SetActive(m_HintBtnGo, true);
        SetActive(m_AnswerGo, false);
        state = "locked";
    }
    // Blocks were just switched on or off and the text may have changed size, so the layout is
    // recomputed now rather than left with its old positions.
    if (m_LayoutTrans) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(m_LayoutTrans.Get());
    engine::EventLog::Emit("hint_refresh", {{"level", level->m_LevelName}, {"state", state}, {"picture", picture != nullptr}});
}

void Window_Hint::Btn_GetHint() {
    Click();
    Window_Game* game = nullptr;
    LevelBase* level = CurrentLevel(game);
    if (!game || !level) return;
    std::string hintId = FormatKey("{0}H", level->m_LevelName);
    // The callback may run after this window is gone, so it holds a Ref and checks it. The id is
    // captured as a string for the same reason: it doesn't depend on the level still existing.
    engine::Ref<Window_Hint> self = this;
    AdManager::Instance()->ShowRewardAd([self, hintId] {
        // Saved before Refresh, which reads this flag, and outside the window check, so the reward
        // is kept even if the window has been destroyed.
        GameDataManager::SetSerializeData(SerializeFile::GameGlobal, hintId, "True");
        if (Window_Hint* w = self.Get()) w->Refresh();
    });
}

void Window_Hint::Btn_GetAnswer() {
    Click();
    Window_Game* game = nullptr;
    LevelBase* level = CurrentLevel(game);
    if (!game || !level) return;
    std::string answerName = FormatKey("{0}D", level->m_LevelName);
    engine::Ref<Window_Hint> self = this;
    engine::Ref<Window_Game> gameRef = game;
    AdManager::Instance()->ShowRewardAd([self, gameRef, answerName] {
        GameDataManager::SetSerializeData(SerializeFile::GameGlobal, answerName, "True");
        // Unlocks relative to the level hosted when the callback runs, and is skipped if the game
        // window is gone. The answer flag above is saved regardless.
        if (Window_Game* g = gameRef.Get()) g->UnlockNextLevel();
        if (Window_Hint* w = self.Get()) w->Refresh();
    });
}

}  // namespace quelt
