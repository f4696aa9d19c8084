#pragma once
// 2D physics of one engine, on Box2D 2.4.
//
// Units. The scene works in layout units (the canvas's reference pixels); Box2D works in metres,
// and is tuned for moving things of about 0.1 to 10 m. kUnitsPerMetre = 100 layout units make one
// metre, so a 100 x 100 element is a 1 m box and a phone-sized canvas is about 11 x 19 m. Every
// public value of this module is in layout units (positions, sizes, velocities in units per
// second, forces in kg units per s^2) and degrees, except gravity, which is in m/s^2. Density is
// kg per square metre: a 100 x 100 box of density 1 weighs 1 kg.
//
// Stepping. The world is made on first use and steps in the engine's FixedStep phase (after the
// behaviours' FixedUpdate) by Time::FixedDeltaTime: no fixed steps (time scale 0) means no physics.
// Each step: component changes and transforms moved by code go to Box2D, Box2D steps, the
// simulated poses go back to the transforms, then contact callbacks are delivered.
//
// Contacts. After each step the world reads which collider pairs Box2D has touching and compares
// with the pairs it reported before: a new pair gets an enter, a pair gone gets an exit. A pair is
// a trigger pair when either collider is a trigger at the moment it begins, a collision pair
// otherwise, and it keeps that kind until it separates; its exit has the same kind as its enter.
// So every enter is matched by exactly one exit of the same kind, and:
//   - Switching a collider between trigger and solid produces no events of its own. Pairs touching
//     across the switch stay entered (with their old kind); only a later real separation or a new
//     overlap is reported.
//   - A collider that leaves the simulation (disabled, its object deactivated or destroyed, its
//     rigidbody disabled, unsimulated or destroyed) ends its pairs at once: both sides get the exit
//     while the leaving collider is still alive (listeners on an object that is itself being
//     deactivated or destroyed hear nothing). Coming back gives enters after the next step.
//   - Rebuilding a shape (size, offset, scale, moving to another body) is not a separation: the pair
//     goes on if the new shape still overlaps.
// Callbacks may destroy objects, deactivate them or switch colliders; events are queued and
// delivered in order, each only while both colliders are alive. A collider removed with
// DestroyImmediate from inside a callback drops the undelivered events that name it.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

class b2World;
class b2Body;
class b2Fixture;

namespace engine {

class Engine;
class Collider2D;
class Rigidbody2D;

constexpr float kUnitsPerMetre = 100.0f;
constexpr float kMetresPerUnit = 1.0f / kUnitsPerMetre;

enum class ContactKind { Trigger, Collision };

class PhysicsWorld2D {
public:
    // The world of Engine::Current(), made on first use; it lives as long as that engine.
    static PhysicsWorld2D& Get();
    // Null when the current engine has no world yet (or there is no engine).
    static PhysicsWorld2D* TryGet();

    ~PhysicsWorld2D();
    PhysicsWorld2D(const PhysicsWorld2D&) = delete;
    PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

    void SetGravity(Vector2 metresPerSecondSquared);
    Vector2 GetGravity() const;
    void SetIterations(int velocityIterations, int positionIterations);  // below 1: warning, unchanged
    int GetVelocityIterations() const { return m_VelocityIterations; }
    int GetPositionIterations() const { return m_PositionIterations; }
    // Off by default: objects here are moved by code and tweens all the time, and a sleeping body
    // never notices a static trigger moved onto or away from it.
    void SetAllowSleeping(bool allow);

    // Pairs entered and not yet exited, as reported to the listeners.
    bool IsTouching(const Collider2D* a, const Collider2D* b) const;
    int TouchingPairCount() const { return int(m_Pairs.size()); }
    // Box2D bodies alive (diagnostics; tests check that nothing leaks).
    int BodyCount() const;
    long long StepCount() const { return m_StepCount; }

    // Applies component changes and transforms moved by code to Box2D now. Done before every step.
    void Sync();

    b2World* Native() { return m_World.get(); }

private:
    friend class Rigidbody2D;
    friend class Collider2D;
    struct PairState {
        Ref<Collider2D> a, b;
        ContactKind kind;
        bool seen;
    };
    struct Event {
        ContactKind kind;
        bool enter;
        Ref<Collider2D> a, b;
    };
    using PairKey = std::pair<int, int>;

    explicit PhysicsWorld2D(Engine& engine);
    void FixedStep();
    void WriteBack();
    void CollectContacts();
    void Deliver(const Event& e);
    void DeliverTo(Collider2D* self, Collider2D* other, const Event& e);

    // For the components.
    void Register(Rigidbody2D* body);
    void Register(Collider2D* collider);
    // Ends every reported pair of `collider`; the exits are queued (and delivered unless held).
    void EndPairsOf(Collider2D* collider, bool report);
    void DeliverPending();  // drains the queue unless a step or another drain holds it
    void WakeAround(b2Body* body);

    Engine* m_Engine;
    std::unique_ptr<b2World> m_World;
    int m_VelocityIterations = 8;
    int m_PositionIterations = 3;
    std::vector<Ref<Rigidbody2D>> m_Bodies;
    std::vector<Ref<Collider2D>> m_Colliders;
    std::map<PairKey, PairState> m_Pairs;
    std::vector<Event> m_Queue;
    size_t m_QueueHead = 0;
    int m_Hold = 0;  // > 0 while stepping or delivering: queued events wait for the outer drain
    long long m_StepCount = 0;
};

}  // namespace engine
