#include "game/levels/Level53.h"

#include "game/core/AppConst.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level53Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level53>(53);
        ASSERT_NE(level, nullptr);
    }
    engine::Image* Piece(int row, int i) const { return (*level->masks[row])[size_t(i)].Get(); }
    float X(int row, int i) const { return Piece(row, i)->GetRectTransform()->GetAnchoredPosition().x; }
    // Drags piece i of a row sideways by `dx` layout units and lets it settle.
    void Slide(int row, int i, float dx) {
        Vector2 at = WorldOf(Piece(row, i)) + Vector2{0, 10};
        Drag(0, at, at + Vector2{dx, 0}, 4 * kFrame);
        Seconds(0.2f);
    }
    // The row's gap moved to place k: pieces 0 to k - 1 each one place left.
    void GapAt(int row, int k) {
        for (int i = 0; i < k; ++i) Slide(row, i, -86);
    }
    void PressOK() { Tap(0, "OK"); }
    Level53* level = nullptr;
};

TEST_F(Level53Test, TheHolesOfTheTabletOpenTheDoor) {
    ASSERT_EQ(level->correctBool, (std::vector<int>{2, 4, 1, 3}));
    for (int row = 0; row < 4; ++row) GapAt(row, level->correctBool[size_t(row)]);
    EXPECT_FLOAT_EQ(X(1, 3), 86) << "row 1: every piece one place left";
    EXPECT_FLOAT_EQ(X(2, 1), 0) << "row 2: piece 1 did not move";
    PressOK();
    ExpectWon(level);
}

TEST_F(Level53Test, OKWithAnyRowWrongBringsTheRoller) {
    struct Case {
        const char* what;
        int wrongRow;  // -1: nothing moved at all
        int gap;
    } cases[] = {{"nothing moved", -1, 0}, {"row 0 one short", 0, 1}, {"row 3 one too far", 3, 4}, {"row 1 untouched", 1, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.wrongRow >= 0)
            for (int row = 0; row < 4; ++row) GapAt(row, row == c.wrongRow ? c.gap : level->correctBool[size_t(row)]);
        PressOK();
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_EQ(PlayCount("effect_roller"), 1);
        Seconds(1.1f);
        EXPECT_FLOAT_EQ(level->roller->GetRectTransform()->GetAnchoredPosition().x, -850);
        ExpectDied(level);
    }
}

TEST_F(Level53Test, APiecePutBackWhereItWasLeavesTheGapAlone) {
    // Row 2 wants its gap at place 1. Wiggling piece 1 (which sits at place 2 and stays there)
    // must not mark place 1 as the gap while piece 0 still covers it.
    for (int row : {0, 1, 3}) GapAt(row, level->correctBool[size_t(row)]);
    Slide(2, 1, -30);
    EXPECT_FLOAT_EQ(X(2, 1), 0) << "still at place 2";
    Slide(2, 1, 20);
    EXPECT_FALSE(level->bool2[1]);
    EXPECT_TRUE(level->bool2[0]);
    PressOK();
    ExpectDied(level);
}

TEST_F(Level53Test, PiecesStopAtTheirNeighboursAndHalfwayGoesRight) {
    Slide(0, 0, -43);  // exactly halfway between place 0 and place 1
    EXPECT_FLOAT_EQ(X(0, 0), -86) << "back to the right-hand place";
    EXPECT_TRUE(level->bool0[0]);
    Slide(0, 1, -120);  // blocked by piece 0
    EXPECT_FLOAT_EQ(X(0, 1), 0);
    Slide(0, 3, 200);  // the last piece stops at the end of the row
    EXPECT_FLOAT_EQ(X(0, 3), 172);
    Slide(0, 0, -60);
    EXPECT_FLOAT_EQ(X(0, 0), -172);
    EXPECT_FALSE(level->bool0[0]);
    EXPECT_TRUE(level->bool0[1]);
    Slide(0, 0, 60);  // and back again
    EXPECT_TRUE(level->bool0[0]);
    EXPECT_FALSE(level->bool0[1]);
}

}  // namespace
}  // namespace quelt::testing
