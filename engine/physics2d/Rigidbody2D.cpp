/*
 * Ties a Box2D body to a transform and carries poses both ways. Before a step SyncPose pushes
 * transforms moved by code into Box2D and BeginMoves turns requested moves into velocities; after
 * it EndMoves restores the real velocities and WritePose copies the simulated pose back.
 * m_SeenVersion and the remembered pose tell the two directions apart, so neither side mistakes
 * the other's write for a new change. The body exists while the component is in the simulation;
 * settings and velocity are kept in members so that they survive its destruction.
 */
#include "engine/physics2d/Rigidbody2D.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics2d/Box2DConvert.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/PhysicsWorld2D.h"
#include "engine/scene/GameObject.h"

namespace engine {

using namespace physics2d_detail;

namespace {
// Values other than Kinematic and Static become dynamic.
b2BodyType ToB2(BodyType2D t) {
    switch (t) {
        case BodyType2D::Kinematic: return b2_kinematicBody;
        case BodyType2D::Static: return b2_staticBody;
        default: return b2_dynamicBody;
    }
}

// Box2D's per-step caps on travel (b2_maxTranslation, b2_maxRotation), with a margin.
constexpr float kMaxStepTravel = 0.95f * b2_maxTranslation;
// With Box2D's usual limits of 2 m and a quarter turn, these come to 1.9 m (190 layout units) and
// 85.5 degrees. BeginMoves makes anything longer a jump, since Box2D would cut it short.
constexpr float kMaxStepTurn = 0.95f * b2_maxRotation;
}  // namespace

// DestroyBody queues exits but does not deliver them, so no listener is called from here.
Rigidbody2D::~Rigidbody2D() {
    // Normally gone in OnDisable already.
    if (m_Body) DestroyBody();
}

void Rigidbody2D::Awake() {
    m_World = &PhysicsWorld2D::Get();
    m_World->Register(this);
}

// Creating the body here makes it usable at once; otherwise the next Sync would do it.
void Rigidbody2D::OnEnable() {
    if (m_World && WantsBody() && !m_Body) CreateBody();
}

// The body is gone before the exits are delivered, so callbacks see this rigidbody out of the
// simulation.
void Rigidbody2D::OnDisable() {
    if (!m_Body) return;
    DestroyBody();
    m_World->DeliverPending();
}

// Starts from the transform and the stored members, including the velocity DestroyBody saved, so a
// body disabled in flight carries on when enabled again.
void Rigidbody2D::CreateBody() {
    if (!m_World || m_Body) return;
    Transform* t = GetTransform();
    b2BodyDef def;
    def.type = ToB2(m_Type);
    def.position = ToMetres(t->GetPosition().XY());
    def.angle = t->GetEulerAngles().z * kDeg2Rad;
    if (m_Type != BodyType2D::Static) {
        def.linearVelocity = ToMetres(m_Velocity);
        def.angularVelocity = m_FreezeRotation ? 0.0f : m_AngularVelocity * kDeg2Rad;
    }
    def.gravityScale = m_GravityScale;
    def.linearDamping = m_LinearDamping;
    def.angularDamping = m_AngularDamping;
    def.fixedRotation = m_FreezeRotation;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Body = m_World->Native()->CreateBody(&def);
    // Marks the transform as already applied; without this the next SyncPose would push the same
    // pose again.
    m_SeenVersion = t->WorldVersion();
    RememberPose();
    SyncAttachedColliders();
    // After the colliders, because each fixture added can make Box2D recompute the mass.
    ApplyMassOverride();
}

// Ends the contact pairs of the attached colliders with exits, which the caller delivers. Move
// requests not yet carried out are dropped.
void Rigidbody2D::DestroyBody() {
    if (!m_Body) return;
    if (m_Type != BodyType2D::Static) {
        m_Velocity = ToUnits(m_Body->GetLinearVelocity());
        m_AngularVelocity = m_Body->GetAngularVelocity() * kRad2Deg;
    }
    // The fixtures go with the body; their colliders leave the simulation with it.
    for (b2Fixture* f = m_Body->GetFixtureList(); f; f = f->GetNext())
        if (Collider2D* c = ColliderOf(f)) {
            // Destroying the body frees its fixtures, so the pointers are cleared first; a later
            // DropFixture would otherwise use freed memory.
            c->m_Fixture = nullptr;
            if (m_World) m_World->EndPairsOf(c, true);
        }
    if (m_World) m_World->Native()->DestroyBody(m_Body);
    m_Body = nullptr;
    m_HasMoveTarget = m_HasRotationTarget = false;
    m_RestoreVelocity = m_RestoreAngular = false;
}

void Rigidbody2D::SyncAttachedColliders() {
    if (!m_GameObject) return;
    // The search also finds colliders under a nested rigidbody. Those belong to that one and are
    // skipped.
    for (Collider2D* c : m_GameObject->GetComponentsInChildren<Collider2D>(false))
        if (c->GetAttachedRigidbody() == this) c->SyncToWorld();
}

// Keeps Box2D's own numbers, unconverted, so that WritePose can compare them exactly.
void Rigidbody2D::RememberPose() {
    b2Vec2 p = m_Body->GetPosition();
    m_PoseX = p.x;
    m_PoseY = p.y;
    m_PoseAngle = m_Body->GetAngle();
}

// A transform whose version is unchanged was not touched since the last exchange. Otherwise the
// body jumps to the transform's pose and keeps its velocity.
void Rigidbody2D::SyncPose() {
    Transform* t = GetTransform();
    if (t->WorldVersion() == m_SeenVersion) return;
    m_Body->SetTransform(ToMetres(t->GetPosition().XY()), t->GetEulerAngles().z * kDeg2Rad);
    m_SeenVersion = t->WorldVersion();
    RememberPose();
    // Static bodies do not sleep or wake themselves; it is their sleeping neighbours that must
    // recheck contacts.
    if (m_Type == BodyType2D::Static) m_World->WakeAround(m_Body);
    else m_Body->SetAwake(true);
}

// Runs between Sync and the Box2D step, with dt above 0 ensured by FixedStep. Each target is used
// once. Moving by velocity rather than by placement lets the body push and hit things on its way.
void Rigidbody2D::BeginMoves(float dt) {
    if (m_HasMoveTarget) {
        m_HasMoveTarget = false;
        b2Vec2 target = ToMetres(m_MoveTarget);
        b2Vec2 d = target - m_Body->GetPosition();
        // Too far for one step: the body is placed on the target and the remaining distance is
        // zero, so the velocity below just holds it there against gravity.
        if (d.Length() > kMaxStepTravel) {
            m_Body->SetTransform(target, m_Body->GetAngle());
            d.SetZero();
        }
        {
            // The velocity that lands on the target after Box2D's integration: gravity is added
            // and damping applied before the position moves.
            b2Vec2 v = (1.0f / dt) * d;
            // Box2D applies gravity and damping to dynamic bodies only. For 0.1 m upwards in 0.02
            // s, v is 5 m/s; damping 0.5 raises it to 5.05, and gravity of -9.81 at scale 1 adds
            // 0.1962. The step then computes (5.2462 - 0.1962) / 1.01 = 5 m/s, which covers
            // exactly 0.1 m.
            if (m_Type == BodyType2D::Dynamic) {
                v *= 1.0f + dt * m_LinearDamping;
                v -= (dt * m_GravityScale) * m_World->Native()->GetGravity();
            }
            // The body's own velocity must be saved before the move's velocity replaces it, and
            // not again while a restore is pending.
            if (!m_RestoreVelocity) {
                b2Vec2 saved = m_Body->GetLinearVelocity();
                m_SavedVelocity = {saved.x, saved.y};
                m_RestoreVelocity = true;
            }
            m_Body->SetLinearVelocity(v);
            m_Body->SetAwake(true);
        }
    }
    if (m_HasRotationTarget) {
        m_HasRotationTarget = false;
        float current = m_Body->GetAngle();
        // Box2D's angle is not wrapped and may run past a full turn, so the move is a difference
        // added to the current angle rather than the target itself.
        float delta = Mathf::DeltaAngle(current * kRad2Deg, m_RotationTarget) * kDeg2Rad;
        if (std::abs(delta) > kMaxStepTurn) {
            m_Body->SetTransform(m_Body->GetPosition(), current + delta);
            delta = 0;
        }
        {
            float w = delta / dt;
            // Makes up for damping, as with the position: 18 degrees in 0.02 s is 900 degrees per
            // second, or 918 with damping 1.
            if (m_Type == BodyType2D::Dynamic) w *= 1.0f + dt * m_AngularDamping;
            if (!m_RestoreAngular) {
                m_SavedAngular = m_Body->GetAngularVelocity();
                m_RestoreAngular = true;
            }
            m_Body->SetAngularVelocity(w);
            m_Body->SetAwake(true);
        }
    }
}

// A move leaves no momentum behind. What the step did to the replaced velocity, such as gravity or
// a bounce, is discarded with it.
void Rigidbody2D::EndMoves() {
    if (m_RestoreVelocity) {
        m_Body->SetLinearVelocity(b2Vec2(m_SavedVelocity.x, m_SavedVelocity.y));
        m_RestoreVelocity = false;
    }
    if (m_RestoreAngular) {
        m_Body->SetAngularVelocity(m_SavedAngular);
        m_RestoreAngular = false;
    }
}

// The exact comparison is intended: a body that did not move leaves its transform alone, so
// converting back and forth cannot make it creep.
void Rigidbody2D::WritePose() {
    b2Vec2 p = m_Body->GetPosition();
    float angle = m_Body->GetAngle();
    if (p.x == m_PoseX && p.y == m_PoseY && angle == m_PoseAngle) return;
    Transform* t = GetTransform();
    // Position and angle are written separately, each only if it changed. The transform's z has no
    // counterpart in Box2D and is kept.
    if (p.x != m_PoseX || p.y != m_PoseY) t->SetPosition({p.x * kUnitsPerMetre, p.y * kUnitsPerMetre, t->GetPosition().z});
    if (angle != m_PoseAngle) {
        Vector3 e = t->GetEulerAngles();
        e.z = angle * kRad2Deg;
        t->SetEulerAngles(e);
    }
    // Taken after both writes; otherwise SyncPose would read the simulation's own result as a move
    // made by code.
    m_SeenVersion = t->WorldVersion();
    RememberPose();
}

// Called after whatever may have recomputed the mass, and for each body in every Sync. It returns
// early when the mass already matches. An override of 0 means the colliders decide.
void Rigidbody2D::ApplyMassOverride() {
    if (!m_Body || m_Type != BodyType2D::Dynamic || m_MassOverride <= 0) return;
    if (std::abs(m_Body->GetMass() - m_MassOverride) <= 1e-6f * m_MassOverride) return;
    b2MassData md;
    m_Body->GetMassData(&md);
    // Same distribution, new total: the inertia scales with the mass.
    float ratio = md.mass > 0 ? m_MassOverride / md.mass : 1.0f;
    // Colliders weighing 2 kg with inertia 0.5 and an override of 6 kg give a ratio of 3 and an
    // inertia of 1.5.
    md.I *= ratio;
    md.mass = m_MassOverride;
    m_Body->SetMassData(&md);
}

void Rigidbody2D::SetBodyType(BodyType2D type) {
    if (type == m_Type) return;
    m_Type = type;
    if (!m_Body) return;
    m_Body->SetType(ToB2(type));
    // Box2D drops the body's contacts on a type change and, left alone, finds them again only
    // one step later, which would read as an exit and an enter. Touching the transform makes the
    // next step find them at once.
    m_Body->SetTransform(m_Body->GetPosition(), m_Body->GetAngle());
    if (type == BodyType2D::Static) m_World->WakeAround(m_Body);
    // Changing the type makes Box2D recompute the mass from the fixtures.
    ApplyMassOverride();
}

Vector2 Rigidbody2D::GetVelocity() const { return m_Body ? ToUnits(m_Body->GetLinearVelocity()) : m_Velocity; }

void Rigidbody2D::SetVelocity(Vector2 v) {
    // Kept for the next CreateBody, so a velocity set outside the simulation takes effect on
    // entering it.
    m_Velocity = v;
    if (!m_Body) return;
    m_Body->SetLinearVelocity(ToMetres(v));
    // A velocity set by code during a move is the one to keep after it.
    if (m_RestoreVelocity) m_SavedVelocity = {v.x * kMetresPerUnit, v.y * kMetresPerUnit};
}

float Rigidbody2D::GetAngularVelocity() const {
    return m_Body ? m_Body->GetAngularVelocity() * kRad2Deg : m_AngularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    // Box2D would still turn a body with fixed rotation by a velocity set on it.
    if (m_FreezeRotation) degreesPerSecond = 0;
    m_AngularVelocity = degreesPerSecond;
    if (m_Body) m_Body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

void Rigidbody2D::SetGravityScale(float scale) {
    m_GravityScale = scale;
    if (m_Body) {
        m_Body->SetGravityScale(scale);
        // A sleeping body is not integrated and would not react to the new gravity until something
        // else woke it.
        m_Body->SetAwake(true);
    }
}

void Rigidbody2D::SetLinearDamping(float damping) {
    // The negated test also refuses NaN.
    if (!(damping >= 0)) {
        Log::Warning(Str("Rigidbody2D on \"", m_GameObject ? m_GameObject->GetName() : "", "\": damping must be >= 0, got ",
                         damping));
        return;
    }
    m_LinearDamping = damping;
    if (m_Body) m_Body->SetLinearDamping(damping);
}

void Rigidbody2D::SetAngularDamping(float damping) {
    if (!(damping >= 0)) {
        Log::Warning(Str("Rigidbody2D on \"", m_GameObject ? m_GameObject->GetName() : "", "\": damping must be >= 0, got ",
                         damping));
        return;
    }
    m_AngularDamping = damping;
    if (m_Body) m_Body->SetAngularDamping(damping);
}

// Switching off ends the contacts at once, with exits delivered unless a step or delivery is under
// way. Switching on creates the body now if the other conditions for having one are met.
void Rigidbody2D::SetSimulated(bool simulated) {
    if (simulated == m_Simulated) return;
    m_Simulated = simulated;
    if (!simulated && m_Body) {
        DestroyBody();
        m_World->DeliverPending();
    } else if (simulated && WantsBody() && !m_Body) {
        CreateBody();
    }
}

// Without a body the colliders' mass is not known, so a dynamic body reports its override, which
// is 0 if none was set.
float Rigidbody2D::GetMass() const {
    if (m_Body) return m_Body->GetMass();
    return m_Type == BodyType2D::Dynamic ? m_MassOverride : 0.0f;
}

void Rigidbody2D::SetMass(float kilograms) {
    if (!(kilograms >= 0)) {
        Log::Warning(Str("Rigidbody2D on \"", m_GameObject ? m_GameObject->GetName() : "",
                         "\": mass must be > 0 (or 0 for the colliders' mass), got ", kilograms));
        return;
    }
    m_MassOverride = kilograms;
    if (!m_Body) return;
    // 0 removes the override, and Box2D computes the mass from the fixtures' densities again.
    if (kilograms == 0) m_Body->ResetMassData();
    else ApplyMassOverride();
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    m_FreezeRotation = freeze;
    if (freeze) m_AngularVelocity = 0;
    if (m_Body) m_Body->SetFixedRotation(freeze);  // also stops the turning
}

// For a moving body this is a request that BeginMoves carries out in the next step; a second call
// before then replaces the first. Otherwise the transform is written directly, and a static body
// follows at the next sync.
void Rigidbody2D::MovePosition(Vector2 worldPosition) {
    // A static body does not move in a step: it simply goes there.
    if (!m_Body || m_Type == BodyType2D::Static) {
        Transform* t = GetTransform();
        t->SetPosition({worldPosition.x, worldPosition.y, t->GetPosition().z});
        return;
    }
    m_HasMoveTarget = true;
    m_MoveTarget = worldPosition;
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!m_Body || m_Type == BodyType2D::Static) {
        Transform* t = GetTransform();
        Vector3 e = t->GetEulerAngles();
        e.z = degrees;
        t->SetEulerAngles(e);
        return;
    }
    // Held for BeginMoves like the position target, and independent of it, so both can be carried
    // out in the same step.
    m_HasRotationTarget = true;
    m_RotationTarget = degrees;
}

void Rigidbody2D::AddForce(Vector2 force) {
    if (!m_Body) {
        Log::Warning(Str("Rigidbody2D on \"", m_GameObject ? m_GameObject->GetName() : "",
                         "\": AddForce ignored, the body is not in the simulation"));
        return;
    }
    // Acts over the next step and moves dynamic bodies only. A force of 200 is 2 N, which speeds a
    // 1 kg body up by 200 units per second squared.
    m_Body->ApplyForceToCenter(ToMetres(force), true);
}

void Rigidbody2D::AddImpulse(Vector2 impulse) {
    if (!m_Body) {
        Log::Warning(Str("Rigidbody2D on \"", m_GameObject ? m_GameObject->GetName() : "",
                         "\": AddImpulse ignored, the body is not in the simulation"));
        return;
    }
    // Changes the velocity immediately: an impulse of 300 on a 2 kg body adds 1.5 m/s, or 150
    // units per second.
    m_Body->ApplyLinearImpulseToCenter(ToMetres(impulse), true);
}

// Reads Box2D's pose while there is a body, so a transform just moved by code shows up here after
// the next sync.
Vector2 Rigidbody2D::GetPosition() const {
    if (m_Body) return ToUnits(m_Body->GetPosition());
    return GetTransform()->GetPosition().XY();
}

float Rigidbody2D::GetRotation() const {
    // Brings Box2D's unwrapped angle back into a normal range after conversion to degrees.
    if (m_Body) return Mathf::NormalizeAngle(m_Body->GetAngle() * kRad2Deg);
    return GetTransform()->GetEulerAngles().z;
}

bool Rigidbody2D::IsAwake() const { return m_Body && m_Body->IsAwake(); }

void Rigidbody2D::WakeUp() {
    if (m_Body) m_Body->SetAwake(true);
}

}  // namespace engine
