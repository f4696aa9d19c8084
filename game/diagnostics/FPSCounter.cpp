/*
 * Counts Update calls and, once enough real time has passed, turns the count into the rate that
 * LateUpdate draws. Drawing only reads m_FPS and is skipped outside a GUI frame, so counting goes
 * on whether or not anything is shown.
 */
#include "game/diagnostics/FPSCounter.h"

#include <imgui.h>

#include <string>

#include "engine/core/Time.h"
#include "engine/gui/DebugGui.h"
#include "engine/templates/Reflection.h"

using namespace engine;

namespace quelt {

namespace {
constexpr float kFontPixels = 40;
}

void FPSCounter::Reflect(Reflector& r) { r.Field("m_UpdateShowDeltaTime", m_UpdateShowDeltaTime); }

void FPSCounter::Update() {
    ++m_FrameUpdate;
    float now = float(Time::RealtimeSinceStartup());
    float elapsed = now - m_LastUpdateShowTime;
    // The second test prevents a division by zero when the interval is set to 0. Dividing by the
    // time really passed keeps late refreshes right: 7 frames in 0.112 s give 62.5, cut to 62.
    if (elapsed >= m_UpdateShowDeltaTime && elapsed > 0) {
        m_FPS = int(float(m_FrameUpdate) / elapsed);
        m_FrameUpdate = 0;
        m_LastUpdateShowTime = now;
    }
}

void FPSCounter::LateUpdate() {
    DebugGui* gui = DebugGui::Current();
    if (!gui || !gui->InFrame()) return;
    ImGui::SetCurrentContext(gui->Context());
    // A bare read-out in the lower left corner, clear of the console along the top.
    const ImGuiIO& io = ImGui::GetIO();
    // The pivot (0, 1) pins the window's bottom-left corner, so it grows upwards with its text.
    ImGui::SetNextWindowPos(ImVec2(0, io.DisplaySize.y), ImGuiCond_Always, ImVec2(0, 1));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav;
    if (ImGui::Begin("##FPSCounter", nullptr, flags)) {
        float base = ImGui::GetFont() ? ImGui::GetFont()->FontSize : 0;
        ImGui::SetWindowFontScale(base > 0 ? kFontPixels / base : 1.0f);
        ImGui::BeginGroup();
        ImGui::TextColored(ImVec4(0, 1, 0, 1), "%s", std::to_string(m_FPS).c_str());
        ImGui::EndGroup();
    }
    ImGui::End();
}

}  // namespace quelt
