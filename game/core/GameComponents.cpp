#include "game/core/GameComponents.h"

#include "engine/templates/ComponentRegistry.h"

namespace quelt {

void RegisterGameComponents() {
    auto& reg = engine::ComponentRegistry::Instance();
    (void)reg;
}

}  // namespace quelt
