#pragma once
// Pins its object to the world position it had when it started, whatever its parents do.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine { class Reflector; }

namespace quelt {

class WorldPosStay : public engine::Behaviour {
public:
    void Start() override;
    // After Update and after tweens, so that a parent moved by either is answered in the same frame.
    void LateUpdate() override;

    engine::Vector2 RegionPos() const { return m_RegionPos; }

    void Reflect(engine::Reflector&) {}

private:
    engine::Ref<engine::RectTransform> m_Trans;
    engine::Vector2 m_RegionPos;
};

}  // namespace quelt
