#include "game/levels/Level14.h"

#include <algorithm>

#include "engine/ui/Graphic.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level14Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level14>(14);
        ASSERT_NE(level, nullptr);
    }
    // A point well inside every shape: a little below its rect's centre (the moon's centre is its
    // solid belly, the star's and the triangle's lie inside too).
    void Press(int i) { Tap(0, WorldOf(level->m_SelectButtonTrigger[size_t(i)].Get()) + Vector2{-10, -20}); }
    void Sure() { Tap(0, WorldOf(level->m_SureButtonTrigger.Get())); }
    std::vector<int> Wrong() const {
        std::vector<int> wrong;
        for (int i = 0; i < 8; ++i)
            if (!level->IsRight(i)) wrong.push_back(i);
        return wrong;
    }
    Level14* level = nullptr;
};

TEST_F(Level14Test, TheThreeShapesOfTheTabletAndConfirmOpenTheDoor) {
    // The tablet shows the triangle, the hexagon and the moon.
    EXPECT_EQ(level->m_RightButtons, (std::vector<int>{1, 5, 7}));
    for (int i : level->m_RightButtons) {
        Press(i);
        EXPECT_TRUE(level->m_SelectButton[size_t(i)]->IsEnabled()) << "pressed in: " << i;
        EXPECT_FALSE(level->m_SelectButtonTrigger[size_t(i)]->IsEnabled()) << "cannot count twice: " << i;
    }
    EXPECT_EQ(level->m_RightSum, 3);
    EXPECT_FALSE(level->GameFinish()) << "only the confirm button decides";
    Sure();
    EXPECT_TRUE(level->m_SureButtonDown->IsEnabled());
    ExpectWon(level);
    EXPECT_FALSE(Played("effect_laser1"));
}

// A right shape pressed again lands on nothing: its shape is gone, so two presses of one right
// shape and one other do not make three.
TEST_F(Level14Test, ARightShapeCountsOnce) {
    Press(level->m_RightButtons[0]);
    Press(level->m_RightButtons[0]);
    Press(level->m_RightButtons[1]);
    EXPECT_EQ(level->m_RightSum, 2);
    Sure();
    ExpectDied(level);
}

TEST_F(Level14Test, AnyOtherShapeFiresTheLaserAtOnce) {
    for (int i : Wrong()) {
        SCOPED_TRACE(i);
        TearDown();
        SetUp();
        Press(level->m_RightButtons[0]);  // a right one before changes nothing
        Press(i);
        EXPECT_EQ(Count("failure"), 1) << "in the frame of the press";
        EXPECT_TRUE(Played("effect_laser1"));
        EXPECT_TRUE(level->m_SelectButton[size_t(i)]->IsEnabled());
        EXPECT_EQ(level->m_SelectButton[size_t(i)]->GetColor(), engine::Color(1, 0, 0, 1)) << "shown in red";
        ExpectDied(level);
    }
}

TEST_F(Level14Test, ConfirmBeforeAllThreeFiresTheLaser) {
    struct Case {
        const char* what;
        int right;
    } cases[] = {{"none", 0}, {"one", 1}, {"two", 2}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (int k = 0; k < c.right; ++k) Press(level->m_RightButtons[size_t(k)]);
        Sure();
        EXPECT_TRUE(Played("effect_laser1"));
        // The beam fades in over 0.3 s, then drops to y -40 over 0.2 s.
        float startY = level->m_LighetEffect->GetRectTransform()->GetAnchoredPosition().y;
        Seconds(0.15f);
        float a = level->m_LighetEffect->GetColor().a;
        EXPECT_GT(a, 0);
        EXPECT_LT(a, 1);
        Seconds(0.5f);
        EXPECT_FLOAT_EQ(level->m_LighetEffect->GetColor().a, 1);
        EXPECT_FLOAT_EQ(level->m_LighetEffect->GetRectTransform()->GetAnchoredPosition().y, -40);
        EXPECT_NE(startY, -40);
        ExpectDied(level);
    }
}

// The shapes take touches only where their picture is drawn: a tap in a transparent corner of a
// shape's square presses nothing, not even a shape behind it.
TEST_F(Level14Test, ATapOnATransparentCornerPressesNothing) {
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(level->m_SelectButtonTrigger[size_t(i)]->GetAlphaHitTestMinimumThreshold(), 0.1f);
    // The circle's, star's and heart's bottom-left corners, the triangle's top-left, the moon's
    // hollow (right of its centre, inside the bite).
    struct Case {
        int shape;
        Vector2 offset;
    } cases[] = {{0, {-90, -90}}, {1, {-85, 85}}, {3, {-90, -90}}, {4, {-92, -92}}, {6, {-85, 85}}, {7, {50, 40}}};
    for (auto& c : cases) Tap(0, WorldOf(level->m_SelectButtonTrigger[size_t(c.shape)].Get()) + c.offset);
    Frames(2);
    EXPECT_EQ(Count("failure"), 0);
    EXPECT_EQ(level->m_RightSum, 0);
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(level->m_SelectButton[size_t(i)]->IsEnabled()) << i;
    // The same shapes pressed on their picture do count.
    Press(1);
    Press(7);
    EXPECT_EQ(level->m_RightSum, 2);
}

}  // namespace
}  // namespace quelt::testing
