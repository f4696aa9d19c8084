/*
 * Stores the world x and y once in Start and writes them back in each LateUpdate, with z set to 0.
 */
#include "game/effects/WorldPosStay.h"

#include "engine/scene/GameObject.h"

using namespace engine;

namespace quelt {

void WorldPosStay::Start() {
    m_Trans = GetRectTransform();
    m_RegionPos = m_Trans->GetPosition().XY();
}

void WorldPosStay::LateUpdate() {
    if (RectTransform* t = m_Trans.Get()) t->SetPosition({m_RegionPos.x, m_RegionPos.y, 0});
}

}  // namespace quelt
