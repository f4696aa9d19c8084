/*
 * Checks how log messages reach listeners and stderr, two outputs that are controlled separately.
 * The fixture turns the echo off for each test and on again afterwards, and Listen records
 * messages into a vector that the test owns. The log is reached through static calls, so any
 * listener or echo setting a test leaves behind would carry over into the next one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

using namespace engine;

namespace {

struct Heard {
    LogType type;
    std::string message;
    std::string trace;
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override {
        // The listeners hold references to vectors local to the test body, which are gone by now,
        // so nothing may be logged before they are removed.
        for (int id : m_Ids) Log::RemoveListener(id);
        Log::SetEcho(true);
    }
    // The vector is captured by reference and must outlive the last message logged in the test.
    // The id is kept for TearDown and also returned, for tests that remove the listener early.
    int Listen(std::vector<Heard>& into) {
        int id = Log::AddListener([&into](const std::string& m, const std::string& t, LogType type) {
            into.push_back({type, m, t});
        });
        m_Ids.push_back(id);
        return id;
    }
    std::vector<int> m_Ids;
};

TEST_F(LogTest, EveryLevelReachesListenersWithItsType) {
    std::vector<Heard> heard;
    Listen(heard);
    Log::Info("i");
    Log::Warning("w");
    Log::Error("e");
    Log::Exception("x");
    Log::Assert("a");
    Log::Write(LogType::Error, "with trace", "at Foo()");
    ASSERT_EQ(heard.size(), 6u);
    const LogType types[] = {LogType::Log, LogType::Warning, LogType::Error, LogType::Exception, LogType::Assert, LogType::Error};
    const char* messages[] = {"i", "w", "e", "x", "a", "with trace"};
    for (size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].type, types[i]);
        EXPECT_EQ(heard[i].message, messages[i]);
    }
    EXPECT_EQ(heard[5].trace, "at Foo()");
}

TEST_F(LogTest, RemovedListenersHearNothingMore) {
    std::vector<Heard> a, b;
    int ia = Listen(a);
    Listen(b);
    Log::Info("one");
    Log::RemoveListener(ia);
    Log::Info("two");
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 2u);
    // The id also stays in m_Ids, so TearDown removes it once more and relies on this too.
    Log::RemoveListener(ia);  // twice is harmless
    Log::RemoveListener(-5);
}

TEST_F(LogTest, ListenersMayLogAndAddListenersWhileHearing) {
    std::vector<Heard> late;
    int nested = 0;
    int id = Log::AddListener([&](const std::string& m, const std::string&, LogType) {
        // The "echoed" message below comes back into this same listener; without this check it
        // would log itself again without end.
        if (m == "first") {
            ++nested;
            Listen(late);         // hears the next message, not this one
            Log::Info("echoed");  // logging from a listener does not deadlock
        }
    });
    // This listener was not added through Listen, so its id has to be recorded by hand.
    m_Ids.push_back(id);
    Log::Info("first");
    EXPECT_EQ(nested, 1);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].message, "echoed");
}

// The echo level filters what reaches stderr only: the routine lines go quiet at Warning, the
// listeners (the console, the scenario runner) still hear every message.
TEST_F(LogTest, EchoLevelLeavesOutLessSevereLinesFromStderrOnly) {
    // The Error and Exception rows expect the same text: a level of Exception still lets plain
    // errors through to stderr.
    struct Case {
        LogType level;
        const char* echoed;  // what stderr shows of i, w, e, x, a
    } cases[] = {
        {LogType::Log, "[log] i\n[warning] w\n[error] e\n[exception] x\n[assert] a\n"},
        {LogType::Warning, "[warning] w\n[error] e\n[exception] x\n[assert] a\n"},
        {LogType::Error, "[error] e\n[exception] x\n[assert] a\n"},
        {LogType::Exception, "[error] e\n[exception] x\n[assert] a\n"},
    };
    std::vector<Heard> heard;
    Listen(heard);
    // SetUp turned the echo off, and with it off no level would print anything.
    Log::SetEcho(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(LogTypeName(c.level));
        heard.clear();
        Log::SetEchoLevel(c.level);
        EXPECT_EQ(Log::EchoLevel(), c.level);
        ::testing::internal::CaptureStderr();
        Log::Info("i");
        Log::Warning("w");
        Log::Error("e");
        Log::Exception("x");
        Log::Assert("a");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.echoed);
        // All five messages arrive whatever the echo level is.
        EXPECT_EQ(heard.size(), 5u);
    }
    // TearDown restores the echo but not its level, so the level is put back here for later tests.
    Log::SetEchoLevel(LogType::Log);
    Log::SetEcho(false);
    ::testing::internal::CaptureStderr();
    // With the echo off, even an error stays out of stderr, although the level would let it
    // through.
    Log::Error("silenced");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(LogText, StrAndTypeNames) {
    EXPECT_EQ(Str("level ", 3, " opened ", 1.5), "level 3 opened 1.5");
    EXPECT_EQ(Str(), "");
    EXPECT_STREQ(LogTypeName(LogType::Warning), "warning");
    EXPECT_STREQ(LogTypeName(LogType::Exception), "exception");
}

}  // namespace
