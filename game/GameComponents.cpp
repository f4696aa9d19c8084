#include "game/GameComponents.h"

#include "engine/templates/ComponentRegistry.h"
#include "game/ads/AdManager.h"
#include "game/diagnostics/FPSCounter.h"
#include "game/diagnostics/LogToScreen.h"
#include "game/diagnostics/ScreenShot.h"
#include "game/effects/EraseMask.h"
#include "game/effects/EraserPaint.h"
#include "game/effects/PlayFrameBySprites.h"
#include "game/effects/SwitchSprit.h"
#include "game/effects/WorldPosStay.h"
#include "game/ui/CapturedScreen.h"
#include "game/ui/UIRoot.h"
#include "game/ui/Window_Achieve.h"
#include "game/ui/Window_CW.h"
#include "game/ui/Window_Game.h"
#include "game/ui/Window_Hint.h"
#include "game/ui/Window_Result.h"
#include "game/ui/Window_Setting.h"
#include "game/ui/Window_Start.h"

namespace quelt {

// Defined in the generated level registry (<build>/generated/LevelRegistry.cpp).
void RegisterLevelComponents(engine::ComponentRegistry& reg);

void RegisterGameComponents() {
    auto& reg = engine::ComponentRegistry::Instance();
    if (reg.Find("UIRoot")) return;
    reg.Register<UIRoot>("UIRoot");

    // Effects and diagnostics.
    reg.Register<EraseMask>("EraseMask");
    reg.Register<EraserPaint>("EraserPaint");
    reg.Register<PlayFrameBySprites>("PlayFrameBySprites");
    reg.Register<SwitchSprit>("SwitchSprit");
    reg.Register<WorldPosStay>("WorldPosStay");
    reg.Register<LogToScreen>("LogToScreen");
    reg.Register<FPSCounter>("FPSCounter");
    reg.Register<ScreenShot>("ScreenShot");

    // Screens and windows.
    reg.Register<Window_Start>("Window_Start");
    reg.Register<Window_Game>("Window_Game");
    reg.Register<Window_Setting>("Window_Setting");
    reg.Register<Window_CW>("Window_CW");
    reg.Register<Window_Achieve>("Window_Achieve");

    // Advertising, the failure window and the hint window.
    reg.Register<AdManager>("AdManager");
    reg.Register<CapturedScreen>("CapturedScreen");
    reg.Register<Window_Result>("Window_Result");
    reg.Register<Window_Hint>("Window_Hint");

    // Every level (and the level helpers a template names): generated from game/levels/ by
    // cmake/LevelRegistry.cmake, so a new level needs no line here.
    RegisterLevelComponents(reg);
}

}  // namespace quelt
