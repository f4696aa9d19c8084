// Level art lives only as long as a level shows it: going through every built level and back
// leaves the decoded texture memory where the first visit had it.
#include <algorithm>

#include "game/core/AssetBundleManager.h"
#include "game/levels/LevelBase.h"
#include "game/ui/UIRoot.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/ui/WindowManager.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

// The levels the content build holds.
constexpr int kBuiltLevels[] = {0, 1, 2, 3, 4, 5, 6, 33, 49, 50, 51, 52, 53, 54};
constexpr size_t kMargin = 64 * 1024;  // bytes: pictures a level loads on its own while it plays

class LevelMemoryTest : public LevelTest {
protected:
    static size_t Held() { return AssetBundleManager::Instance()->DecodedTextureBytes(); }
};

TEST_F(LevelMemoryTest, EveryLevelsArtIsFreedOnceTheNextHasReplacedIt) {
    ASSERT_TRUE(OpenLevel(0));
    Frames(3);
    const size_t first = Held();
    size_t largest = first;
    for (int index : kBuiltLevels) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(OpenLevel(index));
        Frames(3);  // the level before goes at the end of a frame, its art two frames after the ask
        largest = std::max(largest, Held());
    }
    ASSERT_TRUE(OpenLevel(0));
    Frames(3);
    EXPECT_LE(Held(), first + kMargin) << "level 0 again holds what it held the first time";
    EXPECT_GE(Held() + kMargin, first);
    EXPECT_GT(largest, first) << "the other levels do show art of their own";

    // Closing the game window frees the last level's art too; a second run ends in the same place.
    WindowManager::Instance()->CloseWindow(WindowName::Window_Game);
    Frames(3);
    const size_t closed = Held();
    EXPECT_LT(closed, first);
    WindowManager::Instance()->OpenWindow(WindowName::Window_Start);
    Frames(3);
    for (int index : {49, 54}) ASSERT_TRUE(OpenLevel(index));
    WindowManager::Instance()->CloseWindow(WindowName::Window_Game);
    Frames(3);
    EXPECT_LE(Held(), closed + kMargin);
}

}  // namespace
}  // namespace quelt::testing
