/*
 * Exercises the lifetime of callbacks registered for a phase of the engine's frame. A registration
 * returns a handle, and the callback stops running when that handle is reset or destroyed, when
 * its owner object goes, or when the engine itself goes. The tests step frames and compare call
 * counts or the recorded order of calls, including changes made while the phase is running.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

class PhaseHookTest : public enginetest::EngineTest {};

TEST_F(PhaseHookTest, RunsWhileItsHandleLives) {
    int runs = 0;
    {
        PhaseHook hook = engine.AddPhaseHook(FramePhase::Render, [&] { ++runs; });
        Frames(2);
        EXPECT_TRUE(hook.IsActive());
        EXPECT_EQ(hook.GetEngine(), &engine);

        PhaseHook moved = std::move(hook);  // the registration moves, the moved-from handle lets go of nothing
        EXPECT_FALSE(hook.IsActive());
        // Overwriting the moved-from handle must not remove the registration that now belongs to
        // moved, so the next frame still brings the count from 2 to 3.
        hook = PhaseHook();
        Frame();
        EXPECT_EQ(runs, 3);
        EXPECT_TRUE(moved.IsActive());
    }
    Frames(2);
    EXPECT_EQ(runs, 3) << "the handle's destructor removes the hook";

    PhaseHook reset = engine.AddPhaseHook(FramePhase::Render, [&] { ++runs; });
    reset.Reset();
    Frame();
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(reset.IsActive());
}

TEST_F(PhaseHookTest, AHookDiesWithItsOwner) {
    GameObject* owner = GameObject::Create("owner");
    GameObject* victim = GameObject::Create("victim");
    int ownerRuns = 0, victimRuns = 0;
    PhaseHook ownerHook = engine.AddPhaseHook(FramePhase::Input, [&] { ++ownerRuns; }, owner);
    // The first hook of the phase destroys the second one's owner in the middle of the phase.
    PhaseHook killer = engine.AddPhaseHook(FramePhase::Render, [&] {
        // The killer is registered before the victim's hook and so runs ahead of it. The victim's
        // hook runs in frame 1 only, as its owner is gone before its turn in frame 2.
        if (Time::FrameCount() == 2) Object::DestroyImmediate(victim);
    });
    PhaseHook victimHook = engine.AddPhaseHook(FramePhase::Render, [&] { ++victimRuns; }, victim);

    Frames(3);
    EXPECT_EQ(victimRuns, 1) << "ran only in the frame before its owner went, not after it in the same phase";
    EXPECT_FALSE(victimHook.IsActive()) << "the handle still lives, the hook does not";

    Object::Destroy(owner);  // deferred: the owner lives to the end of this frame
    Frame();
    // Three frames from before plus the one in which the destruction is still pending.
    EXPECT_EQ(ownerRuns, 4);
    Frames(2);
    EXPECT_EQ(ownerRuns, 4);
    EXPECT_FALSE(ownerHook.IsActive());
}

TEST_F(PhaseHookTest, RemovingAndAddingDuringThePhaseIsSafe) {
    std::vector<std::string> seq;
    // Declared ahead of the callbacks because these capture the handles by reference and reset or
    // assign them while running.
    PhaseHook later, added, self;
    PhaseHook first = engine.AddPhaseHook(FramePhase::Render, [&] {
        seq.push_back("first");
        if (Time::FrameCount() == 1) {
            // This hook comes after first in the same phase, so it has not run yet and must not
            // run at all.
            later.Reset();
            added = engine.AddPhaseHook(FramePhase::Render, [&] { seq.push_back("added"); });
        }
    });
    later = engine.AddPhaseHook(FramePhase::Render, [&] { seq.push_back("later"); });

    // A hook that drops its own handle: what it captured lives until it returns, and goes after.
    auto captured = std::make_shared<int>(7);
    std::weak_ptr<int> watch = captured;
    bool aliveAfterReset = false;
    // The shared pointer is captured by copy. Once the outer one is reset, the callback holds the
    // only reference, so the weak pointer shows exactly when the callback is freed.
    self = engine.AddPhaseHook(FramePhase::Render, [&, captured] {
        self.Reset();
        aliveAfterReset = !watch.expired() && *captured == 7;
        seq.push_back("self");
    });
    captured.reset();

    Frames(2);
    // Frame 1 gives first and self; frame 2 gives first and added.
    const std::vector<std::string> expected = {"first", "self", "first", "added"};
    EXPECT_EQ(seq, expected) << "a hook removed in the phase does not run after; one added runs from the next frame";
    EXPECT_TRUE(aliveAfterReset);
    EXPECT_TRUE(watch.expired()) << "the removed hook is freed once the phase is over";
}

TEST_F(PhaseHookTest, HandlesMayOutliveTheirEngine) {
    PhaseHook hook;
    {
        Engine inner(std::make_unique<ManualClock>());
        hook = inner.AddPhaseHook(FramePhase::Render, [] {});
        EXPECT_EQ(hook.GetEngine(), &inner);
    }
    EXPECT_EQ(hook.GetEngine(), nullptr);
    EXPECT_FALSE(hook.IsActive());
    hook.Reset();  // the engine is gone: nothing to do, nothing touched
}

}  // namespace
