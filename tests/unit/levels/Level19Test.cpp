/*
 * Taps the four keys of a lamp board and checks the lamps, the burning fuse and the end of the
 * level. A press switches three of the four lamps and burns one light of the fuse, and all four
 * lit wins. Six presses that leave a lamp dark fire the cannon. Press turns a letter into a tap,
 * while Lamps and FuseLeft read the board back in a form that is easy to compare.
 */
#include "game/levels/Level19.h"

#include <string>

#include "engine/ui/Graphic.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

class Level19Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level19>(19);
        ASSERT_NE(level, nullptr);
    }
    // 'U', 'D', 'L', 'R': a tap on that key.
    void Press(char key) {
        // A letter other than U, D or L counts as the right key, so a mistyped letter presses
        // right.
        engine::Image* k = key == 'U'   ? level->m_UpButton.Get()
                           : key == 'D' ? level->m_DownButton.Get()
                           : key == 'L' ? level->m_LeftButton.Get()
                                        : level->m_RightImage.Get();
        Tap(0, WorldOf(k));
    }
    std::string Lamps() const {
        // One character a lamp, so a failed comparison prints the whole board.
        std::string s;
        for (int i = 0; i < 4; ++i) s += level->Lit(i) ? '*' : '.';
        return s;
    }
    int FuseLeft() const {
        int n = 0;
        for (auto& p : level->m_ChanceLight) n += p->IsEnabled() ? 1 : 0;
        return n;
    }
    Level19* level = nullptr;
};

// Lamps in order top, left, right, bottom. The board starts with the bottom one dark.
TEST_F(Level19Test, EachKeySwitchesEveryLampButTheOneOppositeIt) {
    ASSERT_EQ(Lamps(), "***.");
    struct Case {
        char key;
        const char* after;
    } cases[] = {{'U', "...."}, {'D', "*..*"}, {'L', "..**"}, {'R', ".*.*"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case needs the starting board, so the level is built anew; the first one came from
        // the framework's own SetUp call.
        TearDown();
        SetUp();
        Press(c.key);
        EXPECT_EQ(Lamps(), c.after);
        EXPECT_EQ(level->m_Remain, 5);
        EXPECT_EQ(FuseLeft(), 5);
        EXPECT_FALSE(level->m_ChanceLight[5]->IsEnabled()) << "the far end of the fuse burns first";
        EXPECT_EQ(Count("failure") + Count("success"), 0);
    }
}

TEST_F(Level19Test, DownLeftAndRightOnceEachLightAllFour) {
    for (const char* order : {"DLR", "RDL", "LRD"}) {
        SCOPED_TRACE(order);
        TearDown();
        SetUp();
        // Order does not matter because switching a lamp twice undoes itself. D, L, R goes from
        // "***." through "*..*" and ".*.." to "****".
        for (const char* k = order; *k; ++k) {
            EXPECT_EQ(Count("success"), 0) << "not before the last key";
            Press(*k);
        }
        EXPECT_EQ(Lamps(), "****");
        EXPECT_EQ(Count("success"), 1) << "in the frame of the third press";
        EXPECT_EQ(FuseLeft(), 3);
        ExpectWon(level);
        EXPECT_FALSE(level->m_Cannonball->IsEnabled());
        EXPECT_FALSE(Played("effect_shell"));
    }
}

TEST_F(Level19Test, SixPressesThatLeaveALampDarkFireTheCannon) {
    engine::RectTransform* ball = level->m_Cannonball->GetRectTransform();
    // An odd number of the same key equals one press, so five leave "....", and the sixth brings
    // "***." back with the fuse used up.
    for (int k = 0; k < 5; ++k) Press('U');
    EXPECT_EQ(Lamps(), "....");
    EXPECT_EQ(FuseLeft(), 1);
    EXPECT_EQ(Count("failure"), 0) << "five presses are not the end";
    Press('U');
    EXPECT_EQ(Lamps(), "***.");
    EXPECT_EQ(FuseLeft(), 0);
    EXPECT_EQ(Count("failure"), 1);
    Seconds(0.45f);
    EXPECT_LT(level->m_CircleLightBG[0]->GetTransform()->GetLocalScale().x, 0.2f) << "the board shrinks";
    EXPECT_FALSE(Played("effect_shell"));
    Seconds(0.4f);
    EXPECT_TRUE(level->m_Cannonball->IsEnabled());
    EXPECT_TRUE(Played("effect_shell"));
    EXPECT_FLOAT_EQ(ball->GetLocalScale().x, 3);
    EXPECT_EQ(ball->GetAnchoredPosition(), engine::Vector2(112, -347));
    ExpectDied(level);
}

// The win is judged before the presses left: a sixth press that lights all four wins. From an
// all-dark board it takes all four keys; two presses of one key before them undo each other.
TEST_F(Level19Test, ASixthPressThatLightsAllFourWins) {
    // The lamps are darkened through their images, so the level has to read its state from them.
    // From the usual "***." the same keys would end at "...*".
    for (auto& lamp : level->m_CircleLight) lamp->SetEnabled(false);
    for (char k : std::string("UUUDLR")) Press(k);
    EXPECT_EQ(Lamps(), "****");
    EXPECT_EQ(level->m_Remain, 0);
    ExpectWon(level);
    EXPECT_FALSE(Played("effect_shell"));
}

}  // namespace
}  // namespace quelt::testing
