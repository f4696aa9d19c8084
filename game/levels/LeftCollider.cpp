/*
 * Adds a weight looked up by object name on entry and subtracts it on exit, so an object's name
 * must not change while it overlaps.
 */
#include "game/levels/LeftCollider.h"

#include "engine/physics2d/Collider2D.h"
#include "engine/templates/Reflection.h"

namespace quelt {

void LeftCollider::Reflect(engine::Reflector& r) { r.Required("m_Level33", m_Level33); }

void LeftCollider::OnTriggerEnter2D(engine::Collider2D* other) {
    m_Level33->m_LeftWeight += Level33::WeightOf(other->GetGameObject()->GetName());
}

void LeftCollider::OnTriggerExit2D(engine::Collider2D* other) {
    m_Level33->m_LeftWeight -= Level33::WeightOf(other->GetGameObject()->GetName());
}

}  // namespace quelt
