/*
 * Lists the unlocked levels from saved progress, keeps two scroll lists at the same height and
 * plays the exit animation when a level is chosen. OnInit builds that animation once, paused, and
 * hooks up the scroll events; OnOpen rewinds it, works out how many levels are unlocked and adds
 * the rows still missing. Choosing a level blocks input, opens the game window and restarts the
 * animation, whose last callback closes this window and lifts the block. Rows already built are
 * kept, and their marks and death counts are remembered by save key so they can be updated in
 * place.
 */
#include "game/ui/Window_Start.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/templates/Reflection.h"
#include "engine/templates/Template.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Widgets.h"
#include "game/core/Extension.h"
#include "game/sound/SoundManager.h"
#include "game/data/GlobalSave.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowManager.h"
#include "game/ui/Window_Achieve.h"
#include "game/ui/Window_Game.h"

namespace quelt {

namespace {
void PlayClick() {
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_click, 1);
}
// Btn_OpenLevel switches the block on and the last callback of the animation switches it off, so
// the two must stay paired.
void BlockInput(bool on) {
    if (UIRoot* root = UIRoot::Instance(); root && root->m_LoadingBG) root->m_LoadingBG->SetRaycastTarget(on);
}
std::string LevelLabel(int levelIndex) {
    // Levels count from 0 inside and from 1 on screen: index 4 gives "-5-".
    std::string s(1, '-');
    s.append(std::to_string(levelIndex + 1)).push_back('-');
    return s;
}
std::string DeathLabel(int deaths) { return std::string("X ").append(std::to_string(deaths)); }

template <class T>
T* At(const std::vector<engine::Ref<T>>& v, size_t i) {
    // An index past the end and an empty reference both give null, so callers need a single check.
    return i < v.size() ? v[i].Get() : nullptr;
}

// A live copy of a prototype row kept inactive in the template.
engine::GameObject* NewRow(engine::GameObject* prototype, engine::RectTransform* content) {
    if (!prototype || !content) return nullptr;
    engine::GameObject* row = engine::Templates::Clone(prototype, content, false);
    if (row) {
        row->SetActive(true);
        // Going last among the siblings keeps the rows in the order they are made, which is level
        // order.
        row->GetTransform()->SetAsLastSibling();
    }
    return row;
}

// Content `follower` takes the y of content `leader`, keeping its own x.
void FollowContent(engine::RectTransform* follower, engine::RectTransform* leader) {
    if (!follower || !leader) return;
    engine::Vector2 p = follower->GetAnchoredPosition();
    float y = leader->GetAnchoredPosition().y;
    // The comparison stops an endless exchange: moving one list can raise its change event, which
    // copies the height back to the other. By then both heights are equal and nothing more is set.
    if (p.y != y) follower->SetAnchoredPosition({p.x, y});
}
}  // namespace

void Window_Start::Reflect(engine::Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("m_CanvasGroup", m_CanvasGroup);
    r.Field("m_DoorTrans", m_DoorTrans);
    r.Field("m_LevelContent", m_LevelContent);
    r.Field("m_ScrollRect", m_ScrollRect);
    r.Field("m_LevelBtnPrefab", m_LevelBtnPrefab);
    r.Field("m_AchievePrefab", m_AchievePrefab);
    r.Field("m_AndroidHideGos", m_AndroidHideGos);
    r.Method("ValueChanged1", &Window_Start::ValueChanged1);
    r.Method("ValueChanged2", &Window_Start::ValueChanged2);
    r.Method("Btn_OpenAchieve", &Window_Start::Btn_OpenAchieve);
    r.Method("Btn_Like", &Window_Start::Btn_Like);
    r.Method("Btn_MoreGame", &Window_Start::Btn_MoreGame);
    r.Method("Btn_Setting", &Window_Start::Btn_Setting);
}

void Window_Start::OnInit() {
    if (auto* go = At(m_AndroidHideGos, 0)) go->SetActive(!AppConst::HideAppraise);
    if (auto* go = At(m_AndroidHideGos, 1)) go->SetActive(!AppConst::HideMoreGame);

    // The callbacks below can run late, so each holds this reference and tests it before touching
    // the window.
    engine::Ref<Window_Start> self(this);
    engine::Sequence seq = engine::Tweens::NewSequence();
    seq.AppendCallback([] {
        if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_eleOpen, 1);
    });
    // The doors take the first second, zoom and fade share the next, and the closing callback
    // follows at two seconds. If the left door is missing, an empty second takes its place, so the
    // zoom still starts on time.
    if (auto* door = At(m_DoorTrans, 0)) seq.Append(engine::Tweens::AnchorPosX(door, -390, 1));
    else seq.AppendInterval(1);
    if (auto* door = At(m_DoorTrans, 1)) seq.Join(engine::Tweens::AnchorPosX(door, 390, 1));
    seq.Append(engine::Tweens::Scale(m_RootTrans.Get(), engine::Vector3{2, 2, 0}, 1));
    if (engine::CanvasGroup* group = m_CanvasGroup.Get()) {
        engine::Ref<engine::CanvasGroup> g(group);
        seq.Join(engine::Tweens::To([g] { return g ? g->GetAlpha() : 0.f; }, [g](float a) { if (g) g->SetAlpha(a); }, 0.f, 1)
                     .SetTarget(group));
    }
    seq.AppendCallback([self] {
        if (self) self->Close();
        BlockInput(false);
    });
    // Kept after it completes, because OnOpen rewinds the same sequence and every level choice
    // restarts it. The pause below stops the doors from opening as soon as the sequence is built.
    m_OpenLevelTweener = seq.SetAutoKill(false).SetTarget(this);
    m_OpenLevelTweener.Pause();

    using Kind = engine::EventTriggerType;
    if (auto* s = At(m_ScrollRect, 0)) {
        Extension::AddListener(s, Kind::Drag, [self](engine::PointerEventData& d) { if (self) self->Drag1(d); });
        Extension::AddListener(s, Kind::EndDrag, [self](engine::PointerEventData& d) { if (self) self->Release1(d); });
        // Scroll views have no template-bound change event here, so the binding is made in code.
        s->AddOnValueChanged([self](engine::Vector2) { if (self) self->ValueChanged1(); });
    }
    if (auto* s = At(m_ScrollRect, 1)) {
        Extension::AddListener(s, Kind::Drag, [self](engine::PointerEventData& d) { if (self) self->Drag2(d); });
        Extension::AddListener(s, Kind::EndDrag, [self](engine::PointerEventData& d) { if (self) self->Release2(d); });
        s->AddOnValueChanged([self](engine::Vector2) { if (self) self->ValueChanged2(); });
    }
}

void Window_Start::OnOpen() {
    // The last run left the doors apart, the root at double scale and the group at alpha 0;
    // rewinding restores the starting look before the window is seen again.
    m_OpenLevelTweener.Rewind();
    // The level after the highest one passed; the first is always open.
    m_LevelUnlockMax = std::clamp(SaveInt(AppConst::KeyLevelMax), 0, AppConst::LevelMax - 1) + 1;
    // The limit just set is a count, not an index: a saved 0 gives 1 and, if LevelMax is above 3,
    // a saved 3 gives 4. The clamp keeps a damaged or outdated save between 1 and LevelMax.
    RefreshLevelRoot();
}

void Window_Start::OnDestroy() {
    // The sequence targets this window, so it is stopped before the base class tears the window
    // down.
    m_OpenLevelTweener.Kill();
    WindowBase::OnDestroy();
}

void Window_Start::RefreshLevelRoot() {
    // Marks whose achievement has been earned since the last refresh are switched on and leave the
    // map, so later refreshes look only at those still lacking. Erasing returns the next iterator,
    // hence no increment in that branch.
    for (auto it = m_LackAchieve.begin(); it != m_LackAchieve.end();) {
        if (SaveFlag(it->first)) {
            if (it->second) it->second->SetEnabled(true);
            it = m_LackAchieve.erase(it);
        } else {
            ++it;
        }
    }
    // Death counts can grow with every game, so all of them are read again on each refresh.
    for (auto& [key, text] : m_DeathCount)
        if (text) text->SetText(DeathLabel(SaveInt(key)));

    engine::Ref<Window_Start> self(this);
    // Only new rows are made. With 3 rows built and 5 levels unlocked, j runs over 3 and 4 and
    // adds "-4-" and "-5-"; with nothing newly unlocked the loop does not run.
    for (int j = m_LevelUnlockNow; j < m_LevelUnlockMax; ++j) {
        const std::vector<std::string>* row = GameDataManager::GetData(DataFile::LevelInfo, std::to_string(j));
        // Breaking off leaves m_LevelUnlockNow at this level, so the next opening tries it again.
        if (!row || row->size() < 2) break;  // the table has logged it; later rows would not line up
        std::string name = (*row)[1];

        // Rows are named by the level number counted from 1, so that they can be told apart.
        engine::GameObject* levelBtn = NewRow(m_LevelBtnPrefab.Get(), At(m_LevelContent, 0));
        if (levelBtn) {
            levelBtn->SetName("LevelButton" + std::to_string(j + 1));
            // The index and name are captured by value, because the click comes long after this
            // loop has ended.
            if (auto* b = levelBtn->GetComponent<engine::Button>())
                b->AddOnClick([self, j, name] { if (self) self->Btn_OpenLevel(j, name); });
            if (auto* t = levelBtn->GetComponentInChildren<engine::Text>()) t->SetText(LevelLabel(j));
        }

        // Both strings are save keys and also the keys of m_LackAchieve and m_DeathCount, which
        // lets the refresh at the top read the save from the map key alone.
        std::string achieveKey = FormatKey("{0}A{1}", name, "0");
        std::string deathKey = FormatKey(AppConst::KeyLevelDeath, name);
        engine::GameObject* achieveBtn = NewRow(m_AchievePrefab.Get(), At(m_LevelContent, 1));
        if (achieveBtn) {
            achieveBtn->SetName("AchieveButton" + std::to_string(j + 1));
            // The mark is looked for on the second child, so the order of children in the
            // prototype matters.
            engine::Transform* markTrans = achieveBtn->GetTransform()->GetChild(1);
            engine::Image* mark = markTrans ? markTrans->GetGameObject()->GetComponent<engine::Image>() : nullptr;
            engine::Text* text = achieveBtn->GetComponentInChildren<engine::Text>();
            if (text) text->SetText(DeathLabel(SaveInt(deathKey)));
            if (mark) {
                bool earned = SaveFlag(achieveKey);
                mark->SetEnabled(earned);
                if (!earned) m_LackAchieve[achieveKey] = mark;
            }
            if (text) m_DeathCount[deathKey] = text;
            if (auto* b = achieveBtn->GetComponent<engine::Button>())
                b->AddOnClick([self, achieveKey] { if (self) self->Btn_OpenAchieve(achieveKey); });
        }
        // Advanced row by row, so it counts the levels handled even if the loop breaks off.
        m_LevelUnlockNow = j + 1;
    }
}

// While the first list is dragged it leads: the second copies its height, and its scroll view is
// disabled so that its own movement cannot pull against the drag. Release1 has to enable it again.
void Window_Start::Drag1(engine::PointerEventData&) {
    FollowContent(At(m_LevelContent, 1), At(m_LevelContent, 0));
    if (auto* s = At(m_ScrollRect, 1)) s->SetEnabled(false);
}

void Window_Start::Release1(engine::PointerEventData&) {
    if (auto* s = At(m_ScrollRect, 1)) s->SetEnabled(true);
}

// The mirror of Drag1, with the second list leading; Release2 ends it.
void Window_Start::Drag2(engine::PointerEventData&) {
    FollowContent(At(m_LevelContent, 0), At(m_LevelContent, 1));
    if (auto* s = At(m_ScrollRect, 0)) s->SetEnabled(false);
}

void Window_Start::Release2(engine::PointerEventData&) {
    if (auto* s = At(m_ScrollRect, 0)) s->SetEnabled(true);
}

// The change events also cover movement without a finger on the list, such as the glide after a
// release, when no drag event arrives.
void Window_Start::ValueChanged1() { FollowContent(At(m_LevelContent, 1), At(m_LevelContent, 0)); }
void Window_Start::ValueChanged2() { FollowContent(At(m_LevelContent, 0), At(m_LevelContent, 1)); }

void Window_Start::Btn_OpenLevel(int levelIndex, const std::string& levelName) {
    PlayClick();
    // Blocked before the game window opens, because this window stays on top for the two seconds
    // of the animation and a second press would start another level.
    BlockInput(true);
    if (auto* game = WindowManager::Instance()->OpenWindow<Window_Game>(WindowName::Window_Game))
        game->OpenLevel(levelIndex, levelName);
    m_OpenLevelTweener.Restart();
}

void Window_Start::Btn_OpenAchieve(const std::string& achieveName) {
    PlayClick();
    // The name is the save key made with the row. It is checked at the time of the press, so a row
    // built before the achievement was earned still opens it.
    if (SaveFlag(achieveName)) {
        if (auto* w = WindowManager::Instance()->OpenWindow<Window_Achieve>(WindowName::Window_Achieve))
            w->OpenAchieve(achieveName);
    } else if (UIRoot* root = UIRoot::Instance()) {
        root->ShowFloat(LanguageID::TxtNotGetAch);
    }
}

void Window_Start::Btn_Like() {
    PlayClick();
    engine::Application::OpenURL(AppConst::LikeUrl);
}

void Window_Start::Btn_MoreGame() {
    PlayClick();
    engine::Application::OpenURL(AppConst::MoreGameUrl);
}

void Window_Start::Btn_Setting() {
    PlayClick();
    WindowManager::Instance()->OpenWindow(WindowName::Window_Setting);
}

}  // namespace quelt
