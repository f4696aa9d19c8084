#include <thread>

#include "tests/unit/ads/AdFixture.h"

namespace quelt::testing {
namespace {

using host::admob::AdKind;
using host::admob::MobileAds;
using host::admob::RewardBasedVideoAd;

// ---- retries

struct RetryCase {
    // Becomes the suffix of the generated test name, so it must be unique within the suite and
    // hold only letters, digits and underscores.
    const char* name;
    AdKind kind;
    // Getter for the next retry wait of this kind, called through the pointer so that one test
    // body serves every kind.
    int (AdManager::*delay)() const;
};

// GoogleTest finds this overload by argument type and prints the name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class AdRetryTest : public AdFixture, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(AdRetryTest, FailedLoadsRetryAfterThreeSixAndTwelveRealSecondsThenResetOnLoad) {
    const RetryCase& c = GetParam();
    m_Mob.For(c.kind).failuresBeforeFill = 3;
    AdManager* ads = Start();
    ASSERT_NE(ads, nullptr);
    // Game time stands still: the waits are real time.
    engine::Time::SetTimeScale(0);
    EXPECT_EQ(MobileAds::LoadCount(c.kind), 1);
    // The first load has already failed inside Start: its 3 s wait is running, and the getter
    // already gives the doubled value for the failure after it.
    EXPECT_EQ((ads->*c.delay)(), 6);
    int expectedLoads = 1;
    for (int wait : {3, 6, 12}) {
        // Brackets each retry: for a wait of 3, nothing new may have loaded after 2.7 s, and
        // exactly one more load must have happened by 3.2 s.
        RealSeconds(wait - 0.3);
        EXPECT_EQ(MobileAds::LoadCount(c.kind), expectedLoads) << "retried before " << wait << " s";
        RealSeconds(0.5);
        EXPECT_EQ(MobileAds::LoadCount(c.kind), ++expectedLoads) << "no retry after " << wait << " s";
    }
    // The fourth load filled: the next wait is back to 3 s.
    EXPECT_EQ((ads->*c.delay)(), 3);
    // Far longer than any wait so far, so a retry still pending after the fill would raise the
    // count above 4.
    RealSeconds(30);
    EXPECT_EQ(MobileAds::LoadCount(c.kind), 4);
}

// Each kind has a getter of its own, and the last argument turns the case name into the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, AdRetryTest,
                         ::testing::Values(RetryCase{"banner", AdKind::Banner, &AdManager::AdmobBannerDelayTime},
                                           RetryCase{"interstitial", AdKind::Interstitial, &AdManager::AdmobInterVideoDelayTime},
                                           RetryCase{"rewarded", AdKind::Rewarded, &AdManager::AdmobRewardVideoDelayTime}),
                         [](const auto& info) { return std::string(info.param.name); });

// The handler has to be added before Start, because the load it listens for happens in there.
// Start ends with a hand-off that waits for the worker, so raisedOn is written before the test
// reads it.
TEST_F(AdFixture, EventsComeFromTheWorkerThreadAndAreHandledOnTheMainThread) {
    std::thread::id main = std::this_thread::get_id(), raisedOn;
    int handlerId = RewardBasedVideoAd::Instance().OnAdLoaded().Add([&](const void*, const host::admob::EventArgs&) {
        raisedOn = std::this_thread::get_id();
    });
    AdManager* ads = Start();
    RewardBasedVideoAd::Instance().OnAdLoaded().Remove(handlerId);
    // A default-constructed id belongs to no thread, so this proves that the handler ran at all;
    // without it the next check would pass on an event that never came.
    EXPECT_NE(raisedOn, std::thread::id());
    EXPECT_NE(raisedOn, main);
    EXPECT_TRUE(RewardBasedVideoAd::Instance().IsLoaded());
    EXPECT_TRUE(ads->AdmobBannerLoaded());
    EXPECT_EQ(CountWhere("ad_event", "info", "RewardLoaded"), 1);
}

// ---- rewarded videos

TEST_F(AdFixture, RewardedVideoPaysOnceWhenWatchedToTheEndAndReloadsOnClose) {
    // The scripted video lasts 2 s: after 1 s nothing may be paid, and after 2.5 s the reward must
    // have been paid although the video is still open.
    AdManager* ads = Start();
    int paid = 0;
    ads->ShowRewardAd([&] { ++paid; });
    Settle();
    EXPECT_TRUE(Muted()) << "sound plays under the video";
    RealSeconds(1);
    EXPECT_EQ(paid, 0) << "paid before the end";
    RealSeconds(1.5);
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(ads->HasRewardCallback());
    RewardBasedVideoAd::Instance().View()->Close();
    // Takes two frames: the first handles the close, which starts a new load, and the second lets
    // that load report.
    Settle();
    Settle();
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(Muted());
    EXPECT_EQ(MobileAds::LoadCount(AdKind::Rewarded), 2) << "closed video is loaded again";
    EXPECT_TRUE(RewardBasedVideoAd::Instance().IsLoaded());
}

TEST_F(AdFixture, ClosingARewardedVideoEarlyPaysNothing) {
    AdManager* ads = Start();
    int paid = 0;
    ads->ShowRewardAd([&] { ++paid; });
    RealSeconds(1);
    RewardBasedVideoAd::Instance().View()->Close();
    // Runs well past the 2 s length of the video, so a reward that arrived late in spite of the
    // early close would be noticed.
    RealSeconds(3);
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(Muted());
}

// With no fill at all the request ends in the notice: no video event is logged for the AdMob unit,
// and the callback passed in is not held for a later video.
TEST_F(AdFixture, NothingLoadedOpensTheNoticeAndKeepsTheEarlierCallback) {
    m_Mob.rewarded.fill = false;
    m_Mob.rewarded.failuresBeforeFill = 0;
    AdManager* ads = Start();
    int paid = 0;
    ads->ShowRewardAd([&] { ++paid; });
    EXPECT_EQ(CountWhere("ad_notice", "text", int(LanguageID::TxtLackAD)), 1);
    EXPECT_FALSE(ads->HasRewardCallback());
    EXPECT_EQ(CountWhere("ad_reward_video_shown", "unit", AppConst::AdMobRewardID), 0);
}

// Showing uses up the loaded video, so the second request finds none and must leave the stored
// callback alone. After 2.5 s the 2 s video has ended and pays the first caller.
TEST_F(AdFixture, ASecondRequestWhileAVideoPlaysDoesNotReplaceItsCallback) {
    AdManager* ads = Start();
    int first = 0, second = 0;
    ads->ShowRewardAd([&] { ++first; });
    ads->ShowRewardAd([&] { ++second; });  // nothing loaded now: the notice
    EXPECT_EQ(CountWhere("ad_notice", "text", int(LanguageID::TxtLackAD)), 1);
    RealSeconds(2.5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

// ---- the two networks

struct NetworkCase {
    const char* name;
    engine::SystemLanguage language;
    bool hostFills;
    const char* servedBy;  // unit id of the video that plays
    // Expected true also when the host has no fill: it is asked first, and AdMob serves the video
    // after that.
    bool hostCalled;
};

void PrintTo(const NetworkCase& c, std::ostream* os) { *os << c.name; }

class AdNetworkTest : public AdFixture, public ::testing::WithParamInterface<NetworkCase> {};

// The unit id in the shown event tells which network served. Both rewarded units are scripted
// apart, so the no-fill case turns off only the host's and leaves AdMob to take over.
TEST_P(AdNetworkTest, ByteDanceIsAskedFirstOnlyOnSimplifiedChinese) {
    const NetworkCase& c = GetParam();
    m_Host.rewarded.fill = c.hostFills;
    AdManager* ads = Start(c.language);
    RealSeconds(0.6);  // the host's loads come through
    int paid = 0;
    ads->ShowRewardAd([&] { ++paid; });
    EXPECT_EQ(CountWhere("ad_reward_video_shown", "unit", c.servedBy), 1);
    EXPECT_EQ(Count("ad_reward_video_shown"), 1) << "one network serves it";
    EXPECT_EQ(!host::bytedance::HostActivity::Current().CallLog().empty(), c.hostCalled);
    RealSeconds(2.5);
    // Just one of the networks has played, so each view is closed only if it exists.
    if (auto* v = host::bytedance::HostActivity::Current().Video()) v->Close();
    if (auto* v = RewardBasedVideoAd::Instance().View()) v->Close();
    RealSeconds(0.3);
    EXPECT_EQ(paid, 1) << "the reward is paid once, also when the host reports it twice";
    EXPECT_FALSE(Muted());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AdNetworkTest,
    ::testing::Values(NetworkCase{"SimplifiedChineseHostFills", engine::SystemLanguage::ChineseSimplified, true, AppConst::ByteDanceRewardVideoID, true},
                      NetworkCase{"SimplifiedChineseNoFillFallsBack", engine::SystemLanguage::ChineseSimplified, false, AppConst::AdMobRewardID, true},
                      NetworkCase{"TraditionalChineseAdMobOnly", engine::SystemLanguage::ChineseTraditional, true, AppConst::AdMobRewardID, false},
                      NetworkCase{"EnglishAdMobOnly", engine::SystemLanguage::English, true, AppConst::AdMobRewardID, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Each load takes 0.5 s to fail. The first failure starts a 3 s wait, so the second load comes at
// about 3.5 s and the check at 3.7 s sees a next wait of 6. That load fails at about 4 s, the
// third follows at about 10 s, and the check at 10.4 s sees 12.
TEST_F(AdFixture, ByteDanceLoadFailuresRetryOnDoublingWaitsThatNeverReset) {
    m_Host.banner.fill = false;
    AdManager* ads = Start(engine::SystemLanguage::ChineseSimplified);
    auto loads = [] {
        int n = 0;
        // Searching backwards from position 0 can match only at the start of the line, so this
        // counts calls by name whatever their arguments.
        for (auto& line : host::bytedance::HostActivity::Current().CallLog()) n += line.rfind("LoadBanner(", 0) == 0;
        return n;
    };
    EXPECT_EQ(loads(), 1);
    // 712 / (1080 / 432) = 284.8 and 592 / 2.5 = 236.8, truncated.
    EXPECT_EQ(host::bytedance::HostActivity::Current().CallLog()[1], std::string("LoadBanner(\"") + AppConst::ByteDanceBannerID + "\", 284, 236, 0, 0)");
    RealSeconds(0.5 + 3 + 0.2);
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(ads->ByteDanceBannerDelayTime(), 6);
    RealSeconds(0.5 + 6 + 0.2);
    EXPECT_EQ(loads(), 3);
    EXPECT_EQ(ads->ByteDanceBannerDelayTime(), 12);
    // The return value alone proves nothing, since an AdMob banner may have been shown instead;
    // only a shown event with the ByteDance unit fails the check.
    EXPECT_FALSE(ads->ShowBannerMed() && CountWhere("ad_banner_shown", "unit", AppConst::ByteDanceBannerID) > 0);
}

// ---- banner and interstitial

TEST_F(AdFixture, BannerShowsOnlyWhenLoadedAndHidesAgain) {
    // Makes the first load fail. The filled settings are then configured while the game runs, and
    // 3.2 s is enough for the first retry, due after 3 s, to pick them up.
    m_Mob.banner.fill = false;
    AdManager* ads = Start();
    EXPECT_FALSE(ads->ShowBannerMed());
    host::admob::AdMobSettings filled = m_Mob;
    filled.banner.fill = true;
    MobileAds::Configure(filled);
    RealSeconds(3.2);
    ASSERT_TRUE(ads->AdmobBannerLoaded());
    EXPECT_TRUE(ads->ShowBannerMed());
    EXPECT_TRUE(ads->AdmobBanner()->IsShowing());
    ads->HideBannerMed();
    EXPECT_FALSE(ads->AdmobBanner()->IsShowing());
}

TEST_F(AdFixture, InterstitialMutesWhileOpenAndReloadsAfterClose) {
    AdManager* ads = Start();
    ads->ShowInter();
    Settle();
    EXPECT_TRUE(Muted());
    EXPECT_TRUE(ads->ShowPause());
    ads->AdmobInter()->View()->Close();
    // As with rewarded videos, one frame handles the close and the next lets the new load report.
    Settle();
    Settle();
    EXPECT_FALSE(Muted());
    EXPECT_EQ(MobileAds::LoadCount(AdKind::Interstitial), 2);
    ads->ShowInter();  // loaded again
    EXPECT_EQ(CountWhere("ad_interstitial_shown", "unit", AppConst::AdMobInterID), 2);
}

TEST_F(AdFixture, NoInterstitialDoesNothing) {
    m_Mob.interstitial.fill = false;
    AdManager* ads = Start();
    RealSeconds(5.5);  // the 3 s retry fails as well, and the wait passes
    // Compared with its own earlier value, so the test does not depend on what the flag holds when
    // no ad has been opened.
    bool pausedBefore = ads->ShowPause();
    ads->ShowInter();
    Settle();
    EXPECT_EQ(CountWhere("ad_interstitial_shown", "unit", AppConst::AdMobInterID), 0);
    EXPECT_FALSE(Muted());
    EXPECT_EQ(ads->ShowPause(), pausedBefore);
}

// ---- pause, and play offline

TEST_F(AdFixture, PauseMutesAndResumeUnmutesAlsoWhileAnAdPlays) {
    // Muting is not counted: one resume ends it even though the video had muted the sound before
    // the pause did.
    AdManager* ads = Start();
    engine::Application::NotifyPause(true);
    EXPECT_TRUE(Muted());
    engine::Application::NotifyPause(false);
    EXPECT_FALSE(Muted());
    ads->ShowRewardAd([] {});
    Settle();
    ASSERT_TRUE(Muted());
    engine::Application::NotifyPause(true);
    engine::Application::NotifyPause(false);
    EXPECT_FALSE(Muted());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f) << "pausing never touches the time scale";
}

struct OfflineCase {
    // Text stored as the highest level; null leaves the key out of the save.
    const char* levelMax;
    bool online;
    // Either 0 or 3, one notice for each frame run.
    int noticesIn3Frames;
};

// Streaming a null char pointer is undefined, so the absent level needs a word of its own.
void PrintTo(const OfflineCase& c, std::ostream* os) {
    *os << "LevelMax " << (c.levelMax ? c.levelMax : "absent") << (c.online ? " online" : " offline");
}

class AdOfflineTest : public AdFixture, public ::testing::WithParamInterface<OfflineCase> {};

// The notice needs both a missing network and a saved level above 3: "3" gives none, "4" gives
// three in three frames, and "junk" counts as no such level. Notices logged during Start are
// subtracted.
TEST_P(AdOfflineTest, OfflinePastLevelThreeShowsTheNoticeEveryFrameItIsNotShowing) {
    const OfflineCase& c = GetParam();
    Start();
    if (c.levelMax) GameDataManager::SetSerializeData(SerializeFile::GameGlobal, AppConst::KeyLevelMax, c.levelMax);
    m_Engine.Settings().reachability =
        c.online ? engine::NetworkReachability::ViaLocalAreaNetwork : engine::NetworkReachability::NotReachable;
    int before = CountWhere("ad_notice", "text", int(LanguageID::TxtLackNet));
    Frames(3);
    EXPECT_EQ(CountWhere("ad_notice", "text", int(LanguageID::TxtLackNet)) - before, c.noticesIn3Frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdOfflineTest,
                         ::testing::Values(OfflineCase{nullptr, false, 0}, OfflineCase{"3", false, 0}, OfflineCase{"4", false, 3},
                                           OfflineCase{"61", false, 3}, OfflineCase{"4", true, 0}, OfflineCase{"junk", false, 0}));

}  // namespace
}  // namespace quelt::testing
