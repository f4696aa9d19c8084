/*
 * Checks which ByteDanceManager calls are passed on to the host and how the host treats malformed
 * ones. Apart from the setup no game is started: the tests call the static manager or the host
 * directly and read the host's call log. The manager keeps its state between calls, so the fixture
 * resets it around each test, and Init has to run after the language is set.
 */
#include "tests/unit/ads/AdFixture.h"

namespace engine {
// Cases read by name rather than as bytes.
inline void PrintTo(SystemLanguage l, std::ostream* os) { *os << SystemLanguageName(l); }
}  // namespace engine

namespace quelt::testing {
namespace {

using host::bytedance::HostActivity;

// Issues each operation once, in a fixed order that the expected log repeats.
void AllOperations(bool& anyShow) {
    ByteDanceManager::LoadBanner("b", 1, 2, 0, 0);
    ByteDanceManager::LoadRewardVideo("r", 1);
    ByteDanceManager::LoadInterVideo("i", 1);
    ByteDanceManager::HideBanner("b");
    // The chain stops at the first show that succeeds, so all three calls reach the log only while
    // nothing is loaded.
    anyShow = ByteDanceManager::ShowBanner("b") || ByteDanceManager::ShowInter("i") || ByteDanceManager::ShowReward("r");
}

class ByteDanceLanguageTest : public AdFixture, public ::testing::WithParamInterface<engine::SystemLanguage> {};

TEST_P(ByteDanceLanguageTest, OnlySimplifiedChineseReachesTheHost) {
    engine::SystemLanguage lang = GetParam();
    m_Engine.Settings().systemLanguage = lang;
    ByteDanceManager::Init("app", "Morvane_android", false);
    bool cn = lang == engine::SystemLanguage::ChineseSimplified;
    EXPECT_EQ(ByteDanceManager::CN, cn);
    // Starts as true so that the check below proves the shows really returned false.
    bool anyShow = true;
    AllOperations(anyShow);
    EXPECT_FALSE(anyShow) << "nothing is loaded yet, so no show succeeds";
    const auto& log = HostActivity::Current().CallLog();
    if (!cn) {
        EXPECT_TRUE(log.empty());
        return;
    }
    std::vector<std::string> expected = {"Init(\"app\", \"Morvane_android\", false)", "LoadBanner(\"b\", 1, 2, 0, 0)",
                                         "LoadRewardVideoAd(\"r\", 1)", "LoadInteractionAd(\"i\", 1)", "HideBanner(\"b\")",
                                         "ShowBanner(\"b\")", "ShowInterVideo(\"i\")", "ShowRewardVideo(\"r\")"};
    EXPECT_EQ(log, expected);
}

INSTANTIATE_TEST_SUITE_P(Languages, ByteDanceLanguageTest,
                         ::testing::Values(engine::SystemLanguage::ChineseSimplified, engine::SystemLanguage::ChineseTraditional,
                                           engine::SystemLanguage::Chinese, engine::SystemLanguage::English));

// The language alone is not enough: without Init even Simplified Chinese leaves the log empty.
TEST_F(AdFixture, BeforeInitNothingReachesTheHost) {
    m_Engine.Settings().systemLanguage = engine::SystemLanguage::ChineseSimplified;
    bool anyShow = true;
    AllOperations(anyShow);
    EXPECT_FALSE(anyShow);
    EXPECT_TRUE(HostActivity::Current().CallLog().empty());
}

// LoadBanner lacks three arguments, ShowBanner gets a number for its unit id, and the last name
// does not exist. Rejected calls are logged all the same, hence three entries.
TEST_F(AdFixture, HostRejectsCallsWithTheWrongArguments) {
    HostActivity::Current().Call("LoadBanner", {std::string("b"), 1});
    EXPECT_FALSE(HostActivity::Current().CallBool("ShowBanner", {3}));
    HostActivity::Current().Call("Unknown", {});
    EXPECT_EQ(HostActivity::Current().CallLog().size(), 3u);
    EXPECT_FALSE(HostActivity::Current().CallBool("ShowBanner", {std::string("b")})) << "a rejected load loaded nothing";
}

}  // namespace
}  // namespace quelt::testing
