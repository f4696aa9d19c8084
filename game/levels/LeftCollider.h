#pragma once
// The left basket's sensing area: keeps Level33::m_LeftWeight equal to the weight of the fruits
// overlapping it.
#include "engine/physics2d/ContactListener2D.h"
#include "engine/scene/Component.h"
#include "game/levels/Level33.h"

namespace quelt {

class LeftCollider : public engine::Behaviour, public engine::TriggerListener2D {
public:
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerExit2D(engine::Collider2D* other) override;
    void Reflect(engine::Reflector& r);

    // The level it reports to (declared required in Reflect; trigger events come only to live,
    // active listeners, with the other collider set).
    engine::Ref<Level33> m_Level33;
};

}  // namespace quelt
