#pragma once
// The title screen and level choice: two lists that scroll together, one row per unlocked level
// (a button with the level number, and a button with its death count and achievement mark); a
// level not unlocked yet has no row at all. Choosing a level opens the game window
// under this one and plays the door opening, after which this window zooms out, fades and closes.
#include <map>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/ui/WindowBase.h"

namespace quelt {

class Window_Start : public WindowBase {
public:
    void OnInit() override;
    void OnOpen() override;
    void OnDestroy() override;

    void Drag1(engine::PointerEventData& data);
    void Release1(engine::PointerEventData& data);
    void Drag2(engine::PointerEventData& data);
    void Release2(engine::PointerEventData& data);
    void ValueChanged1();
    void ValueChanged2();

    void Btn_OpenLevel(int levelIndex, const std::string& levelName);
    void Btn_OpenAchieve(const std::string& achieveName);
    void Btn_Like();
    void Btn_MoreGame();
    void Btn_Setting();
    void Reflect(engine::Reflector& r);

    int LevelUnlockNow() const { return m_LevelUnlockNow; }
    int LevelUnlockMax() const { return m_LevelUnlockMax; }
    const engine::Sequence& OpenLevelTweener() const { return m_OpenLevelTweener; }

    // Set by the template.
    engine::Ref<engine::CanvasGroup> m_CanvasGroup;
    std::vector<engine::Ref<engine::RectTransform>> m_DoorTrans;     // 0 slides left, 1 right
    std::vector<engine::Ref<engine::RectTransform>> m_LevelContent;  // 0 level buttons, 1 death counts
    std::vector<engine::Ref<engine::ScrollRect>> m_ScrollRect;
    engine::Ref<engine::GameObject> m_LevelBtnPrefab;
    engine::Ref<engine::GameObject> m_AchievePrefab;
    std::vector<engine::Ref<engine::GameObject>> m_AndroidHideGos;  // 0 rating, 1 more games

private:
    void RefreshLevelRoot();
    static void FollowY(engine::ScrollRect* follower, engine::ScrollRect* leader);

    int m_LevelUnlockNow = 0;
    int m_LevelUnlockMax = 0;
    engine::Sequence m_OpenLevelTweener;
    std::map<std::string, engine::Ref<engine::Image>> m_LackAchieve;
    std::map<std::string, engine::Ref<engine::Text>> m_DeathCount;
};

}  // namespace quelt
