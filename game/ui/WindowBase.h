#pragma once
// Base of the seven windows: a view placed in one of the screen root's layers.
#include "game/ui/ViewBase.h"
#include "game/ui/WindowName.h"

namespace quelt {

class WindowBase : public ViewBase {
public:
    void Init(WindowName windowName);
    // Bound to close buttons: closes this window directly (it stays registered, never destroyed).
    virtual void Btn_CloseWindow();
    WindowName GetWindowName() const { return m_WindowName; }
    void Reflect(engine::Reflector& r);

    Depth m_Depth = Depth::Mid;

protected:
    WindowName m_WindowName = WindowName::Window_Start;
};

}  // namespace quelt
