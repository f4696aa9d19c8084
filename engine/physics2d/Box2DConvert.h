#pragma once
// Conversions between the engine's layout units and Box2D's metres; private to the physics module.
#include <box2d/box2d.h>

#include "engine/core/Math.h"
#include "engine/physics2d/PhysicsWorld2D.h"

namespace engine::physics2d_detail {

inline b2Vec2 ToMetres(Vector2 units) { return {units.x * kMetresPerUnit, units.y * kMetresPerUnit}; }
inline Vector2 ToUnits(b2Vec2 metres) { return {metres.x * kUnitsPerMetre, metres.y * kUnitsPerMetre}; }

// A fixture's user data is its collider, a body's its rigidbody. Both raw pointers are safe: a
// fixture or body never outlives the component that made it (it goes in OnDisable at the latest).
inline Collider2D* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

// Null for a collider's own static body.
inline Rigidbody2D* RigidbodyOf(b2Body* body) {
    return reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
}

}  // namespace engine::physics2d_detail
