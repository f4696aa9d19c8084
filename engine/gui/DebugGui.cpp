/*
 * Runs a private ImGui context and turns its output into clipped, textured triangles in a
 * DrawList. The constructor bakes the font atlas into a texture; after that, pointer, wheel and
 * text are written into the context's IO, NewFrame opens a frame that reads them, and Render
 * closes it and converts the result. Feeding input and NewFrame leave this context current, which
 * is what lets plain ImGui:: calls between NewFrame and Render land in it.
 */
#include "engine/gui/DebugGui.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"

namespace engine {

namespace {
DebugGui* g_Current = nullptr;
const char* kSystemFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
}  // namespace

DebugGui* DebugGui::Current() { return g_Current; }

DebugGui::DebugGui(const std::string& fontPath, float fontPixels) {
    IMGUI_CHECKVERSION();
    // The caller's context is put back at the end, so creating a gui during another context's
    // frame does not redirect that frame's ImGui calls.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    m_Context = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_Context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the game
    io.LogFilename = nullptr;
    io.BackendRendererName = "quelt-drawlist";
    // Lets ImGui emit commands with a vertex offset, so one list can hold more vertices than
    // 16-bit indices reach. Render has to add cmd.VtxOffset for this reason.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    ImGui::StyleColorsDark();

    std::string path = fontPath.empty() ? kSystemFont : fontPath;
    bool loaded = false;
    if (std::filesystem::exists(path)) {
        ImFontConfig cfg;
        cfg.FontNo = 2;  // the Simplified Chinese face of the collection; Latin is the same in all
        cfg.OversampleH = 1;
        cfg.PixelSnapH = true;
        loaded = io.Fonts->AddFontFromFileTTF(path.c_str(), fontPixels, &cfg,
                                              io.Fonts->GetGlyphRangesChineseSimplifiedCommon()) != nullptr;
    }
    // Covers both a missing file and one ImGui cannot load. The warning is kept for a path the
    // caller asked for; a missing system font falls back silently.
    if (!loaded) {
        if (!fontPath.empty()) Log::Warning(Str("debug gui: font \"", fontPath, "\" not usable, using the built-in one"));
        io.Fonts->AddFontDefault();
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // The pixels belong to ImGui's atlas and are freed by ClearTexData below, so the texture gets
    // its own copy first.
    std::vector<Color32> px(size_t(w) * size_t(h));
    std::memcpy(px.data(), pixels, px.size() * 4);
    m_FontAtlas = std::make_unique<Texture2D>(w, h, std::move(px));
    m_FontAtlas->SetName("DebugGuiFont");
    // The texture's address serves as the ImGui texture id. Render casts it back to a Texture2D,
    // so the two casts must keep agreeing on the type.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(m_FontAtlas.get()));
    io.Fonts->ClearTexData();

    m_Previous = g_Current;
    g_Current = this;
    if (previous) ImGui::SetCurrentContext(previous);
}

DebugGui::~DebugGui() {
    // Instances stack: the newest is current, and its end brings back the one that was current
    // before it.
    if (g_Current == this) g_Current = m_Previous;
    ImGui::DestroyContext(m_Context);
}

void DebugGui::SetPointer(Vector2 position, bool leftDown, bool rightDown) {
    ImGui::SetCurrentContext(m_Context);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(position.x, position.y);
    io.MouseDown[0] = leftDown;
    io.MouseDown[1] = rightDown;
}

void DebugGui::AddWheel(float dy) {
    ImGui::SetCurrentContext(m_Context);
    // Adds rather than assigns, so several notches between two frames sum up.
    ImGui::GetIO().MouseWheel += dy;
}

void DebugGui::AddText(const std::string& utf8) {
    ImGui::SetCurrentContext(m_Context);
    ImGui::GetIO().AddInputCharactersUTF8(utf8.c_str());
}

void DebugGui::NewFrame(float deltaTime, int width, int height) {
    ImGui::SetCurrentContext(m_Context);
    // A frame that was begun but never rendered is closed here, because ImGui does not accept a
    // second NewFrame without an end.
    if (m_InFrame) ImGui::EndFrame();
    ImGuiIO& io = ImGui::GetIO();
    // ImGui expects a positive delta, so a zero or negative one is passed as 1/60 s.
    io.DeltaTime = deltaTime > 0 ? deltaTime : 1.0f / 60.0f;
    io.DisplaySize = ImVec2(float(std::max(1, width)), float(std::max(1, height)));
    ImGui::NewFrame();
    m_InFrame = true;
}

bool DebugGui::WantsPointer() const {
    // Unlike the feeding calls, this query hands the caller's context back.
    ImGuiContext* prev = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_Context);
    bool want = ImGui::GetIO().WantCaptureMouse;
    ImGui::SetCurrentContext(prev);
    return want;
}

void DebugGui::Render(DrawList& out) {
    // With no open frame there is nothing to end, so a second Render in a row adds nothing.
    if (!m_InFrame) return;
    ImGui::SetCurrentContext(m_Context);
    ImGui::Render();
    m_InFrame = false;
    ImDrawData* data = ImGui::GetDrawData();
    if (!data) return;
    std::vector<DrawVertex> verts;
    std::vector<int> idx;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            int x0 = int(std::max(0.f, cmd.ClipRect.x)), y0 = int(std::max(0.f, cmd.ClipRect.y));
            int x1 = int(cmd.ClipRect.z), y1 = int(cmd.ClipRect.w);
            if (x1 <= x0 || y1 <= y0) continue;
            // Only the vertices this command uses, re-indexed from 0.
            unsigned lo = ~0u, hi = 0;
            // Indices 40, 42, 41 give lo 40 and hi 42: three vertices are copied and the indices
            // become 0, 2, 1.
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                unsigned v = cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + i)];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            verts.clear();
            idx.clear();
            for (unsigned v = lo; v <= hi; ++v) {
                const ImDrawVert& s = list->VtxBuffer[int(v)];
                DrawVertex d;
                d.x = s.pos.x;
                d.y = s.pos.y;
                d.u = s.uv.x;
                d.v = s.uv.y;
                d.r = uint8_t(s.col >> IM_COL32_R_SHIFT);
                d.g = uint8_t(s.col >> IM_COL32_G_SHIFT);
                d.b = uint8_t(s.col >> IM_COL32_B_SHIFT);
                d.a = uint8_t(s.col >> IM_COL32_A_SHIFT);
                verts.push_back(d);
            }
            for (unsigned i = 0; i < cmd.ElemCount; ++i)
                idx.push_back(int(cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + i)] - lo));
            // ClipRect holds two corners while the clip takes a size: (10, 20) and (110, 70)
            // become {10, 20, 100, 50}.
            out.PushClip({x0, y0, x1 - x0, y1 - y0});
            out.AddTriangles(static_cast<const Texture2D*>(cmd.TextureId), verts.data(), verts.size(), idx.data(),
                             idx.size());
            out.PopClip();
        }
    }
}

}  // namespace engine
