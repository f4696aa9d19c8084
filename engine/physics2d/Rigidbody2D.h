#pragma once
// A body in the 2D physics world. Colliders on its object and on its children (down to the next
// rigidbody) are its shapes. The body is in the simulation while the component is active, enabled
// and simulated; it takes the transform's world position and z rotation whenever code moved the
// transform, and writes the simulated pose back after each step.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class b2Body;

namespace engine {

class Reflector;

class PhysicsWorld2D;

enum class BodyType2D { Dynamic, Kinematic, Static };

class Rigidbody2D : public Behaviour {
public:
    void Reflect(Reflector& r);
    ~Rigidbody2D() override;

    BodyType2D GetBodyType() const { return m_Type; }
    void SetBodyType(BodyType2D type);

    // Layout units per second. Kept while out of the simulation and applied when it comes back.
    Vector2 GetVelocity() const;
    void SetVelocity(Vector2 unitsPerSecond);
    float GetAngularVelocity() const;  // degrees per second, counter-clockwise
    void SetAngularVelocity(float degreesPerSecond);

    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    float GetLinearDamping() const { return m_LinearDamping; }
    void SetLinearDamping(float damping);  // negative: warning, unchanged
    float GetAngularDamping() const { return m_AngularDamping; }
    void SetAngularDamping(float damping);

    // Out of the simulation while false: no motion, no contacts (its pairs end at once).
    bool IsSimulated() const { return m_Simulated; }
    void SetSimulated(bool simulated);

    // Kilograms. By default the colliders' density times their area; SetMass(kg > 0) overrides it,
    // SetMass(0) goes back to the colliders. Kinematic and static bodies report 0 as Box2D does.
    float GetMass() const;
    void SetMass(float kilograms);
    bool HasMassOverride() const { return m_MassOverride > 0; }

    // A frozen body does not turn: its angular velocity stays 0 (setting one is ignored).
    bool GetFreezeRotation() const { return m_FreezeRotation; }
    void SetFreezeRotation(bool freeze);

    // Moves the body to `worldPosition` during the next fixed step by giving it the velocity that
    // gets it there (so it pushes what is in the way); its own velocity is restored after the step.
    // Moves too far for one step (Box2D caps a step at 2 m or a quarter turn) teleport instead.
    // Static bodies, and bodies out of the simulation, simply get the transform set.
    void MovePosition(Vector2 worldPosition);
    void MoveRotation(float degrees);

    // Force in kg units / s^2, applied through the next step; impulse in kg units / s, now.
    // Without a body in the simulation they warn and do nothing.
    void AddForce(Vector2 force);
    void AddImpulse(Vector2 impulse);

    // The body's pose in world layout units and degrees (the transform's while out of simulation).
    Vector2 GetPosition() const;
    float GetRotation() const;

    bool IsInSimulation() const { return m_Body != nullptr; }
    bool IsAwake() const;
    void WakeUp();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld2D;
    friend class Collider2D;
    bool WantsBody() const { return m_Simulated && IsActiveAndEnabled() && !IsDestroying(); }
    void CreateBody();
    void DestroyBody();          // the attached colliders leave first (their pairs end)
    void SyncPose();             // before a step: follow the transform if code moved it
    void BeginMoves(float dt);   // before a step: velocities for MovePosition / MoveRotation
    void EndMoves();             // after a step
    void WritePose();            // after a step
    void ApplyMassOverride();
    void SyncAttachedColliders();
    void RememberPose();

    PhysicsWorld2D* m_World = nullptr;
    b2Body* m_Body = nullptr;
    BodyType2D m_Type = BodyType2D::Dynamic;
    Vector2 m_Velocity;  // units / s, while out of simulation
    float m_AngularVelocity = 0;
    float m_GravityScale = 1;
    float m_LinearDamping = 0;
    float m_AngularDamping = 0;
    bool m_Simulated = true;
    float m_MassOverride = 0;
    bool m_FreezeRotation = false;

    unsigned long long m_SeenVersion = 0;  // transform version matching the body's pose
    float m_PoseX = 0, m_PoseY = 0, m_PoseAngle = 0;  // body pose last matched with the transform (metres, radians)
    bool m_HasMoveTarget = false;
    Vector2 m_MoveTarget;
    bool m_HasRotationTarget = false;
    float m_RotationTarget = 0;
    bool m_RestoreVelocity = false;
    Vector2 m_SavedVelocity;  // metres / s
    bool m_RestoreAngular = false;
    float m_SavedAngular = 0;  // radians / s
};

}  // namespace engine
