#pragma once
// Dear ImGui for debug overlays, drawn through our own DrawList (so it works on every backend,
// headless included) and fed by our input layer.
//
// Per frame:  gui.NewFrame(dt, width, height)  ->  ImGui:: calls  ->  gui.Render(drawList)
#include <memory>
#include <string>

#include "engine/core/Math.h"

struct ImGuiContext;

namespace engine {

class DrawList;
class Texture2D;

class DebugGui {
public:
    // `fontPath` empty: the system CJK font when present (so logs in any script read), else ImGui's own.
    explicit DebugGui(const std::string& fontPath = {}, float fontPixels = 18.f);
    ~DebugGui();
    DebugGui(const DebugGui&) = delete;
    DebugGui& operator=(const DebugGui&) = delete;

    // The one live instance, if any (the overlays draw into it).
    static DebugGui* Current();

    // Pointer in target pixels, y down.
    void SetPointer(Vector2 position, bool leftDown, bool rightDown = false);
    void AddWheel(float dy);
    void AddText(const std::string& utf8);

    void NewFrame(float deltaTime, int width, int height);
    // Ends the frame and appends its triangles; call once per NewFrame.
    void Render(DrawList& out);

    // True when the last frame's pointer was over a debug window (the game should not take it).
    bool WantsPointer() const;
    bool InFrame() const { return m_InFrame; }
    ImGuiContext* Context() const { return m_Context; }

private:
    ImGuiContext* m_Context = nullptr;
    std::unique_ptr<Texture2D> m_FontAtlas;
    bool m_InFrame = false;
    DebugGui* m_Previous = nullptr;
};

}  // namespace engine
