/*
 * Checks the timed callbacks of a manager component: delays in game time, real time and frames,
 * repeats, and cancelling by key. The fixture's engine has a manual clock, so time moves only when
 * RunTo() steps it. Each test registers callbacks that write to its own local variables, runs to a
 * given time and looks at what has fired.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "game/core/CoroutineManager.h"

using namespace quelt;

namespace {

class CoroutineManagerTest : public ::testing::Test {
protected:
    void SetUp() override { m_Cm = engine::GameObject::Create("Host")->AddComponent<CoroutineManager>(); }
    // Steps of 0.1 s until game time `until`; records the times callbacks ran.
    void RunTo(double seconds) {
        // Ten additions of 0.1 come to slightly less than 1, so without the margin RunTo(1) would
        // take an eleventh step.
        while (m_Time + 1e-9 < seconds) {
            m_Engine.StepFrame(0.1f);
            m_Time += 0.1;
        }
    }
    double Now() const { return engine::Time::GameTime(); }

    // As a member it is built before SetUp runs, which needs a running engine to create the host
    // object.
    engine::Engine m_Engine{std::make_unique<engine::ManualClock>()};
    CoroutineManager* m_Cm = nullptr;
    // Counts the time stepped, not game time, so RunTo() still ends when the time scale is 0.
    double m_Time = 0;
};

TEST_F(CoroutineManagerTest, AKeyedRequestReplacesTheOneBefore) {
    std::vector<int> ran;
    m_Cm->DelayTime(2, [&] { ran.push_back(1); }, "k");
    RunTo(1);
    m_Cm->DelayTime(2, [&] { ran.push_back(2); }, "k");
    // The first request was due at 2 s and the second is due at 1 + 2 = 3 s, so running to 5 would
    // show both if the key had not replaced the first.
    RunTo(5);
    EXPECT_EQ(ran, std::vector<int>{2});
    EXPECT_FALSE(m_Cm->IsRegistered("k"));
}

TEST_F(CoroutineManagerTest, UnkeyedRequestsAllRun) {
    int n = 0;
    auto cb = [&] { ++n; };
    m_Cm->DelayTime(0.5f, cb);
    m_Cm->DelayTime(0.5f, cb);
    m_Cm->Remove("not-there");
    RunTo(1);
    EXPECT_EQ(n, 2);
}

TEST_F(CoroutineManagerTest, ZeroDelayWaitsForALaterFrameAndRemoveCancels) {
    bool ran = false, cancelled = false;
    m_Cm->DelayTime(0, [&] { ran = true; });
    // No frame has been stepped yet, so this catches a callback that is run inside DelayTime
    // itself.
    EXPECT_FALSE(ran);
    m_Cm->DelayTime(1, [&] { cancelled = true; }, "gone");
    m_Cm->Remove("gone");
    RunTo(2);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(cancelled);
}

TEST_F(CoroutineManagerTest, GameTimeWaitsStandStillWhenTimeIsStopped) {
    bool game = false, real = false, frame = false, repeat = false;
    engine::Time::SetTimeScale(0);
    m_Cm->DelayTime(0.3f, [&] { game = true; });
    m_Cm->DelayRealTime(0.3f, [&] { real = true; });
    m_Cm->DelayFrame([&] { frame = true; });
    // The finish callback is due after 2 x 0.2 = 0.4 s of game time, which cannot pass while the
    // scale is 0.
    m_Cm->Repeat(0.2f, 2, [] {}, [&] { repeat = true; });
    RunTo(1);
    EXPECT_TRUE(real);
    EXPECT_TRUE(frame);
    EXPECT_FALSE(game);
    EXPECT_FALSE(repeat);
    engine::Time::SetTimeScale(1);
    RunTo(2);
    EXPECT_TRUE(game);
    EXPECT_TRUE(repeat);
}

TEST_F(CoroutineManagerTest, RepeatTimeline) {
    std::vector<double> calls;
    double finish = -1;
    m_Cm->Repeat(0.5f, 3, [&] { calls.push_back(Now()); }, [&] { finish = Now(); }, "r");
    RunTo(3);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NEAR(calls[0], 0, 1e-6) << "the first call is inside the starting call";
    EXPECT_NEAR(calls[1], 0.5, 1e-4);
    EXPECT_NEAR(calls[2], 1.0, 1e-4);
    // The interval follows the last call too: 3 x 0.5 = 1.5, not the 1.0 of the third call.
    EXPECT_NEAR(finish, 1.5, 1e-4);
    bool done = false;
    m_Cm->Repeat(0.5f, 0, [&] { ADD_FAILURE() << "no calls for times 0"; }, [&] { done = true; });
    EXPECT_TRUE(done) << "times <= 0 finishes at once";
}

TEST_F(CoroutineManagerTest, RemoveAllStopsKeyedAndUnkeyed) {
    int n = 0;
    m_Cm->DelayTime(0.5f, [&] { ++n; }, "a");
    m_Cm->DelayTime(0.5f, [&] { ++n; });
    m_Cm->RemoveAll();
    RunTo(1);
    EXPECT_EQ(n, 0);
}

}  // namespace
