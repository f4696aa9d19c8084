#include "game/levels/Level15.h"

#include <array>
#include <cmath>

#include "engine/scene/Transform.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

constexpr int kTiles = Level15::kTiles;

class Level15Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level15>(15);
        ASSERT_NE(level, nullptr);
    }
    engine::Vector2 TileAt(int n) const { return WorldOf(level->Tile(n)); }
    float Target(int n) const { return level->m_TargetAngle[size_t(n - 1)]; }
    // Taps that bring tile n from where it stands to its target, a sixth of a turn clockwise each.
    int TapsFor(int n) const {
        float steps = (level->TileAngle(n) - Target(n)) / 60;
        return ((int(std::lround(steps)) % 6) + 6) % 6;
    }
    bool AllOnTarget() const {
        for (int n = 1; n <= kTiles; ++n)
            if (!Level15::OnTarget(level->TileAngle(n), Target(n))) return false;
        return true;
    }
    // Plays the answer: rounds that tap every tile still off target once, with 26 frames between
    // rounds, so that taps on one tile are always more than 0.4 s apart. Returns after the release
    // of the last tap.
    void PlayTheAnswer() {
        std::array<int, kTiles + 1> left{};
        int total = 0;
        for (int n = 1; n <= kTiles; ++n) total += left[size_t(n)] = TapsFor(n);
        ASSERT_GT(total, 0);
        while (total > 0) {
            for (int n = 1; n <= kTiles; ++n) {
                if (left[size_t(n)] == 0) continue;
                Tap(0, TileAt(n));
                --left[size_t(n)];
                --total;
            }
            if (total > 0) Frames(26);
        }
    }
    Level15* level = nullptr;
};

// The template's answer: every tile starts on a sixth of a turn and some not on its target, and
// the level counts the bee whole exactly when every tile stands on its target.
TEST_F(Level15Test, EachTilesTapsWinPointFourSecondsAfterTheLast) {
    int off = 0;
    for (int n = 1; n <= kTiles; ++n) {
        float a = level->TileAngle(n);
        EXPECT_NEAR(std::remainder(a, 60.f), 0, 0.01f) << "tile " << n << " starts at " << a;
        EXPECT_NEAR(std::remainder(Target(n), 60.f), 0, 0.01f) << "tile " << n << "'s target";
        off += !Level15::OnTarget(a, Target(n));
    }
    EXPECT_GT(off, 0) << "some tile must need turning";

    // A second tap while the tile is still out is not taken: one tap, one sixth of a turn.
    int n = 1;
    while (TapsFor(n) < 2) ++n;
    ASSERT_LE(n, kTiles) << "no tile needs two taps";
    float before = level->TileAngle(n);
    engine::Vector2 home = TileAt(n);
    Tap(0, home);
    Frames(6);
    Tap(0, home);
    Frames(30);
    float turned = std::remainder(before - level->TileAngle(n), 360.f);
    EXPECT_NEAR(turned, 60, 0.01f) << "tile " << n << " turns clockwise by a sixth, once";
    EXPECT_EQ(TileAt(n), home) << "and is back in its place";

    PlayTheAnswer();
    EXPECT_FALSE(AllOnTarget()) << "the last turn is still to come";
    Frames(22);
    EXPECT_EQ(Count("success"), 0) << "the last turn is still under way";
    Frames(4);
    EXPECT_EQ(Count("success"), 1);
    EXPECT_TRUE(AllOnTarget()) << "the bee is whole";
    ExpectWon(level);
    EXPECT_GE(PlayCount("effect_dragButton"), 2);
}

TEST_F(Level15Test, WaitingFortySecondsLetsTheBeesOut) {
    WaitUntilLevelTime(Level15::kTime - 0.5);
    EXPECT_EQ(Count("failure"), 0);
    for (auto& bee : level->m_Bee) EXPECT_FALSE(bee->GetGameObject()->ActiveSelf());
    WaitUntilLevelTime(Level15::kTime + 0.5);
    ASSERT_EQ(Count("failure"), 1);
    EXPECT_TRUE(Played("effect_bee"));
    for (int n = 1; n <= kTiles; ++n) EXPECT_FLOAT_EQ(level->Tile(n)->GetTransform()->GetLocalScale().x, 0) << n;
    for (auto& bee : level->m_Bee) {
        EXPECT_TRUE(bee->GetGameObject()->ActiveSelf());
        EXPECT_FLOAT_EQ(bee->GetTransform()->GetLocalScale().x, 2);
    }
    // The bees beat their wings: the frame shown changes over a few ticks.
    SwitchSprit* bee = level->m_Bee[0].Get();
    ASSERT_EQ(bee->swicthGos.size(), 2u);
    bool sawUp = false, sawDown = false;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        sawUp |= bee->swicthGos[0]->ActiveSelf();
        sawDown |= bee->swicthGos[1]->ActiveSelf();
    }
    EXPECT_TRUE(sawUp && sawDown);
    ExpectDied(level);
}

TEST_F(Level15Test, AfterASuccessTheFullBarDoesNothing) {
    PlayTheAnswer();
    Frames(30);
    ASSERT_EQ(Count("success"), 1);
    WaitUntilLevelTime(Level15::kTime + 1);
    EXPECT_FALSE(Played("effect_bee"));
    for (auto& bee : level->m_Bee) EXPECT_FALSE(bee->GetGameObject()->ActiveSelf());
    for (int n = 1; n <= kTiles; ++n) EXPECT_FLOAT_EQ(level->Tile(n)->GetTransform()->GetLocalScale().x, 1) << n;
    ExpectWon(level);
}

// "Within 1 degree" is measured round the circle, bounds included. Tile 1's last turn ends at the
// angle of the case, every other tile on its target.
TEST_F(Level15Test, ATileCountsWithinOneDegreeOfItsTargetRoundTheCircle) {
    struct Case {
        float offset;  // from the target, where the last turn ends
        bool wins;
    } cases[] = {{-0.5f, true}, {0.5f, true}, {-1, true}, {1, true}, {-1.5f, false}, {1.5f, false}, {60, false}};
    for (Case c : cases) {
        SCOPED_TRACE(c.offset);
        TearDown();
        SetUp();
        int n = 1;
        while (n <= kTiles && Target(n) != 0) ++n;
        ASSERT_LE(n, kTiles) << "a tile with the target 0 reads the wrap at 360";
        for (int k = 1; k <= kTiles; ++k)
            level->Tile(k)->GetTransform()->SetLocalEulerAngles({0, 0, k == n ? c.offset + 60 : Target(k)});
        Tap(0, TileAt(n));
        Frames(30);
        EXPECT_EQ(Count("success"), c.wins ? 1 : 0) << "the tile reads " << level->TileAngle(n);
    }
}

}  // namespace
}  // namespace quelt::testing
