// The open door, shared by every level: after a moment it invites the tap that goes on.
#include "game/levels/LevelSkeleton.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

class LevelDoorTest : public LevelTest {};

TEST_F(LevelDoorTest, TheOpenDoorPulsesAfterAMoment) {
    auto* level = Open<LevelSkeleton>(7, "LevelSkeleton");
    ASSERT_NE(level, nullptr);
    Tap(0, WorldOf(level->m_Levers[size_t(level->m_RightLever)].Get()));
    ExpectWon(level);
    engine::Transform* door = level->m_DoorOpen->GetTransform();
    EXPECT_FLOAT_EQ(door->GetLocalScale().x, 1) << "still at first, as the door swings open";
    float biggest = 1, smallest = 2;
    for (int i = 0; i < 150; ++i) {  // two and a half seconds
        Frames(1);
        biggest = std::max(biggest, door->GetLocalScale().x);
        if (biggest > 1.04f) smallest = std::min(smallest, door->GetLocalScale().x);
    }
    EXPECT_GT(biggest, 1.04f) << "it grows";
    EXPECT_LT(smallest, 1.01f) << "and comes back, again and again";
}

}  // namespace
}  // namespace quelt::testing
