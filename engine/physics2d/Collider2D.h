#pragma once
// Shapes in the 2D physics world. A collider belongs to the nearest Rigidbody2D on its object or
// its parents; with none it is static, on a body of its own at its transform. Sizes are in the
// object's local layout units and scale with the transform's lossy scale; a shape is centred on
// the centre of the object's rect plus the offset, so it sits where the element is drawn whatever
// the pivot. A collider is in the simulation while it is active and enabled and its rigidbody (if
// any) is in the simulation.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace engine {

class Reflector;

class PhysicsWorld2D;
class Rigidbody2D;

class Collider2D : public Behaviour {
public:
    void Reflect(Reflector& r);
    ~Collider2D() override;

    // Switchable at any time; the switch itself produces no contact events (see PhysicsWorld2D.h).
    bool IsTrigger() const { return m_IsTrigger; }
    void SetTrigger(bool trigger);

    // Added to the shape's centre, in local layout units.
    Vector2 GetOffset() const { return m_Offset; }
    void SetOffset(Vector2 offset);

    float GetDensity() const { return m_Density; }  // kg per square metre
    void SetDensity(float density);                 // negative: warning, unchanged
    float GetFriction() const { return m_Friction; }
    void SetFriction(float friction);               // negative: warning, unchanged
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float bounciness);           // 0..1, outside: warning, unchanged

    // The rigidbody this collider belongs to; null when it is static.
    Rigidbody2D* GetAttachedRigidbody() const;
    bool IsInSimulation() const { return m_Fixture != nullptr; }
    // Entered and not yet exited with `other`, as reported to the listeners.
    bool IsTouching(const Collider2D* other) const;
    // Whether the world point (layout units) is inside the shape as simulated now.
    bool OverlapPoint(Vector2 worldPoint) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    // The shape in the collider's own frame, scaled, in layout units.
    struct LocalShape {
        bool circle = true;
        Vector2 center;
        float radius = 0;
        Vector2 halfSize;
    };
    virtual LocalShape DescribeShape(Vector2 lossyScale) const = 0;
    // Shape parameters changed: rebuild at the next sync (or now when in the simulation).
    void ShapeChanged();

private:
    friend class PhysicsWorld2D;
    friend class Rigidbody2D;
    // The shape as given to Box2D: in the body's frame, metres and radians.
    struct BuiltShape {
        bool circle = true;
        float cx = 0, cy = 0, angle = 0, radius = 0, hx = 0, hy = 0;
        bool SameAs(const BuiltShape& o) const;
    };
    void SyncToWorld();  // joins, follows or leaves the simulation as the component's state says
    void Leave(bool report);  // fixture and own body go; reported pairs end (with exits when `report`)
    void DropFixture();  // the fixture goes (or went with its body); pairs stay for the next step to judge
    BuiltShape ComputeShape(const Transform* bodyFrame) const;
    void Build(b2Body* body, const BuiltShape& shape);
    PhysicsWorld2D* World();

    PhysicsWorld2D* m_World = nullptr;
    b2Fixture* m_Fixture = nullptr;
    b2Body* m_OwnBody = nullptr;  // static body when there is no rigidbody
    unsigned long long m_OwnBodyVersion = 0;
    BuiltShape m_Built;
    bool m_IsTrigger = false;
    Vector2 m_Offset;
    float m_Density = 1;
    float m_Friction = 0.4f;
    float m_Bounciness = 0;
};

class CircleCollider2D : public Collider2D {
public:
    void Reflect(Reflector& r);
    // Until set, half the smaller side of the object's rect, following it as the layout changes.
    float GetRadius() const;
    void SetRadius(float radius);  // not positive: warning, unchanged

protected:
    LocalShape DescribeShape(Vector2 lossyScale) const override;

private:
    float m_Radius = 0;  // 0: from the rect
};

class BoxCollider2D : public Collider2D {
public:
    void Reflect(Reflector& r);
    // Until set, the size of the object's rect, following it as the layout changes.
    Vector2 GetSize() const;
    void SetSize(Vector2 size);  // a side not positive: warning, unchanged

protected:
    LocalShape DescribeShape(Vector2 lossyScale) const override;

private:
    Vector2 m_Size;  // (0, 0): from the rect
    bool m_SizeSet = false;
};

}  // namespace engine
