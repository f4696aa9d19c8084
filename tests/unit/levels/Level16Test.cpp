#include "game/levels/Level16.h"

#include "engine/scene/Transform.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

struct GemId {
    int colour, size;
};

class Level16Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level16>(16);
        ASSERT_NE(level, nullptr);
    }
    GemId Right(int point) const { return {level->RightGem(point) / 3, level->RightGem(point) % 3}; }
    Vector2 GemAt(GemId g) const { return WorldOf(level->Gem(g.colour, g.size)); }
    Vector2 PointAt(int p) const { return WorldOf(level->m_Point[size_t(p)].Get()); }
    // Drags a gem by its middle and lets go at `to`.
    void DropGem(GemId g, Vector2 to) { Drag(0, GemAt(g), to, 10 * kFrame); }
    float CoffinX(int half) const {
        return (half == 1 ? level->m_Coffin1 : level->m_Coffin2)->GetLocalPosition().x;
    }
    Level16* level = nullptr;
};

// Each gem dropped on its setting's picture, off its centre (the socket's ring is 108 across the
// middle), is set there; the third opens the door 0.2 s after its release.
TEST_F(Level16Test, TheThreeRightGemsOnTheirSettingsWinPointTwoSecondsAfterTheLastRelease) {
    const Vector2 offsets[] = {{-80, 40}, {0, -90}, {75, 55}};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        DropGem(Right(p), PointAt(p) + offsets[p]);
        EXPECT_FALSE(level->GemTrigger(Right(p).colour, Right(p).size)->IsEnabled()) << "a set gem stays";
        if (p < 2) {
            Frames(15);
            EXPECT_EQ(GemAt(Right(p)), PointAt(p)) << "set in the middle of its setting";
            EXPECT_EQ(Count("success") + Count("failure"), 0) << "two right gems leave the level running";
        }
    }
    EXPECT_EQ(level->m_RightCount, 3);
    Frames(10);
    EXPECT_EQ(Count("success"), 0) << "the last gem is still on its way";
    Frames(3);
    EXPECT_EQ(Count("success"), 1);
    ExpectWon(level);
}

// Any of the six other gems on any setting, or a right gem on another's setting, closes the
// coffin once it has arrived, with the first right gem already set or not.
TEST_F(Level16Test, AWrongGemClosesTheCoffin) {
    struct Case {
        const char* what;
        bool firstOneRight;  // point 0's gem set before the wrong one
        GemId gem;
        int point;
    };
    const Case cases[] = {
        {"the big red on the left", false, {Level16::Red, Level16::Big}, 0},
        {"the small green in the middle", false, {Level16::Green, Level16::Small}, 1},
        {"the big yellow on the right", true, {Level16::Yellow, Level16::Big}, 2},
        {"the middle red in the middle", true, {Level16::Red, Level16::Middle}, 1},
        {"the left's gem on the right", false, {-1, -1}, 2},
        {"the middle's gem on the right, the left set", true, {-2, -2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        GemId gem = c.gem.colour == -1 ? Right(0) : c.gem.colour == -2 ? Right(1) : c.gem;
        ASSERT_NE(level->RightGem(c.point), gem.colour * 3 + gem.size) << "the case must be a wrong one";
        if (c.firstOneRight) {
            DropGem(Right(0), PointAt(0));
            Frames(15);
        }
        const float open1 = CoffinX(1), open2 = CoffinX(2);
        EXPECT_LT(open1, -400);
        EXPECT_GT(open2, 400);
        DropGem(gem, PointAt(c.point));
        EXPECT_EQ(Count("failure"), 0) << "not before it arrives";
        Frames(13);
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_TRUE(Played("effect_crash"));
        Seconds(0.35f);
        EXPECT_FLOAT_EQ(CoffinX(1), 0);
        EXPECT_FLOAT_EQ(CoffinX(2), 0);
        ExpectDied(level);
    }
}

TEST_F(Level16Test, AGemDroppedNearItsStartGoesHomeAndStaysMovable) {
    GemId gem = Right(2);
    const Vector2 home = GemAt(gem);
    for (Vector2 off : {Vector2{60, 70}, Vector2{-90, 30}}) {
        DropGem(gem, home + off);
        Frames(15);
        EXPECT_EQ(GemAt(gem), home);
        EXPECT_TRUE(level->GemTrigger(gem.colour, gem.size)->IsEnabled());
    }
    EXPECT_FALSE(level->m_IsHasGeM1 || level->m_IsHasGeM2 || level->m_IsHasGeM3) << "no setting taken";
    DropGem(gem, PointAt(2));
    Frames(15);
    EXPECT_EQ(GemAt(gem), PointAt(2));
    EXPECT_EQ(level->m_RightCount, 1);
    EXPECT_EQ(Count("success") + Count("failure"), 0);
}

}  // namespace
}  // namespace quelt::testing
