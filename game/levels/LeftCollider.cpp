#include "game/levels/LeftCollider.h"

#include "engine/physics2d/Collider2D.h"
#include "engine/templates/Reflection.h"

namespace quelt {

void LeftCollider::Reflect(engine::Reflector& r) { r.Field("m_Level33", m_Level33); }

void LeftCollider::OnTriggerEnter2D(engine::Collider2D* other) {
    if (Level33* level = m_Level33.Get(); level && other) level->m_LeftWeight += Level33::WeightOf(other->GetGameObject()->GetName());
}

void LeftCollider::OnTriggerExit2D(engine::Collider2D* other) {
    if (Level33* level = m_Level33.Get(); level && other) level->m_LeftWeight -= Level33::WeightOf(other->GetGameObject()->GetName());
}

}  // namespace quelt
