/*
 * Draws a button whose press leads to a picture of the next frame without the button in it.
 * LateUpdate calls Press, which disables the behaviour, hooks Capture to the coming Input phase
 * and schedules the button's return. Capture names the file and passes the path to a capture
 * function shared by all buttons, which must have been installed beforehand. The one made by
 * CaptureBeforePresent only queues the work, and the file is saved when the renderer reaches its
 * present step.
 */
#include "game/diagnostics/ScreenShot.h"

#include <imgui.h>

#include <chrono>
#include <ctime>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gui/DebugGui.h"
#include "engine/platform/Application.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace quelt {

namespace {
constexpr float kFontPixels = 40;
constexpr float kShowAgainAfter = 0.1f;

ScreenShot::CaptureFunction& TheCapture() {
    static ScreenShot::CaptureFunction capture;
    return capture;
}
}  // namespace

void ScreenShot::SetCaptureFunction(CaptureFunction capture) { TheCapture() = std::move(capture); }

bool ScreenShot::HasCaptureFunction() { return bool(TheCapture()); }

ScreenShot::CaptureFunction ScreenShot::CaptureBeforePresent(Renderer& renderer) {
    // The renderer is held by reference, so the function must not be called once the renderer is
    // gone. The path is copied into the inner lambda because that runs after this call has
    // returned.
    return [&renderer](const std::string& path) {
        renderer.RunBeforePresent([path](Renderer& r) {
            if (r.SaveScreenshot(path)) Log::Info(Str("screenshot: ", path));
            else Log::Error(Str("ScreenShot: could not save ", path));
        });
    };
}

ScreenShot::Install::Install(Renderer& renderer) { SetCaptureFunction(CaptureBeforePresent(renderer)); }
// Removes whichever capture function is set at that moment, so keep only one Install alive at a
// time.
ScreenShot::Install::~Install() { SetCaptureFunction(nullptr); }

long long ScreenShot::TimeOfDayTicks() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    long long seconds = local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
    long long hundredNs = (duration_cast<nanoseconds>(now.time_since_epoch()).count() % 1'000'000'000LL) / 100;
    // The remainder takes the sign of the clock value, so a time before the epoch gives a negative
    // fraction. Adding one second brings it back into range.
    if (hundredNs < 0) hundredNs += 10'000'000LL;
    // 01:00:00.25 local time gives 3600 * 10,000,000 + 2,500,000 = 36,002,500,000. The date plays
    // no part, so the same number can come up again on another day.
    return seconds * 10'000'000LL + hundredNs;
}

std::string ScreenShot::FileNameFor(long long ticks) { return std::to_string(ticks) + ".png"; }

void ScreenShot::LateUpdate() {
    DebugGui* gui = DebugGui::Current();
    if (!gui || !gui->InFrame()) return;
    ImGui::SetCurrentContext(gui->Context());
    // In the lower right corner, clear of the console along the top and the read-out on the left.
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x, io.DisplaySize.y), ImGuiCond_Always, ImVec2(1, 1));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    bool pressed = false;
    if (ImGui::Begin("##ScreenShot", nullptr, flags)) {
        float base = ImGui::GetFont() ? ImGui::GetFont()->FontSize : 0;
        ImGui::SetWindowFontScale(base > 0 ? kFontPixels / base : 1.0f);
        pressed = ImGui::Button("Shot");
        ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        m_ButtonRect = Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    }
    ImGui::End();
    // Waits until End has closed the window, so that disabling the behaviour happens outside the
    // Begin/End pair.
    if (pressed) Press();
}

void ScreenShot::Press() {
    // This frame has drawn the button already; the next one will not, so that one is captured.
    SetEnabled(false);
    m_Hook = Engine::Current().AddPhaseHook(
        FramePhase::Input,
        [this] {
            // Dropping the hook makes the capture happen once per press, not on each later Input
            // phase.
            m_Hook.Reset();
            Capture();
        },
        this);
    // Invokes keep running while the behaviour is disabled.
    Invoke("ShowAgain", kShowAgainAfter, [this] { SetEnabled(true); });
}

void ScreenShot::Capture() {
    // Set before the check below, so LastPath names the file even when nothing gets written.
    m_LastPath = Application::PersistentDataPath() + "/" + FileNameFor(TimeOfDayTicks());
    if (!TheCapture()) {
        Log::Warning(Str("ScreenShot: no screen capture is installed; ", m_LastPath, " not written"));
        return;
    }
    TheCapture()(m_LastPath);
}

}  // namespace quelt
