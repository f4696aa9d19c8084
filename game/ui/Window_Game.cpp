/*
 * Hosts the level being played and swaps it for another one on request. OpenLevel builds the new
 * level before touching the old, then takes one of three paths: first level, restart of the same
 * index, or animated change to a different index. The hosted level's name forms the save keys for
 * achievements and deaths, and its index drives unlocking and the next-level button. Closing the
 * window closes the level and frees the pictures decoded since the run's mark.
 */
#include "game/ui/Window_Game.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "game/core/AssetBundleManager.h"
#include "game/core/TemplateLoader.h"
#include "game/levels/LevelBase.h"
#include "game/sound/SoundManager.h"
#include "game/data/GlobalSave.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowManager.h"
#include "game/ui/Window_Achieve.h"

namespace quelt {

namespace {
void PlayClick() {
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_click, 1);
}
// Pictures only a closed level used are freed once its objects are gone; shared art stays cached.
void ReleaseLevelPictures(uint64_t mark) {
    if (AssetBundleManager* abm = AssetBundleManager::Instance()) abm->ReleaseUnusedPictures(mark);
}
// Taken before a level loads, so that pictures decoded later can be told from those already
// cached. Without an asset manager the mark is 0.
uint64_t PictureMark() {
    AssetBundleManager* abm = AssetBundleManager::Instance();
    return abm ? abm->PictureMark() : 0;
}
// The loading cover catches touches while it is a raycast target, so nothing beneath it can be
// pressed.
void BlockInput(bool on) {
    if (UIRoot* root = UIRoot::Instance(); root && root->m_LoadingBG) root->m_LoadingBG->SetRaycastTarget(on);
}
}  // namespace

void Window_Game::Reflect(engine::Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("m_NextTrigger", m_NextTrigger);
    r.Field("m_Achieves", m_Achieves);
    r.Field("m_HPText", m_HPText);
    r.Field("m_DeathText", m_DeathText);
    r.Field("m_LevelText", m_LevelText);
    r.Field("m_GameRoot", m_GameRoot);
    r.Field("m_TopTrans", m_TopTrans);
    r.Method("Btn_NextLevel", &Window_Game::Btn_NextLevel);
    r.Method("Btn_Achievement", &Window_Game::Btn_Achievement);
    r.Method("Btn_Setting", &Window_Game::Btn_Setting);
    r.Method("Btn_Help", &Window_Game::Btn_Help);
    r.Method("Btn_Death", &Window_Game::Btn_Death);
}

LevelBase* Window_Game::LevelNow() const { return m_LevelNow.Get(); }

void Window_Game::OnInit() {
    // Tall screens have a notch or rounded corners up there: the bar comes down, never below 0.
    if (!m_TopTrans) return;
    UIRoot* root = UIRoot::Instance();
    float upPos = root ? root->m_UpPos : 0;
    m_TopTrans->SetAnchoredPosition({0, TopBarY(m_TopTrans->GetAnchoredPosition().y, upPos)});
}

// With a template y of 100, an upPos of 60 gives 40, while an upPos of 150 would give -50 and is
// held at 0.
float Window_Game::TopBarY(float templateY, float upPos) { return std::max(0.f, templateY - upPos); }

// Replaces the hosted level. If the template can't be loaded or has no level component, it returns
// before m_LevelNow changes, so the current level goes on being hosted.
void Window_Game::OpenLevel(int level, const std::string& levelName) {
    if (m_NextTrigger) m_NextTrigger->SetRaycastTarget(false);
    // Kept aside because m_LevelNow is overwritten below, while the old level must still be
    // closed, at once or at the end of the animation.
    engine::Ref<LevelBase> previous = m_LevelNow;
    // One mark for the run of levels this window hosts: a level's art may have been decoded by the
    // level before it (a restart, shared traps), and is freed once no level of the run holds it.
    const uint64_t mark = previous ? m_LevelPictureMark : PictureMark();
    engine::GameObject* go = TemplateLoader::Instantiate(levelName, m_GameRoot.Get());
    if (!go) return;  // the loader has logged it; the current level stays
    LevelBase* now = go->GetComponent<LevelBase>();
    if (!now) {
        engine::Log::Error(engine::Str("template \"", levelName, "\" has no level component on its root"));
        engine::Object::Destroy(go);
        return;
    }
    // Set before Init, so code run by the level's Init that asks this window for LevelNow gets the
    // new level, not the old one.
    m_LevelNow = now;
    m_LevelPictureMark = mark;
    now->Init(level, this);
    if (m_LevelText) m_LevelText->SetText(std::to_string(level + 1));

    engine::RectTransform* nowRoot = now->RootTrans();
    // Read before any shrinking below, since this is the scale the tweens grow the level back to.
    engine::Vector3 restScale = nowRoot->GetLocalScale();
    if (!previous) {
        // The start window's doors open first; the level grows in as they finish.
        nowRoot->SetLocalScale({0.75f, 0.75f, 0});
        engine::Tweens::Scale(nowRoot, restScale, 0.3f).SetDelay(1);
    } else if (previous->LevelIndex() == level) {
        // Same index means a restart: the old level goes at once, without animation. The new copy
        // already exists here, so art they share is still in use when pictures are released.
        previous->Close();
        engine::Object::Destroy(previous->GetGameObject());
        ReleaseLevelPictures(mark);
    } else {
        // Input stays blocked for the whole change, because both levels exist until the callback
        // at 1 second removes the old one.
        BlockInput(true);
        // The new level goes under the old one, which zooms and fades away over it.
        go->GetTransform()->SetAsFirstSibling();
        engine::CanvasGroup* group = previous->GetGameObject()->AddComponent<engine::CanvasGroup>();
        // The tween holds a Ref rather than the raw pointer, so its getter and setter can tell
        // when the group has been destroyed with the old level.
        engine::Ref<engine::CanvasGroup> groupRef(group);
        engine::RectTransform* prevRoot = previous->RootTrans();
        nowRoot->SetLocalScale({0.75f, 0.75f, 0});
        auto fade = engine::Tweens::To([groupRef] { return groupRef ? groupRef->GetAlpha() : 0.f; },
                                       [groupRef](float a) { if (groupRef) groupRef->SetAlpha(a); }, 0.f, 1)
                        .SetTarget(group);
        // All parts start at 0: the old level grows to double size and fades out over 1 second,
        // while the new one reaches its resting scale after 0.3 seconds. The callback at 1 second
        // then cleans up.
        engine::Tweens::NewSequence()
            .Insert(0, engine::Tweens::Scale(prevRoot, engine::Vector3{2, 2, 0}, 1).SetEase(engine::Ease::Linear))
            .Insert(0, fade)
            .Insert(0, engine::Tweens::Scale(nowRoot, restScale, 0.3f))
            .InsertCallback(1, [previous, mark] {
                // The old level may already be gone by now; the release and the unblocking below
                // must run either way, or input would stay blocked.
                if (previous) {
                    previous->Close();
                    engine::Object::Destroy(previous->GetGameObject());
                }
                ReleaseLevelPictures(mark);
                BlockInput(false);
            })
            .SetTarget(this);
    }
    Refresh();
}

// Rereads the save for the hosted level, so call it after a saved count or flag changes. The mark
// follows achievement 0: a level named "L3" is looked up as "L3A0".
void Window_Game::Refresh() {
    LevelBase* level = m_LevelNow.Get();
    if (!level) return;
    if (m_Achieves) m_Achieves->SetEnabled(SaveFlag(FormatKey("{0}A{1}", level->m_LevelName, "0")));
    if (m_DeathText) m_DeathText->SetText(std::to_string(SaveInt(FormatKey(AppConst::KeyLevelDeath, level->m_LevelName))));
}

// Returns true only if the achievement was already held. A first earning saves it and returns
// false, as does having no level, so false alone doesn't prove that anything was saved.
bool Window_Game::GetAchievement(int index) {
    LevelBase* level = m_LevelNow.Get();
    if (!level) {
        engine::Log::Warning("Window_Game: no level is hosted, so no achievement can be earned");
        return false;
    }
    std::string key = FormatKey("{0}A{1}", level->m_LevelName, std::to_string(index));
    if (SaveFlag(key)) return true;
    SaveSet(key, "True");
    if (m_Achieves) m_Achieves->SetEnabled(true);
    return false;
}

void Window_Game::UnlockNextLevel() {
    LevelBase* level = m_LevelNow.Get();
    if (!level) {
        engine::Log::Warning("Window_Game: no level is hosted, so none can be unlocked");
        return;
    }
    // Never lowers the saved progress. With 3 saved, finishing index 4 gives 5; replaying index 1
    // with 5 saved keeps 5. The result is capped at LevelMax.
    int unlocked = std::min(std::max(SaveInt(AppConst::KeyLevelMax), level->LevelIndex() + 1), AppConst::LevelMax);
    SaveSet(AppConst::KeyLevelMax, std::to_string(unlocked));
}

void Window_Game::OnClose() {
    if (LevelBase* level = m_LevelNow.Get()) {
        level->Close();
        engine::Object::Destroy(level->GetGameObject());
        ReleaseLevelPictures(m_LevelPictureMark);
    }
    // With no hosted level, the next OpenLevel takes its first-level path and a fresh picture
    // mark.
    m_LevelNow = nullptr;
}

void Window_Game::Btn_NextLevel() {
    PlayClick();
    LevelBase* level = m_LevelNow.Get();
    if (!level) return;
    int next = level->LevelIndex() + 1;
    // Rows are keyed by level index as text, and column 1 holds the level's template name, hence
    // the need for at least two columns.
    const std::vector<std::string>* row = GameDataManager::GetData(DataFile::LevelInfo, std::to_string(next));
    if (!row || row->size() < 2) return;  // past the last level: the table has said so
    OpenLevel(next, (*row)[1]);
}

void Window_Game::Btn_Achievement(int index) {
    PlayClick();
    LevelBase* level = m_LevelNow.Get();
    if (!level) return;
    // The same key is the save flag here and, once earned, the picture and text id handed to the
    // achievement window.
    std::string key = FormatKey("{0}A{1}", level->m_LevelName, std::to_string(index));
    if (SaveFlag(key)) {
        if (auto* w = WindowManager::Instance()->OpenWindow<Window_Achieve>(WindowName::Window_Achieve)) w->OpenAchieve(key);
    } else if (UIRoot* root = UIRoot::Instance()) {
        root->ShowFloat(LanguageID::TxtNotGetAch);
    }
}

void Window_Game::Btn_Setting() {
    PlayClick();
    WindowManager::Instance()->OpenWindow(WindowName::Window_Setting);
}

void Window_Game::Btn_Help() {
    PlayClick();
    WindowManager::Instance()->OpenWindow(WindowName::Window_Hint);
}

void Window_Game::Btn_Death() {
    PlayClick();
    LevelBase* level = m_LevelNow.Get();
    UIRoot* root = UIRoot::Instance();
    if (!level || !root) return;
    int deaths = SaveInt(FormatKey(AppConst::KeyLevelDeath, level->m_LevelName));
    root->ShowFloat(LanguageManager::Instance().GetPlural(LanguageID::TxtDeathCount, deaths));
}

}  // namespace quelt
