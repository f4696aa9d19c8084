/*
 * Ties the level classes to the strings templates name them by; these are plain text, so renaming
 * a class does not change its key.
 */
#include "game/core/GameComponents.h"

#include "engine/templates/ComponentRegistry.h"
#include "game/levels/Level0.h"
#include "game/levels/Level1.h"
#include "game/levels/Level2.h"
#include "game/levels/Level3.h"

namespace quelt {

void RegisterGameComponents() {
    auto& reg = engine::ComponentRegistry::Instance();
    (void)reg;
    // Levels 0 to 3.
    reg.Register<Level0>("Level0");
    reg.Register<Level1>("Level1");
    reg.Register<Level2>("Level2");
    reg.Register<Level3>("Level3");
}

}  // namespace quelt
