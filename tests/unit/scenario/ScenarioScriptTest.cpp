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
    EXPECT_EQ(s.commands[7].args.size(), 3u);
}

TEST(ScenarioScript, DurationsInSecondsOrFrames) {
    struct Case { const char* text; bool ok; double s; int f; } cases[] = {
        {"1.5", true, 1.5, -1}, {"2s", true, 2, -1}, {"30f", true, -1, 30}, {"0", true, 0, -1},
        {"-1", false, 0, 0}, {"f", false, 0, 0}, {"1.5f", false, 0, 0}, {"x", false, 0, 0}};
    for (auto& c : cases) {
        double s;
        int f;
        EXPECT_EQ(ParseDuration(c.text, s, f), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(s, c.s) << c.text;
            EXPECT_EQ(f, c.f) << c.text;
        }
    }
}

TEST(ScenarioScript, BadLinesNameTheLineAndTheUsage) {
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
    };
    for (auto& c : cases) {
        Script s = ParseScript(c.text);
        EXPECT_FALSE(s.ok()) << c.text;
        EXPECT_NE(s.error.find(c.error), std::string::npos) << s.error;
    }
}

}  // namespace
