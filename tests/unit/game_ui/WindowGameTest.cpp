/*
 * Exercises the game window through the window manager: what it writes to the save, which level it
 * holds and how one level gives way to the next. The tests call Start(), open the window with
 * OpenGame(), act on it and step time with Frames() where a change needs time. Save data is shared
 * with the window, so keys are written before the call that should read them.
 */
#include "game/core/AppConst.h"
#include "game/data/GlobalSave.h"
#include "game/ui/Window_Game.h"
#include "tests/unit/game_ui/UiFixture.h"

namespace quelt::testing {
namespace {

class WindowGameTest : public UiFixture {
protected:
    // Gives null when the window does not open. A level that fails to open is not reported here,
    // so callers check LevelNow() as well.
    Window_Game* OpenGame(int level, const std::string& name = "Level0") {
        auto* game = WindowManager::Instance()->OpenWindow<Window_Game>(WindowName::Window_Game);
        if (game) game->OpenLevel(level, name);
        return game;
    }
    bool InputBlocked() { return UIRoot::Instance()->m_LoadingBG->GetRaycastTarget(); }
};

TEST_F(WindowGameTest, GetAchievementEarnsOnceAndShowsTheMark) {
    Start();
    Window_Game* game = OpenGame(0);
    ASSERT_TRUE(game && game->LevelNow());
    EXPECT_FALSE(game->m_Achieves->IsEnabled());
    // The result tells whether the achievement was already held, so the first call gives false
    // even though it writes the flag. The key is the level name, then A, then the index.
    EXPECT_FALSE(game->GetAchievement(0)) << "earned now";
    EXPECT_EQ(SaveGet("Level0A0"), "True");
    EXPECT_TRUE(game->m_Achieves->IsEnabled());
    EXPECT_TRUE(game->GetAchievement(0)) << "earned before";
    EXPECT_FALSE(game->GetAchievement(1)) << "each fail type is its own achievement";
    EXPECT_EQ(SaveGet("Level0A1"), "True");
    SaveSet("Level1A0", "tRUE");
    game->OpenLevel(1, "Level1");
    EXPECT_TRUE(game->m_Achieves->IsEnabled()) << "a saved flag reads in any letter case";
    EXPECT_TRUE(game->GetAchievement(0));
}

TEST_F(WindowGameTest, UnlockNextLevelRaisesNeverLowersAndStopsAtTheLast) {
    struct Case {
        int level;
        const char* saved;  // null: absent
        const char* expected;
    };
    // The stored value becomes the larger of the saved one and level + 1, held to 61. Level 3 with
    // 10 saved compares 4 with 10 and keeps 10; a saved 75 comes down to 61. Text that is not a
    // number does not count, so level 5 stores 6.
    const Case cases[] = {
        {0, nullptr, "1"}, {60, nullptr, "61"}, {60, "61", "61"}, {3, "10", "10"},
        {5, "not a number", "6"}, {2, "75", "61"},
    };
    Start();
    Window_Game* game = OpenGame(0);
    ASSERT_TRUE(game);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + (c.saved ? c.saved : "(absent)"));
        if (c.saved) SaveSet(AppConst::KeyLevelMax, c.saved);
        else GameDataManager::RemoveSerializeData(SerializeFile::GameGlobal, AppConst::KeyLevelMax);
        WindowManager::Instance()->CloseWindow(WindowName::Window_Game);
        game = OpenGame(c.level);
        ASSERT_TRUE(game && game->LevelNow());
        game->UnlockNextLevel();
        EXPECT_EQ(SaveGet(AppConst::KeyLevelMax), c.expected);
    }
}

TEST_F(WindowGameTest, ChangeOversFirstRestartAndNext) {
    Start();
    Window_Game* game = OpenGame(4);
    ASSERT_TRUE(game && game->LevelNow());
    EXPECT_EQ(game->m_LevelText->GetText(), "5");
    // A Ref turns false once its object is destroyed, so it can still be tested after the level is
    // gone.
    engine::Ref<LevelBase> first(game->LevelNow());
    EXPECT_EQ(first->LevelIndex(), 4);
    EXPECT_EQ(first->WindowGame(), game);
    EXPECT_FLOAT_EQ(first->RootTrans()->GetLocalScale().x, 0.75f) << "shown small while the doors open";
    Frames(55);
    EXPECT_FLOAT_EQ(first->RootTrans()->GetLocalScale().x, 0.75f) << "waits for the first second";
    Frames(30);
    EXPECT_FLOAT_EQ(first->RootTrans()->GetLocalScale().x, 1);

    // A restart replaces the instance at once and shows the saved deaths.
    SaveSet("Level0Death", "3");
    // Index 4 again makes this a restart, while the death count follows the name: it comes from
    // Level0Death.
    game->OpenLevel(4, "Level0");
    engine::Ref<LevelBase> second(game->LevelNow());
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_FLOAT_EQ(second->RootTrans()->GetLocalScale().x, 1);
    EXPECT_EQ(game->m_DeathText->GetText(), "3");
    EXPECT_FALSE(InputBlocked());
    Frames(1);
    EXPECT_FALSE(first);

    // The next level: input is blocked for the one-second change, the old level zooms away.
    game->m_NextTrigger->SetRaycastTarget(true);
    game->OpenLevel(5, "Level1");
    engine::Ref<LevelBase> third(game->LevelNow());
    EXPECT_FALSE(game->m_NextTrigger->GetRaycastTarget());
    EXPECT_TRUE(InputBlocked());
    EXPECT_EQ(third->GetTransform()->GetSiblingIndex(), 0) << "the new level lies under the old one";
    Frames(30);
    ASSERT_TRUE(second);
    EXPECT_GT(second->RootTrans()->GetLocalScale().x, 1.3f);
    EXPECT_FLOAT_EQ(third->RootTrans()->GetLocalScale().x, 1);
    EXPECT_TRUE(InputBlocked());
    // 62 frames in all pass the one-second change; the single frame after that lets the old level
    // be destroyed.
    Frames(32);
    EXPECT_FALSE(InputBlocked());
    Frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(game->m_LevelText->GetText(), "6");

    // A missing template leaves the level in place.
    engine::Log::SetEcho(false);
    game->OpenLevel(6, "NoSuchLevel");
    engine::Log::SetEcho(true);
    EXPECT_EQ(game->LevelNow(), third.Get());

    // Leaving the window ends the level.
    WindowManager::Instance()->CloseWindow(WindowName::Window_Game);
    EXPECT_EQ(game->LevelNow(), nullptr);
    Frames(1);
    EXPECT_FALSE(third);
}

TEST_F(WindowGameTest, NextLevelButtonFollowsTheTable) {
    Start();
    Window_Game* game = OpenGame(0);
    ASSERT_TRUE(game);
    game->Btn_NextLevel();
    ASSERT_TRUE(game->LevelNow());
    EXPECT_EQ(game->LevelNow()->LevelIndex(), 1);
    EXPECT_EQ(game->LevelNow()->m_LevelName, "Level1");
    // Lets the one-second change finish before the button is pressed again.
    Frames(70);
    engine::Log::SetEcho(false);
    game->Btn_NextLevel();  // the table ends at 1
    engine::Log::SetEcho(true);
    EXPECT_EQ(game->LevelNow()->LevelIndex(), 1);
}

}  // namespace
}  // namespace quelt::testing
