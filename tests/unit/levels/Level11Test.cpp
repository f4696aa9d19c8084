#include "game/levels/Level11.h"

#include <cmath>
#include <string>

#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

class Level11Test : public LevelTest {
public:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level11>(11);
        ASSERT_NE(level, nullptr);
    }
    // Keys as a player reads them: digits, and '<' for delete; each tap `gap` seconds after the
    // one before (a tap itself takes two frames, so 0.03 s is two taps back to back).
    void Type(const std::string& keys, float gap) {
        const int wait = std::max(0, int(std::lround(gap / kFrame)) - 2);
        for (char k : keys) {
            Tap(0, k == '<' ? std::string("Keypad/KeyDelete/Label") : "Keypad/Key" + std::string(1, k) + "/Label");
            Frames(wait);
        }
    }
    std::string Shown() const { return level->m_ShowText->GetText(); }
    Level11* level = nullptr;
};

// The code opens the door however fast it is typed, also with a digit deleted and typed again in
// between; a fourth digit pressed before the third is judged is not taken and does not click.
TEST_F(Level11Test, TheCodeOpensTheDoorTypedSlowOrFast) {
    struct Case {
        const char* what;
        std::string keys;
        float gap;
        int clicks;
    } cases[] = {
        {"0.15 s apart", "352", 0.15f, 3},
        {"0.03 s apart", "352", 0.03f, 3},
        {"first two, delete, last two, 0.15 s apart", "35<52", 0.15f, 5},
        {"first two, delete, last two, 0.03 s apart", "35<52", 0.03f, 5},
        {"a fourth digit right after the third", "3529", 0.03f, 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_EQ(level->m_Code, "352") << "the dice on the wall show 3, 5, 2";
        Type(c.keys, c.gap);
        Seconds(Level11::kTypeTime + 0.05f);
        EXPECT_EQ(level->m_Entered, "352");
        EXPECT_EQ(Shown(), "352") << "the display shows what was entered";
        EXPECT_EQ(level->m_InputSum, 3);
        EXPECT_EQ(PlayCount("effect_click"), c.clicks);
        ExpectWon(level);
    }
}

TEST_F(Level11Test, AWrongCodeSlamsTheJawsShut) {
    struct Case {
        const char* what;
        std::string keys;
    } cases[] = {
        {"the digits in another order", "253"},
        {"the last digit wrong", "350"},
        {"a digit deleted and a wrong one typed", "35<22"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Type(c.keys, 0.15f);
        Seconds(Level11::kTypeTime + kFrame);
        EXPECT_EQ(Count("failure"), 1) << "judged as the third digit is shown";
        EXPECT_TRUE(Played("effect_crash"));
        Seconds(Level11::kSlamTime);
        EXPECT_FLOAT_EQ(level->m_SplintTop->GetLocalPosition().y, 0);
        EXPECT_FLOAT_EQ(level->m_SplintBottom->GetLocalPosition().y, 0);
        ExpectDied(level);
    }
}

TEST_F(Level11Test, DeleteOnAnEmptyDisplayOnlyClicks) {
    Type("<", 0.15f);
    Seconds(0.2f);
    EXPECT_EQ(PlayCount("effect_click"), 1);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(level->m_InputSum, 0);
    Type("35", 0.15f);
    Seconds(0.2f);
    EXPECT_EQ(Shown(), "35");
    EXPECT_EQ(level->m_InputSum, 2) << "the delete before took nothing off";
    EXPECT_FALSE(level->GameFinish());
}

}  // namespace
}  // namespace quelt::testing
