/*
 * Adds to a view the name it was opened under and a reflected close button. The name is stored
 * before the view's Init, so code run there can already read it.
 */
#include "game/ui/WindowBase.h"

#include "engine/templates/Reflection.h"
#include "game/sound/SoundManager.h"

namespace quelt {

void WindowBase::Reflect(engine::Reflector& r) {
    ViewBase::Reflect(r);
    r.Enum("m_Depth", m_Depth, {"Down", "Mid", "Top"});
    r.Method("Btn_CloseWindow", &WindowBase::Btn_CloseWindow);
}

void WindowBase::Init(WindowName windowName) {
    m_WindowName = windowName;
    ViewBase::Init();
}

void WindowBase::Btn_CloseWindow() {
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_click, 1);
    Close();
}

}  // namespace quelt
