/*
 * Adds the weight Level33 gives an object's name to m_RightWeight when the object enters the
 * trigger, and takes it off when it leaves.
 */
#include "game/levels/RightCollider.h"

#include "engine/physics2d/Collider2D.h"
#include "engine/templates/Reflection.h"

namespace quelt {

void RightCollider::Reflect(engine::Reflector& r) { r.Required("m_Level33", m_Level33); }

void RightCollider::OnTriggerEnter2D(engine::Collider2D* other) {
    m_Level33->m_RightWeight += Level33::WeightOf(other->GetGameObject()->GetName());
}

// The name must be the same as on entry, or the total drifts.
void RightCollider::OnTriggerExit2D(engine::Collider2D* other) {
    m_Level33->m_RightWeight -= Level33::WeightOf(other->GetGameObject()->GetName());
}

}  // namespace quelt
