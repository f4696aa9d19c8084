#pragma once
// Loads each window from its template on first use, places it in its layer under the screen root,
// keeps it for reuse, and opens, finds and closes windows by name.
#include <map>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "game/ui/WindowBase.h"

namespace quelt {

class WindowManager : public engine::Behaviour {
public:
    static WindowManager* Instance();
    void Init() {}

    template <class T = WindowBase>
    T* OpenWindow(WindowName windowName) {
        return Checked<T>(OpenWindowBase(windowName), windowName);
    }
    template <class T = WindowBase>
    T* GetWindow(WindowName windowName) {
        auto it = m_WindowDic.find(windowName);
        return it == m_WindowDic.end() ? nullptr : Checked<T>(it->second.Get(), windowName);
    }
    // The window when it is made and on screen (active), else null: what tools and tests wait on.
    template <class T = WindowBase>
    T* GetShownWindow(WindowName windowName) {
        T* w = GetWindow<T>(windowName);
        return w && w->GetGameObject()->ActiveInHierarchy() ? w : nullptr;
    }
    void CloseWindow(WindowName windowName);
    WindowBase* OpenWindowBase(WindowName windowName);
    void Reflect(engine::Reflector&) {}

private:
    template <class T>
    T* Checked(WindowBase* w, WindowName name) {
        if (!w) return nullptr;
        T* t = dynamic_cast<T*>(w);
        // Asking for the wrong class is a programming error.
        if (!t) engine::Log::Error(engine::Str("window ", WindowNameText(name), " is not of the class asked for"));
        return t;
    }
    std::map<WindowName, engine::Ref<WindowBase>> m_WindowDic;
};

}  // namespace quelt
