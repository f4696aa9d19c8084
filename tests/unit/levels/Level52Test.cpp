/*
 * Drags four balls onto a grid of nine cells and checks when the fourth one opens the door and
 * when it throws the tableware down. Cells are numbered 0 to 8 by rows from the upper left, and
 * the winning set is 1, 3, 5 and 7. The drag tests read back positions, shadows, occupied cells
 * and the count of balls on the grid; the last test asks CellAt directly.
 */
#include "game/levels/Level52.h"

#include "game/core/AppConst.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level52Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level52>(52);
        ASSERT_NE(level, nullptr);
        // setPos is relative to the balls' parent, so the parent's world position turns a cell
        // into a point to drag to.
        board = WorldOf(level->balls[0]->GetTransform()->GetParent()->GetGameObject());
    }
    engine::Image* Ball(int i) const { return level->balls[size_t(i)].Get(); }
    Vector2 Anchored(int i) const { return Ball(i)->GetRectTransform()->GetAnchoredPosition(); }
    Vector2 CellWorld(int c) const { return board + level->setPos[size_t(c)]; }
    // Drags ball `i` to a world point (a little off the point itself, as a finger would) and waits.
    void Put(int i, Vector2 to) {
        // The same offset is added at both ends and cancels out: the finger travels exactly from
        // the ball's position to `to`.
        Drag(0, WorldOf(Ball(i)) + Vector2{8, 6}, to + Vector2{8, 6}, 6 * kFrame);
        Seconds(0.2f);
    }
    void PutOn(int i, int cell) { Put(i, CellWorld(cell)); }
    Level52* level = nullptr;
    Vector2 board;
};

TEST_F(Level52Test, TheFourBallsAroundTheEmptyCentreOpenTheDoor) {
    const int cells[] = {1, 3, 5, 7};
    for (int i = 0; i < 4; ++i) {
        PutOn(i, cells[i]);
        EXPECT_EQ(Anchored(i), level->setPos[size_t(cells[i])]) << "snapped onto its cell";
        EXPECT_FALSE(level->shadows[size_t(i)]->ActiveSelf());
        // The verdict belongs to the fourth ball, so three correct ones must leave the game open.
        if (i < 3) {
            EXPECT_FALSE(level->GameFinish());
        }
    }
    // Ball 2 lies on cell 5, in the right-hand column, and is cut to 0.9; ball 0 on cell 1 stays
    // whole.
    EXPECT_FLOAT_EQ(Ball(2)->GetFillAmount(), 0.9f) << "the right-hand column sits behind the rim";
    EXPECT_FLOAT_EQ(Ball(0)->GetFillAmount(), 1);
    ExpectWon(level);
}

TEST_F(Level52Test, AnyOtherFourCellsThrowTheTablewareDown) {
    std::vector<float> knifeY;
    for (auto& k : level->knifeAndFork) knifeY.push_back(k->GetRectTransform()->GetAnchoredPosition().y);
    float cupY = level->cups[0]->GetRectTransform()->GetAnchoredPosition().y;
    // Copies, because the level empties its own three lists as it throws things, and the end
    // positions are still to be checked.
    auto knives = level->knifeAndFork;
    auto cups = level->cups;
    auto plates = level->plates;
    const int cells[] = {0, 1, 2, 4};  // three of them right would still be wrong
    for (int i = 0; i < 4; ++i) PutOn(i, cells[i]);
    EXPECT_EQ(Count("failure"), 1);
    EXPECT_EQ(PlayCount("effect_chaos"), 1);
    Seconds(1.8f);
    EXPECT_TRUE(level->knifeAndFork.empty() && level->cups.empty() && level->plates.empty()) << "all thrown";
    for (size_t k = 0; k < knives.size(); ++k) {
        EXPECT_FLOAT_EQ(knives[k]->GetRectTransform()->GetAnchoredPosition().y, knifeY[k] - 1070) << k;
        EXPECT_FLOAT_EQ(knives[k]->GetFillAmount(), 0.9f);
    }
    EXPECT_FLOAT_EQ(cups[0]->GetRectTransform()->GetAnchoredPosition().y, cupY - 1070);
    for (auto& p : plates) {
        // One and a half turns about x: the plate ends upside down.
        engine::Vector3 up = p->GetTransform()->GetLocalRotation() * engine::Vector3{0, 1, 0};
        // 1.5 turns are 540 degrees, and the y of the turned up vector is cos 540° = -1.
        EXPECT_NEAR(up.y, -1, 1e-3f);
    }
    ExpectDied(level);
}

TEST_F(Level52Test, ABallDroppedOffTheBoardOrOnATakenCellGoesBack) {
    Vector2 tray = Anchored(1);
    struct Case {
        const char* what;
        Vector2 to;
    } cases[] = {{"off the board", {420, 0}}, {"on the taken centre", {0, 0}}};
    PutOn(0, 4);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fourth character of the name picks the target: 't' in "on the taken centre", a space
        // in "off the board". Rewording a name can therefore change where the ball is dropped.
        Put(1, c.what[3] == 't' ? CellWorld(4) : c.to);
        EXPECT_EQ(Anchored(1), tray) << "back in the tray";
        EXPECT_TRUE(level->shadows[1]->ActiveSelf()) << "its shadow is back";
        EXPECT_TRUE(Ball(1)->GetRaycastTarget());
        // Just ball 0 is on the grid; a ball sent back to the tray adds nothing to the count.
        EXPECT_EQ(level->number, 1);
    }
    // A ball on the grid dropped on a taken cell returns to its own cell.
    PutOn(1, 8);
    Put(1, CellWorld(4));
    EXPECT_EQ(Anchored(1), level->setPos[8]);
    EXPECT_FLOAT_EQ(Ball(1)->GetFillAmount(), 0.9f);
    EXPECT_FALSE(level->shadows[1]->ActiveSelf());
}

TEST_F(Level52Test, MovingABallOnTheGridKeepsTheCountAndFreesItsCell) {
    // The same ball is placed twice, so the count has to stay at 1 while cell 0 becomes free
    // again.
    PutOn(0, 0);
    PutOn(0, 1);
    EXPECT_EQ(level->number, 1);
    EXPECT_FALSE(level->posBool[0]);
    EXPECT_TRUE(level->posBool[1]);
    EXPECT_FLOAT_EQ(Ball(0)->GetFillAmount(), 1);
    PutOn(1, 3);
    PutOn(2, 5);
    EXPECT_FALSE(level->GameFinish());
    // Cell 0 can be used because ball 0 left it. This is the fourth ball, and 1, 3, 5 and 0 is a
    // losing set.
    PutOn(3, 0);
    PutOn(3, 7);  // the count reached 4 at the drop before: that one was judged
    ExpectDied(level);
}

// Rows and columns are bands split at -60 and 60 on a board from -180 to 180, outer edges
// included. A point on a split goes to the left or upper band: {-60, 60} is cell 0 and {60, -60}
// the centre, 4, whereas x = 60.5 is already in the right-hand column, cell 5. Beyond the edge, as
// at 181 or -180.5, the answer is -1.
TEST_F(Level52Test, CellsByBandsWithTheUpperRowAndLeftColumnWinningTheBounds) {
    struct Case {
        Vector2 at;
        int cell;
    } cases[] = {{{0, 0}, 4},       {{-180, 180}, 0},  {{180, -180}, 8}, {{-60, 60}, 0},   {{60, -60}, 4},
                 {{60.5f, 0}, 5},   {{0, 59.5f}, 4},   {{181, 0}, -1},   {{0, -180.5f}, -1}, {{-120, -120}, 6}};
    for (auto& c : cases) EXPECT_EQ(Level52::CellAt(c.at), c.cell) << c.at.x << "," << c.at.y;
}

}  // namespace
}  // namespace quelt::testing
