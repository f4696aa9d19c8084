/*
 * Checks that the state behind the static service calls belongs to the current engine.
 * Constructing a second engine hides the fixture engine's state behind fresh defaults, and
 * destroying it brings that state back. The inner engines therefore live in their own blocks, and
 * what follows the closing brace depends on their destruction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/EventLog.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"

using namespace engine;

namespace {

class EngineStateTest : public enginetest::EngineTest {};

// Every service keeps its state in the engine: a second engine starts from the defaults, and the
// first one's state is back once the second is gone.
TEST_F(EngineStateTest, ANewEngineStartsEveryServiceFromItsDefaults) {
    std::vector<std::string> heard;
    EventLog::AddListener([&](const std::string& kind, const nlohmann::json&) { heard.push_back(kind); });
    Screen::SetSize(640, 480);
    Input::SetAccelerationOverride(Vector3{1, 0, 0});
    Input::Enqueue(RawInputEvent::TouchDown(0, {5, 5}));
    Application::SetTargetFrameRate(24);
    {
        Engine inner(std::make_unique<ManualClock>());
        EXPECT_EQ(Screen::Width(), 1080);
        EXPECT_EQ(Screen::Height(), 1920);
        EXPECT_EQ(Input::Acceleration(), (Vector3{0, 0, -1}));
        EXPECT_EQ(Input::QueuedEventCount(), 0u);
        EXPECT_EQ(Application::TargetFrameRate(), -1);
        EXPECT_FALSE(EventLog::HasListeners());
        EventLog::Emit("inner");
    }
    // The "inner" event went to an engine without listeners, so only this one may arrive.
    EventLog::Emit("outer");
    EXPECT_EQ(heard, std::vector<std::string>{"outer"});
    EXPECT_EQ(Screen::Width(), 640);
    EXPECT_EQ(Input::Acceleration(), (Vector3{1, 0, 0}));
    EXPECT_EQ(Input::QueuedEventCount(), 1u);
    EXPECT_EQ(Application::TargetFrameRate(), 24);
}

// The static counter shows when state objects are made and destroyed; the value shows whether one
// is fresh.
struct Counted {
    static inline int alive = 0;
    int value = 7;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};

TEST_F(EngineStateTest, StateIsMadeOnFirstUseAndFreedWithItsEngineOrOnReset) {
    {
        Engine inner(std::make_unique<ManualClock>());
        EXPECT_EQ(Counted::alive, 0);
        CurrentState<Counted>().value = 9;
        // Equal addresses show that both ways of access reach one object.
        EXPECT_EQ(&CurrentState<Counted>(), &inner.GetState<Counted>());
        EXPECT_EQ(Counted::alive, 1);
        inner.ResetState<Counted>();
        EXPECT_EQ(Counted::alive, 0);
        // This read makes the state again, so there is a live object for the engine's destruction
        // to free.
        EXPECT_EQ(inner.GetState<Counted>().value, 7) << "made anew from its defaults";
    }
    EXPECT_EQ(Counted::alive, 0) << "freed with its engine";
}

}  // namespace
