/*
 * Creates an engine, then a named object within it, and steps one frame.
 */
#include <gtest/gtest.h>
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
using namespace engine;
TEST(Smoke, CreatesObject) {
    Engine e(std::make_unique<ManualClock>());
    auto* go = GameObject::Create("A");
    EXPECT_EQ(go->GetName(), "A");
    e.StepFrame(1/60.f);
}
