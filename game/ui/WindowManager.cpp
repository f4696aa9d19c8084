/*
 * Keeps a map from window name to live window, which opening, finding and closing all go through.
 * Opening reuses the mapped window or builds one from its template, parents it to a layer,
 * registers and initialises it, then opens it. An entry whose window has been destroyed counts as
 * missing and is replaced on the next open.
 */
#include "game/ui/WindowManager.h"

#include "engine/core/EventLog.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameManager.h"
#include "game/core/TemplateLoader.h"
#include "game/ui/UIRoot.h"

namespace quelt {

namespace {
engine::Ref<WindowManager> g_Instance;
}

WindowManager* WindowManager::Instance() { return HostedInstance(g_Instance); }

WindowBase* WindowManager::OpenWindowBase(WindowName windowName) {
    auto it = m_WindowDic.find(windowName);
    WindowBase* window = it != m_WindowDic.end() ? it->second.Get() : nullptr;
    if (!window) {
        engine::GameObject* go = TemplateLoader::Instantiate(WindowNameText(windowName), nullptr);
        window = go ? go->GetComponent<WindowBase>() : nullptr;
        if (!window) {
            engine::Log::Error(engine::Str("window template ", WindowNameText(windowName), " has no window component"));
            if (go) engine::Object::Destroy(go);
            return nullptr;
        }
        UIRoot* root = UIRoot::Instance();
        int layer = int(window->m_Depth);
        if (root && layer >= 0 && layer < int(root->m_WindowPanels.size()) && root->m_WindowPanels[size_t(layer)])
            go->GetTransform()->SetParent(root->m_WindowPanels[size_t(layer)].Get(), false);
        // Registered before Init, so a lookup of this name made during Init finds the window
        // instead of building a second one.
        m_WindowDic[windowName] = window;
        window->Init(windowName);
    }
    window->Open();
    engine::EventLog::Emit("window_opened", {{"name", WindowNameText(windowName)}});
    return window;
}

void WindowManager::CloseWindow(WindowName windowName) {
    auto it = m_WindowDic.find(windowName);
    if (it == m_WindowDic.end()) return;
    WindowBase* window = it->second.Get();
    if (!window) {
        m_WindowDic.erase(it);
        return;
    }
    window->Close();
    if (window->m_CloseDestroy) {
        engine::Object::Destroy(window->GetGameObject());
        // Erased by name, not through the iterator: Close runs the window's own code, which may
        // have changed the map by now.
        m_WindowDic.erase(windowName);
    }
}

}  // namespace quelt
