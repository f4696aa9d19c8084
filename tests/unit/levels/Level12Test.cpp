#include "game/levels/Level12.h"

#include <vector>

#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level12Test : public LevelTest {
public:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level12>(12);
        ASSERT_NE(level, nullptr);
        for (int n = 1; n <= Level12::kTiles; ++n) start[n] = Angle(n);
    }
    float Angle(int n) const { return Level12::ReadAngle(level->Tile(n)->GetTransform()); }
    // Quarter turns counter-clockwise that bring tile n upright from where it started.
    int TapsNeeded(int n) const { return int((360 - start[n]) / 90 + 0.5f) % 4; }
    void TapTile(int n) { Tap(0, WorldOf(level->Tile(n))); }
    // Every tile upright but for the last tap of tile `keep` (0: none kept back): a round of taps
    // over all the tiles still turned, each round once the last round's tiles have settled.
    void TurnAll(int keep = 0) {
        for (int round = 0; round < 3; ++round) {
            for (int n = 1; n <= Level12::kTiles; ++n)
                if (TapsNeeded(n) > round && !(n == keep && TapsNeeded(n) == round + 1)) TapTile(n);
            Seconds(0.45f);
        }
    }
    Level12* level = nullptr;
    float start[Level12::kTiles + 1] = {};
};

TEST_F(Level12Test, EveryTileStartsTurnedAndShowsItsWayUp) {
    for (int n = 1; n <= Level12::kTiles; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(Level12::IsUpright(start[n]));
        EXPECT_TRUE(start[n] == 90 || start[n] == 180 || start[n] == 270) << start[n];
    }
    EXPECT_EQ(level->SuccessCount(), 0);
}

// The count follows the taps: a tile counts from the tap that brings it upright and stops counting
// at the tap that turns it away, however often it has gone round.
TEST_F(Level12Test, TheCountFollowsEachTileInAndOutOfUpright) {
    struct Case {
        const char* name;
        float from;               // the tile's start angle
        std::vector<int> counts;  // the count after each tap
    };
    const Case cases[] = {
        {"a quarter turn short", 270, {1, 0}},
        {"three quarter turns short", 90, {0, 0, 1}},
        {"round twice", 270, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int n = 0;
        for (int k = 1; k <= Level12::kTiles && !n; ++k)
            if (start[k] == c.from) n = k;
        ASSERT_NE(n, 0) << "no tile starts at " << c.from;
        for (size_t i = 0; i < c.counts.size(); ++i) {
            SCOPED_TRACE(i);
            TapTile(n);
            Seconds(0.45f);
            EXPECT_EQ(level->SuccessCount(), c.counts[i]);
            EXPECT_EQ(Level12::IsUpright(Angle(n)), c.counts[i] == 1);
        }
        EXPECT_EQ(PlayCount("effect_dragButton"), int(c.counts.size()));
        TearDown();
        SetUp();
    }
}

// A turn may leave an upright tile a hair either side of 0: it still counts as upright, so turning
// it away takes it out of the count.
TEST_F(Level12Test, UprightIsABandEitherSideOfZero) {
    for (float hair : {359.99f, 0.01f, -0.01f}) {
        SCOPED_TRACE(hair);
        TearDown();
        SetUp();
        int n = 1;
        while (TapsNeeded(n) != 1) ++n;
        TapTile(n);
        Seconds(0.45f);
        ASSERT_EQ(level->SuccessCount(), 1);
        level->Tile(n)->GetTransform()->SetLocalEulerAngles({0, 0, hair});
        TapTile(n);
        Seconds(0.45f);
        EXPECT_EQ(level->SuccessCount(), 0);
        EXPECT_NEAR(Angle(n), 90, 0.01f) << "a clean quarter turn from upright";
    }
}

TEST_F(Level12Test, ATileTurningTakesNoTap) {
    int n = 1;
    float from = Angle(n);
    TapTile(n);
    Frames(3);
    TapTile(n);  // still lifting
    Seconds(0.45f);
    EXPECT_NEAR(Angle(n), from + 90, 0.01f) << "one quarter turn";
    EXPECT_EQ(PlayCount("effect_dragButton"), 1);
    EXPECT_NEAR(WorldOf(level->Tile(n)).y, PointOf("Picture/Tile2").y, 0.01f) << "back in its row";
    TapTile(n);  // settled: it takes taps again
    Seconds(0.45f);
    EXPECT_NEAR(Angle(n), from + 180, 0.01f);
}

TEST_F(Level12Test, AllNineUprightInTimeOpenTheDoorAndTheTimeRunningOutLaterDoesNothing) {
    TurnAll();
    EXPECT_EQ(level->SuccessCount(), Level12::kTiles);
    for (int n = 1; n <= Level12::kTiles; ++n) EXPECT_TRUE(Level12::IsUpright(Angle(n))) << n;
    EXPECT_EQ(Count("success"), 1);
    EXPECT_LT(LevelTime(), Level12::kTime);
    ExpectWon(level);
    WaitUntilLevelTime(Level12::kTime + 1);
    EXPECT_EQ(Count("failure"), 0);
    EXPECT_FALSE(Played("effect_gun"));
    EXPECT_FALSE(level->m_PuzzleMask1->IsEnabled());
}

TEST_F(Level12Test, TheTimeRunningOutBurstsTheFrameEvenDuringTheLastTap) {
    struct Case {
        const char* name;
        bool lastTapAt199;  // all but one tile upright, the last tap at 19.9 s
    };
    for (Case c : {Case{"tiles still turned", false}, Case{"the last needed tap at 19.9 s", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.lastTapAt199) {
            const int last = 1;
            TurnAll(last);
            EXPECT_EQ(level->SuccessCount(), Level12::kTiles - 1);
            WaitUntilLevelTime(Level12::kTime - 0.1f);
            TapTile(last);
            EXPECT_EQ(level->SuccessCount(), Level12::kTiles) << "counted at the tap";
        } else {
            WaitUntilLevelTime(Level12::kTime - 0.1f);
        }
        EXPECT_EQ(Count("failure"), 0);
        Seconds(0.2f);
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_TRUE(level->m_PuzzleMask1->IsEnabled());
        EXPECT_TRUE(level->m_PuzzleMask2->IsEnabled());
        Seconds(0.25f);
        EXPECT_TRUE(Played("effect_gun"));
        EXPECT_FLOAT_EQ(level->Tile(5)->GetTransform()->GetLocalScale().x, 0);
        EXPECT_EQ(level->Tile(9)->GetTransform()->GetLocalPosition(), engine::Vector3(264, -264, 0));
        // The flashes alternate in two groups.
        auto evensShown = [this] { return level->m_GunFire[0]->IsEnabled() && !level->m_GunFire[1]->IsEnabled(); };
        auto oddsShown = [this] { return !level->m_GunFire[0]->IsEnabled() && level->m_GunFire[1]->IsEnabled(); };
        bool before = evensShown();
        EXPECT_TRUE(before || oddsShown());
        Seconds(0.3f);
        EXPECT_EQ(evensShown(), !before);
        EXPECT_EQ(oddsShown(), before);
        ExpectDied(level);
        EXPECT_EQ(Count("success"), 0) << "the last tile settling after the verdict wins nothing";
    }
}

}  // namespace
}  // namespace quelt::testing
