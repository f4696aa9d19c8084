/*
 * Covers the parser of scenario scripts, which turns each line into a command made of a verb and
 * its word arguments, or refuses the script with an error that names the line. Whole scripts go
 * through ParseScript, and the tests look at the commands or the error text it leaves.
 * ParseDuration, ParseNumber and ParseCount are also called directly, to pin the edges of the
 * ranges they accept and what they leave in their outputs.
 */
#include <gtest/gtest.h>

#include "tools/scenario/ScenarioScript.h"

using namespace scenario;

namespace {

TEST(ScenarioScript, ParsesCommandsSkippingCommentsAndBlankLines) {
    Script s = ParseScript(R"(# a level 0 death
size 1080 1920
network off

wait 1.5s      # the door animation
tap UIRoot/Mid/Window_Start/Btn_Level0
drag Level0/Handle 0 -300 0.5 1
accel 0 -1.5 0
accel off
expect failure level=0 type=0
quit)");
    ASSERT_TRUE(s.ok()) << s.error;
    ASSERT_EQ(s.commands.size(), 9u);
    EXPECT_EQ(s.commands[0].verb, "size");
    EXPECT_EQ(s.commands[2].line, 5);
    EXPECT_EQ(s.commands[4].args, (std::vector<std::string>{"Level0/Handle", "0", "-300", "0.5", "1"}));
    // A pair such as level=0 stays one argument, so "failure level=0 type=0" makes three.
    EXPECT_EQ(s.commands[7].args.size(), 3u);
}

TEST(ScenarioScript, DurationsInSecondsOrFrames) {
    // A duration fills either s or f and sets the other to -1. A bare number or the suffix s means
    // seconds, the suffix f whole frames. The two upper limits agree at 60 frames a second: 3600 *
    // 60 = 216000.
    struct Case { const char* text; bool ok; double s; int f; } cases[] = {
        {"1.5", true, 1.5, -1}, {"2s", true, 2, -1}, {"30f", true, -1, 30}, {"0", true, 0, -1},
        {"-1", false, 0, 0}, {"f", false, 0, 0}, {"1.5f", false, 0, 0}, {"x", false, 0, 0},
        // The ends of the range are in, anything past them out.
        {"3600", true, 3600, -1}, {"1e-6s", true, 1e-6, -1}, {"216000f", true, -1, 216000},
        {"3600.5", false, 0, 0}, {"216001f", false, 0, 0}, {"5e-7", false, 0, 0}, {"1e-320", false, 0, 0},
        {"1e400", false, 0, 0}, {"inf", false, 0, 0}, {"nan", false, 0, 0}, {"99999999999f", false, 0, 0}};
    for (auto& c : cases) {
        double s;
        int f;
        EXPECT_EQ(ParseDuration(c.text, s, f), c.ok) << c.text;
        // The outputs are checked only on success; for refused text they may still be unset.
        if (c.ok) {
            EXPECT_EQ(s, c.s) << c.text;
            EXPECT_EQ(f, c.f) << c.text;
        }
    }
}

// A number the command's type cannot hold is refused by the parser, naming its line, instead of
// aborting the runner half-way through the script (it converts on trust).
TEST(ScenarioScript, NumbersOutOfTheirTypesRangeAreParseErrorsOnTheirLine) {
    // The limit follows the type of each field: -3.4e38 fits a float and 4e40 does not, and
    // 2147483647 is the largest int. Whole-number fields also refuse other spellings, such as 1e3
    // or 0x1.
    struct Case { const char* line; bool ok; } cases[] = {
        {"accel 4e40 0 0", false}, {"accel 0 -3.4e38 0", true}, {"accel 0 0 inf", false}, {"accel nan 0 0", false},
        {"accel 1e-40 0 0", true},  // a float subnormal: the type holds it, it is taken as it is
        {"drag X 0 7e77 0", false}, {"drag X 0 -infinity", false}, {"drag X 1 2 1e-320", false},
        {"drag X 1 2 0.5 2147483648", false}, {"drag X 1 2 0.5 2147483647", true},
        {"press 0 1e39 0", false}, {"press 0 10 -nan", false}, {"move 99999999999 1 1", false},
        {"press-at X 3e38 0", true}, {"press-at X 4e38 0", false}, {"move-by 0 1 1 7200", false},
        {"wait 1e-320", false}, {"wait 1e308s", false}, {"wait 0", true}, {"wait 1e999999f", false},
        {"shake 4000", false}, {"shake 2", true}, {"size 1080 1e3", false}, {"size 2147483648 10", false},
        {"seed 4294967296", false}, {"seed 2147483647", true}, {"open-level 1e1", false}, {"release 0x1", false},
    };
    for (auto& c : cases) {
        Script s = ParseScript(std::string("mark\n") + c.line + "\nquit");
        EXPECT_EQ(s.ok(), c.ok) << c.line << ": " << s.error;
        if (!c.ok) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(s.error.rfind("line 2: ", 0), 0u) << c.line << ": " << s.error;
        }
    }
}

TEST(ScenarioScript, NumbersConvertToTheTypeTheCommandUses) {
    float x = 7;
    EXPECT_TRUE(ParseNumber("-2.5", x));
    EXPECT_EQ(x, -2.5f);
    EXPECT_FALSE(ParseNumber("4e40", x));
    EXPECT_FALSE(ParseNumber("1.5x", x));
    EXPECT_EQ(x, -2.5f);  // untouched on refusal
    int i = 7;
    EXPECT_TRUE(ParseCount("2147483647", i));
    EXPECT_EQ(i, 2147483647);
    EXPECT_FALSE(ParseCount("2147483648", i));
    // A count is written in digits alone, so "1.0" is refused even though its value is whole.
    EXPECT_FALSE(ParseCount("-3", i));
    EXPECT_FALSE(ParseCount("1.0", i));
    EXPECT_EQ(i, 2147483647);
}

TEST(ScenarioScript, BadLinesNameTheLineAndTheUsage) {
    // The expected text may be just a part of the message. Too many arguments are refused like too
    // few, as "tap a b" shows.
    struct Case { const char* text; const char* error; } cases[] = {
        {"wait 1\nfly 3", "line 2: unknown command \"fly\""},
        {"press 0 10", "line 1: press needs press <pointer> <x> <y>"},
        {"press -1 10 10", "line 1: press needs"},
        {"wait soon", "line 1: wait needs"},
        {"network maybe", "line 1: network needs network on|off"},
        {"accel 1 2", "line 1: accel needs"},
        {"expect success level", "line 1: expect needs"},
        {"tap a b", "line 1: tap needs tap <path>"},
        {"drag X 1 2 3 4 5", "line 1: drag needs"},
        {"wait-until Gauge/Mark y above", "line 1: wait-until needs wait-until <path> x|y below|above <value>"},
        {"wait-until Gauge/Mark y above 200 soon", "line 1: wait-until needs"},
    };
    for (auto& c : cases) {
        Script s = ParseScript(c.text);
        EXPECT_FALSE(s.ok()) << c.text;
        EXPECT_NE(s.error.find(c.error), std::string::npos) << s.error;
    }
}

}  // namespace
