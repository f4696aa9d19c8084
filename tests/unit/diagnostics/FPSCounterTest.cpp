/*
 * Checks that the frame counter works out frames per second over stretches of at least 0.1 s of
 * real time, whatever the time scale. The tests step frames of known length and read the
 * component's fields between them. The lengths are powers of two, so their sums carry no rounding
 * error.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "game/diagnostics/FPSCounter.h"
#include "tests/unit/core/EngineFixture.h"

using namespace engine;
using quelt::FPSCounter;

namespace {

class FPSCounterTest : public enginetest::EngineTest {};

TEST_F(FPSCounterTest, CountsFramesOverRealTime) {
    struct Case {
        float frameTime;  // exact in binary
        float timeScale;
        int frames;
        int fps;
    };
    // 1/64 s frames: the read-out refreshes after 7 frames (0.109 s): 64.
    for (Case c : {Case{1.0f / 64, 1, 7, 64}, Case{1.0f / 32, 1, 4, 32}, Case{1.0f / 8, 1, 1, 8},
                   Case{1.0f / 64, 0, 7, 64}}) {
        Time::SetTimeScale(c.timeScale);
        auto* f = GameObject::Create("Fps")->AddComponent<FPSCounter>();
        // Starts the measured stretch now, because the engine's real time runs on from one case to
        // the next.
        f->m_LastUpdateShowTime = float(Time::RealtimeSinceStartup());
        // Stops one frame short of the refresh: 6/64 and 3/32 are both 0.094 s, and the 1/8 s case
        // steps no frame here.
        for (int i = 0; i < c.frames - 1; ++i) Frame(c.frameTime);
        EXPECT_EQ(f->m_FPS, 0) << "not refreshed before 0.1 s";
        EXPECT_EQ(f->m_FrameUpdate, c.frames - 1);
        Frame(c.frameTime);
        EXPECT_EQ(f->m_FPS, c.fps) << c.frameTime << " s frames, time scale " << c.timeScale;
        EXPECT_EQ(f->m_FrameUpdate, 0);
        EXPECT_FLOAT_EQ(f->m_LastUpdateShowTime, float(Time::RealtimeSinceStartup()));
        Object::DestroyImmediate(f->GetGameObject());
    }
    Time::SetTimeScale(1);
}

TEST_F(FPSCounterTest, FollowsAChangeOfPace) {
    auto* f = GameObject::Create("Fps")->AddComponent<FPSCounter>();
    Frames(30, 1.0f / 64);
    EXPECT_EQ(f->m_FPS, 64);
    Frames(10, 1.0f / 16);
    // Once the stretch that mixes both paces is over, each one holds two slow frames: 2 / 0.125 =
    // 16.
    EXPECT_EQ(f->m_FPS, 16);
}

}  // namespace
