/*
 * Keeps a collider's Box2D fixture in step with the component and its transform. SyncToWorld is
 * the centre: it picks the body to sit on (the rigidbody's, or a static body of the collider's
 * own), has ComputeShape express the shape in that body's frame, and rebuilds the fixture when
 * body or shape differs from what was built. Setters store their value first and touch Box2D when
 * a fixture exists, so a collider outside the simulation picks the value up on its next build.
 * Leaving goes through Leave, which queues contact exits in the world; OnDisable then asks for
 * delivery.
 */
#include "engine/physics2d/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics2d/Box2DConvert.h"
#include "engine/physics2d/PhysicsWorld2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/GameObject.h"

namespace engine {

using namespace physics2d_detail;

namespace {
// Smallest radius or half side handed to Box2D (half a layout unit): a shape scaled to nothing,
// as at the start of a pop-in tween, stays a valid shape.
constexpr float kMinExtent = 0.005f;
// Below this a recomputed shape counts as unchanged (a hundredth of a layout unit).
constexpr float kShapeTolerance = 1e-4f;

std::string NameOf(const Component* c) { return c->GetGameObject() ? c->GetGameObject()->GetName() : ""; }

// Counterclockwise for positive angles: (1, 0) turned by 90 degrees gives (0, 1).
Vector2 Rotate(Vector2 v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}
}  // namespace

// The comparison is with the shape last built, not with last step's, so a slow drift adds up until
// it passes the tolerance and forces a rebuild.
bool Collider2D::BuiltShape::SameAs(const BuiltShape& o) const {
    auto near = [](float a, float b) { return std::abs(a - b) <= kShapeTolerance; };
    return circle == o.circle && near(cx, o.cx) && near(cy, o.cy) && near(angle, o.angle) && near(radius, o.radius) &&
           near(hx, o.hx) && near(hy, o.hy);
}

Collider2D::~Collider2D() {
    // Normally gone in OnDisable already; no callbacks from a destructor.
    Leave(false);
}

// Registers on first use, so that PhysicsWorld2D::Sync visits this collider, and caches the
// pointer. The world's destructor clears the cache. Teardown code reads m_World directly, so that
// it never creates a world.
PhysicsWorld2D* Collider2D::World() {
    if (!m_World) {
        m_World = &PhysicsWorld2D::Get();
        m_World->Register(this);
    }
    return m_World;
}

void Collider2D::Awake() { World(); }

void Collider2D::OnEnable() { SyncToWorld(); }

// Leave first, deliver second: listeners are called when the fixture is already gone. Inside a
// step or another delivery the exits wait for the outer drain.
void Collider2D::OnDisable() {
    Leave(true);
    if (m_World) m_World->DeliverPending();
}

// Looked up afresh on each call, so a reparented object changes body at its next sync.
Rigidbody2D* Collider2D::GetAttachedRigidbody() const {
    return m_GameObject ? m_GameObject->GetComponentInParent<Rigidbody2D>() : nullptr;
}

bool Collider2D::IsTouching(const Collider2D* other) const { return m_World && m_World->IsTouching(this, other); }

// Tests the fixture as last synced; a transform moved since then counts after the next sync. False
// outside the simulation.
bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
    return m_Fixture && m_Fixture->TestPoint(ToMetres(worldPoint));
}

void Collider2D::SetTrigger(bool trigger) {
    if (trigger == m_IsTrigger) return;
    m_IsTrigger = trigger;
    if (!m_Fixture) return;
    // In place: Box2D keeps the contacts and rechecks them as sensor or solid in the next step,
    // and the world keeps the pairs it reported, so the switch alone reports nothing.
    m_Fixture->SetSensor(trigger);
    m_World->WakeAround(m_Fixture->GetBody());
}

void Collider2D::SetOffset(Vector2 offset) {
    m_Offset = offset;
    ShapeChanged();
}

void Collider2D::SetDensity(float density) {
    // Written as a negated test so that NaN is rejected as well.
    if (!(density >= 0)) {
        Log::Warning(Str("Collider2D on \"", NameOf(this), "\": density must be >= 0, got ", density));
        return;
    }
    m_Density = density;
    if (!m_Fixture) return;
    m_Fixture->SetDensity(density);
    // Box2D does not update a body's mass when a fixture's density changes. The reset computes it
    // from the fixtures and so wipes a mass set on the rigidbody, which is why the override is
    // applied again afterwards.
    m_Fixture->GetBody()->ResetMassData();
    if (Rigidbody2D* rb = RigidbodyOf(m_Fixture->GetBody())) rb->ApplyMassOverride();
}

void Collider2D::SetFriction(float friction) {
    if (!(friction >= 0)) {
        Log::Warning(Str("Collider2D on \"", NameOf(this), "\": friction must be >= 0, got ", friction));
        return;
    }
    m_Friction = friction;
    if (!m_Fixture) return;
    m_Fixture->SetFriction(friction);
    // Box2D mixes the friction into each contact when the contact begins.
    for (b2ContactEdge* e = m_Fixture->GetBody()->GetContactList(); e; e = e->next)
        if (e->contact->GetFixtureA() == m_Fixture || e->contact->GetFixtureB() == m_Fixture) e->contact->ResetFriction();
}

void Collider2D::SetBounciness(float bounciness) {
    if (!(bounciness >= 0 && bounciness <= 1)) {
        Log::Warning(Str("Collider2D on \"", NameOf(this), "\": bounciness must be in 0..1, got ", bounciness));
        return;
    }
    m_Bounciness = bounciness;
    if (!m_Fixture) return;
    m_Fixture->SetRestitution(bounciness);
    // As with friction, existing contacts hold the mixed value from when they began and need the
    // reset.
    for (b2ContactEdge* e = m_Fixture->GetBody()->GetContactList(); e; e = e->next)
        if (e->contact->GetFixtureA() == m_Fixture || e->contact->GetFixtureB() == m_Fixture)
            e->contact->ResetRestitution();
}

// Outside the simulation there is nothing to do: the next SyncToWorld computes the shape from the
// current parameters anyway.
void Collider2D::ShapeChanged() {
    if (m_Fixture) SyncToWorld();
}

// Runs from OnEnable, from shape changes, from a rigidbody creating its body and before each step.
// Repeating it with nothing changed leaves Box2D alone.
void Collider2D::SyncToWorld() {
    PhysicsWorld2D* world = World();
    if (!m_GameObject || !IsActiveAndEnabled() || IsDestroying()) {
        Leave(true);
        return;
    }
    Rigidbody2D* rb = GetAttachedRigidbody();
    const Transform* frame = GetTransform();
    b2Body* target = nullptr;
    if (rb) {
        target = rb->m_Body;
        frame = rb->GetTransform();
    } else {
        Transform* t = GetTransform();
        // The static body follows the transform by version: it is moved when the version differs
        // from the one last applied, so a collider at rest costs one comparison.
        if (!m_OwnBody) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = ToMetres(t->GetPosition().XY());
            def.angle = t->GetEulerAngles().z * kDeg2Rad;
            m_OwnBody = world->Native()->CreateBody(&def);
            m_OwnBodyVersion = t->WorldVersion();
        } else if (t->WorldVersion() != m_OwnBodyVersion) {
            m_OwnBody->SetTransform(ToMetres(t->GetPosition().XY()), t->GetEulerAngles().z * kDeg2Rad);
            m_OwnBodyVersion = t->WorldVersion();
            // A static body moved in place wakes no one by itself, so sleeping bodies around it
            // are woken to recheck their contacts.
            world->WakeAround(m_OwnBody);
        }
        target = m_OwnBody;
    }
    if (!target) {  // its rigidbody is out of the simulation
        Leave(true);
        return;
    }
    BuiltShape shape = ComputeShape(frame);
    // DropFixture, unlike Leave, keeps the reported pairs. If the new shape still overlaps at the
    // next step, listeners hear neither an exit nor an enter.
    if (m_Fixture && (m_Fixture->GetBody() != target || !shape.SameAs(m_Built))) DropFixture();
    if (!m_Fixture) Build(target, shape);
    // Must come last. The old fixture may have been on the own body, and destroying that body
    // earlier would free the fixture while m_Fixture still pointed at it.
    if (m_OwnBody && target != m_OwnBody) {
        world->Native()->DestroyBody(m_OwnBody);
        m_OwnBody = nullptr;
    }
}

// The body is read before the fixture is freed. Removing a fixture makes Box2D recompute the
// body's mass, so the override goes back on.
void Collider2D::DropFixture() {
    if (!m_Fixture) return;
    b2Body* body = m_Fixture->GetBody();
    body->DestroyFixture(m_Fixture);
    m_Fixture = nullptr;
    if (Rigidbody2D* rb = RigidbodyOf(body)) rb->ApplyMassOverride();
}

// Can be called repeatedly: with no fixture, body or pairs left it changes nothing. Exits are
// queued here, not delivered, and `report` false drops the pairs silently.
void Collider2D::Leave(bool report) {
    if (!m_World) return;
    DropFixture();
    if (m_OwnBody) {
        m_World->Native()->DestroyBody(m_OwnBody);
        m_OwnBody = nullptr;
    }
    m_World->EndPairsOf(this, report);
}

// The body has no scale, so scale goes into the shape itself, while position and angle are taken
// relative to the body's transform.
Collider2D::BuiltShape Collider2D::ComputeShape(const Transform* bodyFrame) const {
    const Transform* t = GetTransform();
    Vector3 lossy = t->GetLossyScale();
    LocalShape local = DescribeShape({lossy.x, lossy.y});

    // Where this collider's frame sits in the body's (unscaled) frame.
    Vector2 relPos;
    float relAngle = 0;
    if (bodyFrame != t) {
        float bodyDeg = bodyFrame->GetEulerAngles().z;
        // Undoes the body's rotation. With the body at the origin turned 90 degrees and the
        // collider at world (0, 100), the result is (100, 0), which becomes cx = 1 m.
        relPos = Rotate(t->GetPosition().XY() - bodyFrame->GetPosition().XY(), -bodyDeg * kDeg2Rad);
        relAngle = Mathf::DeltaAngle(bodyDeg, t->GetEulerAngles().z) * kDeg2Rad;
    }
    Vector2 center = relPos + Rotate(local.center, relAngle);

    BuiltShape out;
    out.circle = local.circle;
    out.cx = center.x * kMetresPerUnit;
    out.cy = center.y * kMetresPerUnit;
    // A circle leaves angle at 0, so turning its object about the circle's centre does not count
    // as a new shape.
    if (local.circle) {
        out.radius = std::max(local.radius * kMetresPerUnit, kMinExtent);
    } else {
        out.angle = relAngle;
        out.hx = std::max(local.halfSize.x * kMetresPerUnit, kMinExtent);
        out.hy = std::max(local.halfSize.y * kMetresPerUnit, kMinExtent);
    }
    return out;
}

// Expects no current fixture. Both shapes are declared out here because def holds a pointer to one
// until CreateFixture, which makes its own copy.
void Collider2D::Build(b2Body* body, const BuiltShape& shape) {
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef def;
    if (shape.circle) {
        circle.m_p.Set(shape.cx, shape.cy);
        circle.m_radius = shape.radius;
        def.shape = &circle;
    } else {
        box.SetAsBox(shape.hx, shape.hy, b2Vec2(shape.cx, shape.cy), shape.angle);
        def.shape = &box;
    }
    def.density = m_Density;
    def.friction = m_Friction;
    def.restitution = m_Bounciness;
    def.isSensor = m_IsTrigger;
    // Lets the contact code get from a Box2D fixture back to its collider.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Fixture = body->CreateFixture(&def);
    m_Built = shape;
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    else m_World->WakeAround(body);
    if (Rigidbody2D* rb = RigidbodyOf(body)) rb->ApplyMassOverride();
}

// ---- shapes

float CircleCollider2D::GetRadius() const {
    // 0 means never set, since SetRadius refuses it. A 100 x 60 rect then gives a radius of 30.
    if (m_Radius > 0) return m_Radius;
    Vector2 size = GetRectTransform() ? GetRectTransform()->GetSize() : Vector2{};
    return 0.5f * std::min(std::abs(size.x), std::abs(size.y));
}

void CircleCollider2D::SetRadius(float radius) {
    if (!(radius > 0)) {
        Log::Warning(Str("CircleCollider2D on \"", NameOf(this), "\": radius must be positive, got ", radius));
        return;
    }
    m_Radius = radius;
    ShapeChanged();
}

Collider2D::LocalShape CircleCollider2D::DescribeShape(Vector2 scale) const {
    LocalShape s;
    s.circle = true;
    Vector2 rectCenter = GetRectTransform()->GetRect().Center();
    // The scale keeps its sign here, so a mirrored object mirrors its centre: (50, 0) plus offset
    // (10, 0) at scale (-2, 1) gives (-120, 0).
    s.center = Vector2::Scale(rectCenter + GetOffset(), scale);
    // A circle cannot become an ellipse, so the larger axis decides: radius 50 at scale (2, 1)
    // gives 100.
    s.radius = GetRadius() * std::max(std::abs(scale.x), std::abs(scale.y));
    return s;
}

Vector2 BoxCollider2D::GetSize() const {
    // Once set, the size stays fixed and no longer follows the rect.
    if (m_SizeSet) return m_Size;
    Vector2 size = GetRectTransform() ? GetRectTransform()->GetSize() : Vector2{};
    return {std::abs(size.x), std::abs(size.y)};
}

void BoxCollider2D::SetSize(Vector2 size) {
    if (!(size.x > 0 && size.y > 0)) {
        Log::Warning(Str("BoxCollider2D on \"", NameOf(this), "\": size must be positive, got (", size.x, ", ", size.y, ")"));
        return;
    }
    m_Size = size;
    m_SizeSet = true;
    ShapeChanged();
}

Collider2D::LocalShape BoxCollider2D::DescribeShape(Vector2 scale) const {
    LocalShape s;
    s.circle = false;
    Vector2 rectCenter = GetRectTransform()->GetRect().Center();
    s.center = Vector2::Scale(rectCenter + GetOffset(), scale);
    Vector2 size = GetSize();
    // Half sides must not be negative, hence the abs: 100 x 40 at scale (2, -1) gives (100, 20).
    s.halfSize = {0.5f * std::abs(size.x * scale.x), 0.5f * std::abs(size.y * scale.y)};
    return s;
}

}  // namespace engine
