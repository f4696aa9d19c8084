#pragma once
// What a behaviour implements to hear about contacts of the colliders on its object (or, for a
// rigidbody, of every collider attached to it). Mix it into a Behaviour:
//   class Basket : public Behaviour, public TriggerListener2D { void OnTriggerEnter2D(Collider2D*) override; };
// Callbacks arrive after a fixed step, never from inside Box2D, and only while the behaviour is
// active and enabled. `other` is alive for the whole call.

namespace engine {

class Collider2D;

class TriggerListener2D {
public:
    virtual ~TriggerListener2D() = default;
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
};

class CollisionListener2D {
public:
    virtual ~CollisionListener2D() = default;
    virtual void OnCollisionEnter2D(Collider2D* /*other*/) {}
    virtual void OnCollisionExit2D(Collider2D* /*other*/) {}
};

}  // namespace engine
