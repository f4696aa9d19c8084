#pragma once
// A scene of falling balls and floors driven by whole frames of 1/60 s with a fixed step of 1/60 s
// (one physics step per frame). Floors are 600 x 40 boxes centred on y = 0 (top at y = 20).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/ContactListener2D.h"
#include "engine/physics2d/PhysicsWorld2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace physics_test {

using namespace engine;

// Writes down every contact callback it hears as "TriggerEnter Floor"; `onEvent` runs after each.
class ContactLog : public Behaviour, public TriggerListener2D, public CollisionListener2D {
public:
    std::vector<std::string> events;
    std::function<void(const std::string& kind, Collider2D* other)> onEvent;

    void OnTriggerEnter2D(Collider2D* o) override { Record("TriggerEnter", o); }
    void OnTriggerExit2D(Collider2D* o) override { Record("TriggerExit", o); }
    void OnCollisionEnter2D(Collider2D* o) override { Record("CollisionEnter", o); }
    void OnCollisionExit2D(Collider2D* o) override { Record("CollisionExit", o); }

private:
    void Record(const char* kind, Collider2D* other) {
        ASSERT_NE(other, nullptr);
        ASSERT_NE(other->GetGameObject(), nullptr);
        events.push_back(std::string(kind) + " " + other->GetGameObject()->GetName());
        if (onEvent) onEvent(kind, other);
    }
};

using Events = std::vector<std::string>;

constexpr float kStep = 1.0f / 60.0f;
constexpr float kGravityUnits = 9.81f * kUnitsPerMetre;  // units / s^2
constexpr float kFloorTop = 20.0f;

// Distance fallen from rest after n steps of Box2D's semi-implicit Euler integration.
inline float FallAfterSteps(int n, float gravityScale) {
    return kGravityUnits * gravityScale * kStep * kStep * float(n) * float(n + 1) / 2.0f;
}

// Values go through metres and back, so they come out within float rounding.
#define EXPECT_VEC_NEAR(actual, expected, tolerance)        \
    do {                                                     \
        Vector2 a_ = (actual), e_ = (expected);              \
        EXPECT_NEAR(a_.x, e_.x, tolerance) << #actual << ".x"; \
        EXPECT_NEAR(a_.y, e_.y, tolerance) << #actual << ".y"; \
    } while (0)

class PhysicsTest : public ::testing::Test {
protected:
    Engine engine{std::make_unique<ManualClock>()};

    PhysicsTest() { Time::SetFixedDeltaTime(kStep); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.StepFrame(kStep);
    }
    PhysicsWorld2D& World() { return PhysicsWorld2D::Get(); }

    struct Ball {
        GameObject* go;
        Rigidbody2D* body;
        CircleCollider2D* collider;
        ContactLog* log;
    };
    Ball MakeBall(const char* name, Vector2 position, bool trigger = false, float radius = 25, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        go->GetRectTransform()->SetSizeDelta({2 * radius, 2 * radius});
        go->GetTransform()->SetPosition(position);
        auto* body = go->AddComponent<Rigidbody2D>();
        auto* collider = go->AddComponent<CircleCollider2D>();
        collider->SetTrigger(trigger);
        auto* log = go->AddComponent<ContactLog>();
        return {go, body, collider, log};
    }

    struct Block {
        GameObject* go;
        BoxCollider2D* collider;
        ContactLog* log;
    };
    Block MakeFloor(const char* name, bool trigger, Vector2 position = {0, 0}, Vector2 size = {600, 40}) {
        GameObject* go = GameObject::Create(name);
        go->GetRectTransform()->SetSizeDelta(size);
        go->GetTransform()->SetPosition(position);
        auto* collider = go->AddComponent<BoxCollider2D>();
        collider->SetTrigger(trigger);
        auto* log = go->AddComponent<ContactLog>();
        return {go, collider, log};
    }

    static Vector2 Pos(GameObject* go) { return go->GetTransform()->GetPosition().XY(); }
};

// Counts warnings and errors while alive, with the stderr echo off.
class LogCounter {
public:
    LogCounter() {
        Log::SetEcho(false);
        m_Id = Log::AddListener([this](const std::string&, const std::string&, LogType t) {
            if (t == LogType::Warning || t == LogType::Error) ++count;
        });
    }
    ~LogCounter() {
        Log::RemoveListener(m_Id);
        Log::SetEcho(true);
    }
    int count = 0;

private:
    int m_Id;
};

}  // namespace physics_test
