// A restart opens a fresh instance of the level before the old one closes: what the old one's
// close undoes must be its own, not what the new one has just started.
#include "game/levels/LevelBase.h"
#include "game/sound/SoundManager.h"
#include "game/ui/Window_Game.h"
#include "game/ui/Window_Setting.h"
#include "game/ui/WindowManager.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

class LevelRestartTest : public LevelTest {
protected:
    LevelBase* Restart() {
        auto* setting = WindowManager::Instance()->OpenWindow<Window_Setting>(WindowName::Window_Setting);
        if (!setting) return nullptr;
        Frames(2);
        setting->Btn_Restart();
        Frames(2);
        auto* game = WindowManager::Instance()->GetWindow<Window_Game>(WindowName::Window_Game);
        return game ? game->LevelNow() : nullptr;
    }
};

// Each level that keeps a sound looping, restarted while it sounds: the fresh instance's loop
// sounds, and closing the level in play still stops it.
TEST_F(LevelRestartTest, TheRestartedLevelKeepsTheLoopItStarts) {
    struct Case {
        int level;
        const char* loop;
    } cases[] = {{0, "effect_flash"}, {2, "effect_fire"}, {3, "effect_gear"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        LevelBase* first = OpenLevel(c.level);
        ASSERT_NE(first, nullptr);
        WaitUntilLevelTime(2.5);
        ASSERT_EQ(LoopClip(), c.loop);
        LevelBase* fresh = Restart();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, first) << "a fresh instance";
        Seconds(1.5);
        EXPECT_EQ(LoopClip(), c.loop) << "the new level's loop sounds";
        WindowManager::Instance()->CloseWindow(WindowName::Window_Game);
        Frames(3);
        EXPECT_EQ(LoopClip(), "");
    }
}

// The order a restart takes, in one frame: the new level opens and starts its loop, then the old
// level closes. Only the loop of the level in play may stop.
TEST_F(LevelRestartTest, OnlyTheLevelInPlayStopsTheLoop) {
    SoundManager* sound = SoundManager::Instance();
    ASSERT_NE(sound, nullptr);
    int old = sound->OpenLevelOwner();
    sound->PlayEffectLoop(SoundName::effect_fire);
    int fresh = sound->OpenLevelOwner();
    sound->PlayEffectLoop(SoundName::effect_flash);
    sound->StopEffectLoopOf(old);
    EXPECT_EQ(LoopClip(), "effect_flash");
    sound->StopEffectLoopOf(fresh);
    EXPECT_EQ(LoopClip(), "");
}

}  // namespace
}  // namespace quelt::testing
