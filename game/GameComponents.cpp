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
#include "game/levels/Level0.h"
#include "game/levels/Level1.h"
#include "game/levels/Level2.h"
#include "game/levels/Level3.h"
#include "game/levels/LeftCollider.h"
#include "game/levels/Level33.h"
#include "game/levels/Level4.h"
#include "game/levels/Level49.h"
#include "game/levels/Level5.h"
#include "game/levels/Level50.h"
#include "game/levels/Level51.h"
#include "game/levels/Level52.h"
#include "game/levels/Level53.h"
#include "game/levels/Level54.h"
#include "game/levels/Level6.h"
#include "game/levels/RightCollider.h"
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
    // Levels 0 to 3.
    reg.Register<Level0>("Level0");
    reg.Register<Level1>("Level1");
    reg.Register<Level2>("Level2");
    reg.Register<Level3>("Level3");

    // Levels 49 to 54.
    reg.Register<Level49>("Level49");
    reg.Register<Level50>("Level50");
    reg.Register<Level51>("Level51");
    reg.Register<Level52>("Level52");
    reg.Register<Level53>("Level53");
    reg.Register<Level54>("Level54");
    // Levels 4 to 6 and 33.
    reg.Register<Level4>("Level4");
    reg.Register<Level5>("Level5");
    reg.Register<Level6>("Level6");
    reg.Register<Level33>("Level33");
    reg.Register<LeftCollider>("LeftCollider");
    reg.Register<RightCollider>("RightCollider");
}

}  // namespace quelt
