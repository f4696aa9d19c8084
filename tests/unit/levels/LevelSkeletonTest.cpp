// The tests every level starts from: its solution through the player's own input, each way it
// kills, and that nothing reacts once the attempt is over. Copy with the skeleton (README, "Adding a
// level"); a level of its own opens with Open<LevelN>(N).
#include "game/levels/LevelSkeleton.h"

#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

class LevelSkeletonTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<LevelSkeleton>(kNumber, "LevelSkeleton");
        ASSERT_NE(level, nullptr);
    }
    engine::Vector2 Lever(int i) const { return WorldOf(level->m_Levers[size_t(i)].Get()); }
    // The skeleton has no LevelInfo row of its own and borrows one.
    static constexpr int kNumber = 7;
    LevelSkeleton* level = nullptr;
};

TEST_F(LevelSkeletonTest, TheRightLeverOpensTheDoor) {
    Tap(0, Lever(level->m_RightLever));
    EXPECT_TRUE(Played("effect_pulltheSwitch"));
    ExpectWon(level);
}

// Both ways the level kills are the blade, as its one death text says.
TEST_F(LevelSkeletonTest, TheWrongLeverDropsTheBlade) {
    Tap(0, Lever(1 - level->m_RightLever));
    EXPECT_TRUE(Played("effect_guillotineHit"));
    ExpectDied(level);
}

TEST_F(LevelSkeletonTest, TouchingTheBladeKills) {
    Tap(0, WorldOf(level->m_Blade.Get()));
    EXPECT_TRUE(Played("effect_guillotineHit"));
    ExpectDied(level);
}

// The screen is covered at the verdict; the level's own bindings must hold too, since a window
// may lift the cover while the level is still there. Events go straight to the triggers.
TEST_F(LevelSkeletonTest, NothingReactsAfterTheVerdict) {
    Tap(0, Lever(1 - level->m_RightLever));
    ASSERT_EQ(Count("failure"), 1);
    engine::PointerEventData data;
    level->m_Levers[size_t(level->m_RightLever)]->GetGameObject()->GetComponent<engine::EventTrigger>()->OnPointerDown(data);
    level->m_Blade->GetGameObject()->GetComponent<engine::EventTrigger>()->OnPointerClick(data);
    EXPECT_EQ(Count("success"), 0);
    EXPECT_EQ(PlayCount("effect_pulltheSwitch"), 1);
    EXPECT_EQ(PlayCount("effect_guillotineHit"), 1);
    ExpectDied(level);
}

}  // namespace
}  // namespace quelt::testing
