/*
 * Plays a five by five board of cells that toggle between lit and dark, and judges the pattern
 * when the confirm button is tapped. The right thirteen cells win, thirteen cells of another shape
 * leave the level open, and another count is fatal. The level's own list of correct cells supplies
 * the taps, so the first test checks that list against the diamond before using it.
 */
#include "game/levels/Level54.h"

#include <algorithm>

#include "game/core/AppConst.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level54Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level54>(54);
        ASSERT_NE(level, nullptr);
    }
    void Cell(int i) { Tap(0, WorldOf(level->girds[size_t(i)].Get()) + Vector2{15, -15}); }
    void Sure() { Tap(0, WorldOf(level->m_SureButton.Get())); }
    bool Answer(int i) const {
        return std::find(level->correctIndex.begin(), level->correctIndex.end(), i) != level->correctIndex.end();
    }
    Level54* level = nullptr;
};

// Indices run row by row, so cell 7 is row 1, column 2, one step from the centre and lit, while
// cell 0 is four steps away and stays dark.
TEST_F(Level54Test, TheDiamondOfTheMosaicOpensTheDoor) {
    // The mosaic's diamond: every cell at most two steps from the centre.
    for (int i = 0; i < 25; ++i) EXPECT_EQ(Answer(i), std::abs(i / 5 - 2) + std::abs(i % 5 - 2) <= 2) << i;
    for (int i : level->correctIndex) Cell(i);
    EXPECT_EQ(level->number, 13);
    EXPECT_FLOAT_EQ(level->girds[12]->GetColor().a, 1) << "lit";
    EXPECT_FLOAT_EQ(level->girds[0]->GetColor().a, 0) << "dark";
    Sure();
    ExpectWon(level);
    EXPECT_EQ(PlayCount("effect_clickkey"), 13);
}

TEST_F(Level54Test, ThirteenCellsOfTheWrongShapeOnlyGreyTheButton) {
    for (int i : level->correctIndex)
        if (i != 22) Cell(i);
    // Cell 22, the diamond's tip in the last row, was left out and corner 24 takes its place, so
    // the count is still thirteen and only the shape is wrong.
    Cell(24);
    ASSERT_EQ(level->number, 13);
    Sure();
    EXPECT_FALSE(level->GameFinish());
    EXPECT_EQ(level->m_SureButton->GetColor(), engine::Color(0.5f, 0.5f, 0.5f, 1));
    Cell(24);
    EXPECT_FLOAT_EQ(level->girds[24]->GetColor().a, 0) << "a lit cell goes dark again";
    EXPECT_EQ(level->number, 12);
    Cell(22);
    Sure();
    ExpectWon(level);
}

TEST_F(Level54Test, AnyOtherNumberLitBringsTheRopes) {
    struct Case {
        const char* what;
        int lit;
    } cases[] = {{"none", 0}, {"twelve", 12}, {"fourteen", 14}, {"all", 25}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // GoogleTest runs SetUp once for the whole test, so each case tears the level down and
        // opens a fresh one by hand; cells lit by the case before would otherwise carry over.
        TearDown();
        SetUp();
        std::vector<engine::Vector2> homes;
        for (auto& r : level->ropes) homes.push_back(r->GetRectTransform()->GetAnchoredPosition());
        // The answer's cells first, then the others.
        std::vector<int> order = level->correctIndex;
        for (int i = 0; i < 25; ++i)
            if (!Answer(i)) order.push_back(i);
        // Twelve lights only right cells and fourteen adds one wrong cell to the full diamond, so
        // the count alone is seen to decide.
        for (int k = 0; k < c.lit; ++k) Cell(order[size_t(k)]);
        ASSERT_EQ(level->number, c.lit);
        Sure();
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_TRUE(level->rope->ActiveSelf());
        Frames(3);
        EXPECT_GT(level->ropes[0]->GetRectTransform()->GetAnchoredPosition().y, homes[0].y) << "rope 0 comes from above";
        EXPECT_LT(level->ropes[1]->GetRectTransform()->GetAnchoredPosition().x, homes[1].x) << "rope 1 from the left";
        EXPECT_GT(level->ropes[2]->GetRectTransform()->GetAnchoredPosition().x, homes[2].x) << "rope 2 from the right";
        EXPECT_GT(level->redMask->GetColor().a, 0) << "the red flash";
        Seconds(1);
        for (size_t i = 0; i < level->ropes.size(); ++i) {
            EXPECT_EQ(level->ropes[i]->GetRectTransform()->GetAnchoredPosition(), homes[i]) << i;
            EXPECT_FLOAT_EQ(level->ropes[i]->GetTransform()->GetLocalScale().x, 1) << i;
        }
        EXPECT_FLOAT_EQ(level->redMask->GetColor().a, 0) << "three flashes, then gone";
        ExpectDied(level);
    }
}

}  // namespace
}  // namespace quelt::testing
