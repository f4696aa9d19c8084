/*
 * Checks Application's static calls: settings, reachability, folders, links, pause and log
 * listeners, and quitting. Values come from Application's setters, from engine.Settings() and from
 * environment variables, and several tests fix which source wins. The calls are static but work on
 * the state of the current engine, so the fixture's engine has to exist first, and a nested Engine
 * takes over until its scope ends. Probes, hooks and listeners are lambdas that count or record,
 * which shows whether the code behind a call really ran.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/scene/Scene.h"
#include "TestSupport.h"

using namespace engine;
using testsupport::LogRecorder;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

// Each test runs on a fresh engine, so every service starts from its defaults.
class ApplicationTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each TEST_F, so this engine is constructed before
    // the body and destroyed after it. Tests can leave settings, listeners or a quit request
    // behind without cleaning up.
    Engine engine{std::make_unique<ManualClock>()};
};

// The override is read at each call: setting it changes both the name and the mobile answer at
// once, and clearing it brings the compile target back.
TEST_F(ApplicationTest, PlatformNameIsTheCompileTargetUnlessSet) {
#if defined(__linux__) && !defined(__ANDROID__)
    EXPECT_EQ(Application::PlatformName(), "Linux");
    EXPECT_FALSE(Application::IsMobilePlatform());
#endif
    engine.Settings().platformName = "Android";
    EXPECT_EQ(Application::PlatformName(), "Android");
    EXPECT_TRUE(Application::IsMobilePlatform());
    engine.Settings().platformName.clear();
    EXPECT_NE(Application::PlatformName(), "Android");
}

// The state is the engine's: a new one starts from defaults and the old one's comes back with it.
TEST_F(ApplicationTest, ANewEngineStartsFromDefaults) {
    int heard = 0, probes = 0;
    // These values differ from the defaults checked in the block below (30 against -1, paused
    // against not paused), so state leaking into the second engine would fail a check.
    Application::SetTargetFrameRate(30);
    Application::SetRunInBackground(true);
    Application::SetCompanyName("Acme");
    Application::AddPauseListener([&](bool) { ++heard; });
    Application::SetReachabilityProbe([&] { ++probes; return NetworkReachability::ViaCarrierDataNetwork; });
    Application::NotifyPause(true);
    Application::Quit(4);
    {
        // From here the static calls address this engine. Its destruction at the closing brace
        // hands them back to the fixture's engine, where 30, the pause and exit code 4 are found
        // again.
        Engine fresh(std::make_unique<ManualClock>());
        EXPECT_EQ(Application::TargetFrameRate(), -1);
        EXPECT_FALSE(Application::RunInBackground());
        EXPECT_EQ(Application::CompanyName(), "Tervolin");
        EXPECT_FALSE(Application::IsPaused());
        EXPECT_FALSE(Application::IsQuitRequested());
        // A new engine is not paused, so the first call changes nothing and the second is a real
        // change. The count stays at the 1 from the outer engine's own pause.
        Application::NotifyPause(false);
        Application::NotifyPause(true);
        EXPECT_EQ(heard, 1) << "the first engine's listener does not hear the second";
        fresh.Settings().reachability = NetworkReachability::NotReachable;
        EXPECT_EQ(Application::InternetReachability(), NetworkReachability::NotReachable);
    }
    EXPECT_EQ(Application::TargetFrameRate(), 30);
    EXPECT_TRUE(Application::IsPaused());
    EXPECT_EQ(Application::QuitExitCode(), 4);
    // First reachability query on the outer engine, so its probe runs now, once. The query inside
    // the block was answered by the inner engine's setting.
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::ViaCarrierDataNetwork);
    EXPECT_EQ(probes, 1);
}

TEST_F(ApplicationTest, FrameRateAndBackgroundSettings) {
    EXPECT_EQ(Application::TargetFrameRate(), -1);
    EXPECT_FALSE(Application::RunInBackground());
    Application::SetTargetFrameRate(30);
    EXPECT_EQ(Application::TargetFrameRate(), 30);
    Application::SetTargetFrameRate(0);  // "no preference" has one spelling
    EXPECT_EQ(Application::TargetFrameRate(), -1);
    // Negative values are folded as zero is: -7 reads back as -1, so callers need to test for one
    // value only.
    Application::SetTargetFrameRate(-7);
    EXPECT_EQ(Application::TargetFrameRate(), -1);
    Application::SetRunInBackground(true);
    EXPECT_TRUE(Application::RunInBackground());
}

// --- network --------------------------------------------------------------------------------

TEST_F(ApplicationTest, ReachabilitySettingWinsOverTheProbe) {
    int probes = 0;
    // The probe answers with a value the loop never sets, so its answer could not pass for the
    // setting's.
    Application::SetReachabilityProbe([&] { ++probes; return NetworkReachability::ViaLocalAreaNetwork; });
    for (auto r : {NetworkReachability::NotReachable, NetworkReachability::ViaCarrierDataNetwork}) {
        engine.Settings().reachability = r;
        EXPECT_EQ(Application::InternetReachability(), r);
    }
    EXPECT_EQ(probes, 0);
    // An empty optional means "no override" and gives the decision to the probe. NotReachable
    // cannot play that part, because it is a valid override itself.
    engine.Settings().reachability.reset();
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::ViaLocalAreaNetwork);
}

TEST_F(ApplicationTest, ReachabilityIsCheckedAtMostOncePerSecondOfRealTime) {
    auto clock = std::make_unique<ManualClock>();
    // Taken before the move, which leaves `clock` empty. The pointer is good only while `inner`
    // keeps the clock alive.
    ManualClock* time = clock.get();
    Engine inner(std::move(clock));
    int probes = 0;
    // Captured by reference, so the test can change the machine's state later without installing a
    // new probe.
    NetworkReachability machine = NetworkReachability::ViaLocalAreaNetwork;
    Application::SetReachabilityProbe([&] { ++probes; return machine; });

    // The query at 0 s runs the probe. The last one in the loop comes at 29 x 0.02 = 0.58 s and is
    // still answered from the stored result; the clock ends at 0.60 s.
    for (int frame = 0; frame < 30; ++frame) {
        EXPECT_EQ(Application::InternetReachability(), NetworkReachability::ViaLocalAreaNetwork);
        time->Advance(0.02);
        inner.StepFrame(0.02f);
    }
    EXPECT_EQ(probes, 1);

    machine = NetworkReachability::NotReachable;  // cable pulled: seen once the second is up
    // 0.60 + 0.39 = 0.99 s after the probe, so the old answer stands. Another 0.02 makes 1.01 s
    // and the probe runs again. Staying 0.01 s off the limit on both sides keeps float rounding
    // out of the result.
    time->Advance(0.39);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::ViaLocalAreaNetwork);
    time->Advance(0.02);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::NotReachable);
    EXPECT_EQ(probes, 2);
}

// With neither a setting nor a probe installed, the query falls through to the real interfaces.
TEST_F(ApplicationTest, RealReachabilityCheckAgreesWithTheInterfaceList) {
    // Whatever this machine has, the answer must be the classification of its interfaces.
    EXPECT_EQ(Application::InternetReachability(), ClassifyInterfaces(ListNetworkInterfaces()));
}

// --- folders --------------------------------------------------------------------------------

TEST_F(ApplicationTest, PersistentDataPathChoosesAndCreatesTheFolder) {
    TempFolder tmp;
    // Unset for the whole test, since a value from the developer's shell would otherwise decide
    // the path in the first two blocks.
    ScopedEnv noData("QUELT_DATA_DIR", std::nullopt);
    {
        ScopedEnv xdg("XDG_DATA_HOME", tmp / "xdg");
        // Asking for the path also creates the folder, including the missing levels above it.
        std::string path = Application::PersistentDataPath();
        EXPECT_EQ(path, tmp / "xdg/Tervolin/Quelt");
        EXPECT_TRUE(FileSystem::IsDirectory(path));
        Application::SetCompanyName("Acme");
        Application::SetProductName("Demo");
        // Both names are read at each call, so changing them moves the path; an earlier result is
        // not kept.
        EXPECT_EQ(Application::PersistentDataPath(), tmp / "xdg/Acme/Demo");
    }
    {
        // A relative XDG_DATA_HOME is invalid and ignored: the home fallback is used.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/place");
        // HOME is redirected too, so the fallback makes its folders inside `tmp` and not in the
        // user's real home. The names set in the block above still apply, as the engine is the
        // same.
        ScopedEnv home("HOME", tmp / "home");
        EXPECT_EQ(Application::PersistentDataPath(), tmp / "home/.local/share/Acme/Demo");
        EXPECT_TRUE(FileSystem::IsDirectory(tmp / "home/.local/share/Acme/Demo"));
    }
    {
        // This variable gives the complete folder: no company or product name is added, and the
        // trailing slash is dropped.
        ScopedEnv data("QUELT_DATA_DIR", tmp / "fromenv/");
        EXPECT_EQ(Application::PersistentDataPath(), tmp / "fromenv");
        // The variable is still set in this scope, so this shows the setting beating it.
        engine.Settings().persistentDataPath = tmp / "set";
        EXPECT_EQ(Application::PersistentDataPath(), tmp / "set");
        EXPECT_TRUE(FileSystem::IsDirectory(tmp / "set"));
    }
}

TEST_F(ApplicationTest, PersistentDataPathThatCannotBeMadeLogsOnce) {
    TempFolder tmp;
    ASSERT_TRUE(FileSystem::WriteAtomic(tmp / "blocker", "a file, not a folder"));
    // The parent is a regular file, so the folder cannot be created. Callers still get the path,
    // and the second call does not repeat the error.
    engine.Settings().persistentDataPath = tmp / "blocker/saves";
    LogRecorder log;
    EXPECT_EQ(Application::PersistentDataPath(), tmp / "blocker/saves");
    EXPECT_EQ(Application::PersistentDataPath(), tmp / "blocker/saves");
    EXPECT_TRUE(log.Has(LogType::Error, "blocker/saves"));
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(ApplicationTest, CompanyAndProductNamesRefuseSeparators) {
    LogRecorder log;
    // Both names become folder names in PersistentDataPath, where a separator would change the
    // depth of the path and an empty name would drop a level. A refused name leaves the previous
    // one in place.
    Application::SetCompanyName("../evil");
    Application::SetProductName("");
    EXPECT_EQ(Application::CompanyName(), "Tervolin");
    EXPECT_EQ(Application::ProductName(), "Quelt");
    EXPECT_TRUE(log.Has(LogType::Warning, "company name"));
    EXPECT_TRUE(log.Has(LogType::Warning, "product name"));
}

TEST_F(ApplicationTest, StreamingAssetsPathOrder) {
    TempFolder tmp;
    {
        ScopedEnv env("QUELT_STREAMING_ASSETS", std::nullopt);
        std::string path = Application::StreamingAssetsPath();
        // Beside the test program (nothing installed there), so the expected place is named.
        EXPECT_EQ(path, FileSystem::Join(QUELT_BUILD_DIR, "tests/StreamingAssets"));
    }
    // The folder "assets" was never created, so the variable is taken without a check that it
    // exists. The setting below then wins over it.
    ScopedEnv env("QUELT_STREAMING_ASSETS", tmp / "assets");
    EXPECT_EQ(Application::StreamingAssetsPath(), tmp / "assets");
    engine.Settings().streamingAssetsPath = tmp / "other";
    EXPECT_EQ(Application::StreamingAssetsPath(), tmp / "other");
}

// --- URLs -----------------------------------------------------------------------------------

TEST_F(ApplicationTest, OpenURLHandsOverOnlyWebAndMailLinks) {
    std::vector<std::string> opened;
    // The hook stands in for the system's opener: nothing is launched, and what would have been
    // opened is recorded.
    Application::SetOpenURLHook([&](const std::string& u) { opened.push_back(u); });
    struct Case {
        const char* url;
        bool accepted;
    };
    // Schemes match in either case, something must follow them, and a space or line break anywhere
    // refuses the link.
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG/A?b=c", true},
        {"mailto:help@example.org?subject=Hi", true},
        {"https://", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"example.org", false},
        {"", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--version", false},
        {"-https://example.org", false},
        {"market://details?id=x", false},
    };
    for (const auto& c : cases) {
        // A new recorder per case, so a warning from an earlier refusal cannot satisfy this one's
        // check.
        LogRecorder log;
        size_t before = opened.size();
        EXPECT_EQ(Application::OpenURL(c.url), c.accepted) << c.url;
        EXPECT_EQ(opened.size(), before + (c.accepted ? 1 : 0)) << c.url;
        // The link arrives exactly as given; the upper-case one is not rewritten.
        if (c.accepted) EXPECT_EQ(opened.back(), c.url);
        else EXPECT_TRUE(log.Has(LogType::Warning, "refusing to open")) << c.url;
    }
}

// --- pause / resume -------------------------------------------------------------------------

TEST_F(ApplicationTest, PauseListenersHearChangesOnly) {
    std::vector<bool> heard;
    int id = Application::AddPauseListener([&](bool p) { heard.push_back(p); });
    Application::NotifyPause(true);
    Application::NotifyPause(true);  // minimised and focus lost: one pause
    EXPECT_TRUE(Application::IsPaused());
    Application::NotifyPause(false);
    Application::NotifyPause(false);
    // Four notifications but two changes of state, so two deliveries.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    Application::RemovePauseListener(id);
    Application::NotifyPause(true);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ApplicationTest, PauseListenerDiesWithItsOwner) {
    auto* owner = GameObject::Create("Owner");
    int calls = 0, freeCalls = 0;
    // The second argument ties this listener to a GameObject; the next one has no owner and stays
    // registered.
    Application::AddPauseListener([&](bool) { ++calls; }, owner);
    Application::AddPauseListener([&](bool) { ++freeCalls; });
    Application::NotifyPause(true);
    Object::Destroy(owner);
    // A frame passes between Destroy and the next notification, so the listener has to be gone
    // only by then. The owned one hears the pause alone (1), the free one pause and resume (2).
    engine.StepFrame(0.016f);
    Application::NotifyPause(false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(freeCalls, 2);
}

TEST_F(ApplicationTest, PauseListenerMayRemoveAnotherDuringDelivery) {
    int second = 0, secondId = 0;
    // `secondId` is captured by reference because the second listener is not registered yet. Its
    // removal comes while the pause is being delivered, and it must be skipped all the same.
    Application::AddPauseListener([&](bool) { Application::RemovePauseListener(secondId); });
    secondId = Application::AddPauseListener([&](bool) { ++second; });
    Application::NotifyPause(true);
    EXPECT_EQ(second, 0);
}

// --- log messages and quit ------------------------------------------------------------------

TEST_F(ApplicationTest, LogMessagesReachApplicationListeners) {
    struct Heard {
        std::string message, trace;
        LogType type;
    };
    std::vector<Heard> heard;
    int id = Application::AddLogMessageListener(
        [&](const std::string& m, const std::string& t, LogType type) { heard.push_back({m, t, type}); });
    LogRecorder quiet;
    Log::Warning("low on coins");
    Log::Write(LogType::Exception, "boom", "at Level.Load\nat Main");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].message, "low on coins");
    EXPECT_EQ(heard[0].type, LogType::Warning);
    EXPECT_EQ(heard[1].trace, "at Level.Load\nat Main");
    EXPECT_EQ(heard[1].type, LogType::Exception);
    Application::RemoveLogMessageListener(id);
    Log::Info("after");
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ApplicationTest, QuitIsARequestWithAnExitCode) {
    EXPECT_FALSE(Application::IsQuitRequested());
    // Quit returns and the process goes on, as the checks below rely on; it only records the
    // request and its code.
    Application::Quit(3);
    EXPECT_TRUE(Application::IsQuitRequested());
    EXPECT_EQ(Application::QuitExitCode(), 3);
}

}  // namespace
