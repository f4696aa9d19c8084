#pragma once
#include <cstdint>
// The in-game screen: hosts one level at a time under m_GameRoot, animates the change from one
// level to the next, shows the level number, death count and achievement mark, and owns the two
// bookkeeping operations other windows call (unlocking the next level, earning an achievement).
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/ui/WindowBase.h"

namespace quelt {

class LevelBase;

class Window_Game : public WindowBase {
public:
    void OnInit() override;
    // The top bar's anchored y once a screen's UIRoot.m_UpPos has brought it down.
    static float TopBarY(float templateY, float upPos);
    void OnClose() override;
    void OpenLevel(int level, const std::string& levelName);
    void Refresh();
    bool GetAchievement(int index);
    void UnlockNextLevel();

    void Btn_NextLevel();
    void Btn_Achievement(int index);
    void Btn_Setting();
    void Btn_Help();
    void Btn_Death();

    LevelBase* LevelNow() const;
    void Reflect(engine::Reflector& r);

    engine::Ref<engine::Image> m_NextTrigger;
    engine::Ref<engine::Image> m_Achieves;
    engine::Ref<engine::Text> m_HPText;
    engine::Ref<engine::Text> m_DeathText;
    engine::Ref<engine::Text> m_LevelText;
    engine::Ref<engine::RectTransform> m_GameRoot;
    engine::Ref<engine::RectTransform> m_TopTrans;

private:
    engine::Ref<LevelBase> m_LevelNow;
    uint64_t m_LevelPictureMark = 0;  // the textures bundle's decode mark when the first level of this run began to load
};

}  // namespace quelt
