#include "game/core/GameComponents.h"

#include "engine/templates/ComponentRegistry.h"
#include "game/ui/UIRoot.h"
#include "game/ui/Window_Achieve.h"
#include "game/ui/Window_CW.h"
#include "game/ui/Window_Game.h"
#include "game/ui/Window_Setting.h"
#include "game/ui/Window_Start.h"

namespace quelt {

void RegisterGameComponents() {
    auto& reg = engine::ComponentRegistry::Instance();
    // Screens and windows.
    reg.Register<UIRoot>("UIRoot");
    reg.Register<Window_Start>("Window_Start");
    reg.Register<Window_Game>("Window_Game");
    reg.Register<Window_Setting>("Window_Setting");
    reg.Register<Window_CW>("Window_CW");
    reg.Register<Window_Achieve>("Window_Achieve");
}

}  // namespace quelt
