#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "game/core/AppConst.h"
#include "game/data/GlobalSave.h"
#include "game/levels/LevelBase.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

// The verdicts of LevelBase on a level the game window hosts; the level's own puzzle plays no part.
class LevelProtocolTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<LevelBase>(0);
        ASSERT_NE(level, nullptr);
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        LevelTest::TearDown();
    }
    LevelBase* level = nullptr;
};

TEST_F(LevelProtocolTest, SuccessSavesAtOnceAndOpensTheDoorAfterItsDelayOnGameTime) {
    level->Success(1);
    EXPECT_TRUE(level->GameFinish());
    EXPECT_EQ(SaveGet(AppConst::KeyPassCount), "1") << "at once";
    engine::Time::SetTimeScale(0);  // the hint or confirm window stops the game
    Seconds(3);
    EXPECT_EQ(SaveOnDisk(AppConst::KeyPassCount), "1");
    EXPECT_EQ(SaveOnDisk(AppConst::KeyLevelMax), "1");
    EXPECT_FALSE(DoorOpen(level)) << "the door waits while time stands still";
    engine::Time::SetTimeScale(1);
    Seconds(0.9f);
    EXPECT_FALSE(DoorOpen(level));
    Seconds(0.2f);
    EXPECT_TRUE(DoorOpen(level));
    EXPECT_EQ(Count("door_opened"), 1);
    ExpectWon(level);
}

TEST_F(LevelProtocolTest, TheFirstVerdictOfAnAttemptWins) {
    level->Failed(0, 0);
    level->Success(0);
    level->Failed(0, 0);
    Seconds(1);
    EXPECT_EQ(SaveOnDisk(AppConst::KeyPassCount), "") << "no pass after a death";
    ExpectDied(level, 1);  // one death, counted once
}

TEST_F(LevelProtocolTest, DeathsCountUpAcrossAttempts) {
    SaveSet("Level0Death", "4");
    level->Failed(0, 0);
    ExpectDied(level, 5);
    // A fresh attempt of the same level, as the failure window's restart opens it.
    LevelBase* again = Open<LevelBase>(0);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->GameFinish());
    again->Failed(0, 0);
    ExpectDied(again, 6);
}

TEST_F(LevelProtocolTest, ADestroyedLevelRunsNoDelayedStep) {
    level->Success(2);
    engine::Object::Destroy(level->GetGameObject());  // the player left before the door opened
    Seconds(3);
    EXPECT_EQ(Count("door_opened"), 0);
}

}  // namespace
}  // namespace quelt::testing
