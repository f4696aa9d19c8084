#include "game/core/GameComponents.h"

#include "engine/templates/ComponentRegistry.h"
#include "game/ads/AdManager.h"
#include "game/ui/CapturedScreen.h"
#include "game/ui/Window_Hint.h"
#include "game/ui/Window_Result.h"

namespace quelt {

void RegisterGameComponents() {
    auto& reg = engine::ComponentRegistry::Instance();
    (void)reg;

    // Advertising, the failure window and the hint window.
    reg.Register<AdManager>("AdManager");
    reg.Register<CapturedScreen>("CapturedScreen");
    reg.Register<Window_Result>("Window_Result");
    reg.Register<Window_Hint>("Window_Hint");
}

}  // namespace quelt
