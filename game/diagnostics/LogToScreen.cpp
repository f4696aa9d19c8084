/*
 * Collects the app's log messages and shows them in a debug-GUI window with a toolbar. Awake
 * registers a listener that feeds HandleLog, which appends to `logs`; LateUpdate draws the list
 * from the copy VisibleLogs makes, then the toolbar, whose controls change what the next pass
 * shows. Messages may arrive on another thread during drawing, so m_Lock guards `logs` and
 * m_DrawWindow is atomic.
 */
#include "game/diagnostics/LogToScreen.h"

#include <imgui.h>

#include "engine/gui/DebugGui.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"

using namespace engine;

namespace quelt {

namespace {
constexpr float kLabelFontPixels = 30;
constexpr float kButtonFontPixels = 40;
constexpr float kToggleFontPixels = 40;
constexpr float kScrollbarSize = 50;
constexpr float kToggleWidth = 200;

ImVec4 ToIm(Color c) { return {c.r, c.g, c.b, c.a}; }

// The debug font is made at one size; text of another size is the same glyphs scaled.
void UseFontPixels(float pixels) {
    // A font made at 20 pixels needs a scale of 1.5 to show 30. With no font size to divide by,
    // the scale stays 1.
    float base = ImGui::GetFont() ? ImGui::GetFont()->FontSize : 0;
    ImGui::SetWindowFontScale(base > 0 ? pixels / base : 1.0f);
}

// Asks about the item submitted last, so it must be called straight after the widget it describes.
void Tooltip(const char* text) {
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}
}  // namespace

Rect LogToScreen::windowRect{0, 0, 0, 0};
const LogToScreen::Label LogToScreen::clearLabel{"Clear", "Clear the contents of the console."};
const LogToScreen::Label LogToScreen::collapseLabel{"Collapse", "Hide repeated messages."};
const LogToScreen::Label LogToScreen::closeLabel{"Close", "Hide Consolo."};

LogToScreen::LogToScreen() {
    logTypeColors = {
        {LogType::Error, Color(1, 0, 0)},        {LogType::Assert, Color::White()},
        {LogType::Warning, Color(1, 0.92f, 0.016f)}, {LogType::Log, Color::White()},
        {LogType::Exception, Color(1, 0, 0)},
    };
}

void LogToScreen::Awake() {
    // The lambda holds a bare `this`, so the listener must be gone before the object is. OnDestroy
    // removes it by the id kept here.
    m_Listener = Application::AddLogMessageListener(
        [this](const std::string& message, const std::string& stackTrace, LogType type) {
            HandleLog(message, stackTrace, type);
        });
    // Each Awake resets the rect that all consoles share to the top quarter of the screen: 1080 x
    // 1920 gives 1080 x 480.
    windowRect = Rect(0, 0, float(Screen::Width()), float(Screen::Height() / 4));
}

void LogToScreen::OnDestroy() {
    if (m_Listener) Application::RemoveLogMessageListener(m_Listener);
    m_Listener = 0;
}

void LogToScreen::HandleLog(const std::string& message, const std::string& stackTrace, LogType type) {
    std::lock_guard<std::mutex> lock(m_Lock);
    // An error or exception reopens a console that was closed; other types are only stored.
    if (!m_DrawWindow && (type == LogType::Error || type == LogType::Exception)) m_DrawWindow = true;
    logs.push_back({message, stackTrace, type});
}

// The mutex is not recursive: code that already holds m_Lock must not call this, Logs or
// VisibleLogs.
void LogToScreen::Clear() {
    std::lock_guard<std::mutex> lock(m_Lock);
    logs.clear();
}

std::vector<LogToScreen::Log> LogToScreen::Logs() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return logs;
}

std::vector<LogToScreen::Log> LogToScreen::VisibleLogs() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<Log> out;
    for (size_t i = 0; i < logs.size(); ++i) {
        // Compares with the previous stored message, not with all earlier ones: A, A, B, A shows
        // as A, B, A. Type and stack trace are ignored, so a run of equal texts keeps the colour
        // of its first message.
        if (collapse && i > 0 && logs[i].message == logs[i - 1].message) continue;
        out.push_back(logs[i]);
    }
    return out;
}

std::string LogToScreen::LabelText(const Log& log) {
    if (log.type == LogType::Error) return log.message + "\n" + log.stackTrace;
    return log.message;
}

void LogToScreen::LateUpdate() {
    DebugGui* gui = DebugGui::Current();
    if (!gui || !gui->InFrame()) return;
    ImGui::SetCurrentContext(gui->Context());

    // The shared look: thick scrollbars a finger can hold.
    ImGuiStyle& style = ImGui::GetStyle();
    // The style belongs to the ImGui context, so these sizes also reach other windows drawn in it,
    // even while the console is closed.
    style.ScrollbarSize = kScrollbarSize;
    style.GrabMinSize = kScrollbarSize;

    if (m_DrawWindow) DrawWindow();
}

void LogToScreen::DrawWindow() {
    // The rect is applied when the window appears and read back every frame, so dragging moves it.
    ImGui::SetNextWindowPos(ImVec2(windowRect.x, windowRect.y), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(windowRect.width, windowRect.height), ImGuiCond_Appearing);
    // ImGui takes the window's identity from the part after ###, so the visible title can change
    // without making it a new window.
    if (ImGui::Begin("Console###LogToScreen1", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        windowRect = Rect(pos.x, pos.y, size.x, size.y);
        // A child's font scale multiplies its parent's: the list's labels are sized against 1.
        ImGui::SetWindowFontScale(1);
        DrawLogList();
        DrawToolbar();
    }
    // ImGui wants End after every Begin, even one that returned false.
    ImGui::End();
}

void LogToScreen::DrawLogList() {
    const ImGuiStyle& style = ImGui::GetStyle();
    // Room below the list for one row of buttons at their font size.
    float toolbar = kButtonFontPixels + style.FramePadding.y * 2 + style.ItemSpacing.y;
    // A negative height means "up to this far from the bottom": with a frame padding of 3 and an
    // item spacing of 4, the list ends 40 + 6 + 4 = 50 pixels above it.
    ImGui::BeginChild("##logs", ImVec2(0, -toolbar));  // labels wrap: no sideways scrolling
    UseFontPixels(kLabelFontPixels);
    // The loop runs over a copy, so the lock is not held while drawing and logging threads need
    // not wait for it.
    for (const Log& log : VisibleLogs()) {
        auto colour = logTypeColors.find(log.type);
        ImGui::PushStyleColor(ImGuiCol_Text, ToIm(colour != logTypeColors.end() ? colour->second : Color::White()));
        // The "%s" keeps percent signs in a message from being read as format codes.
        ImGui::TextWrapped("%s", LabelText(log).c_str());
        ImGui::PopStyleColor();
    }
    // Has to come before EndChild, while the list is still the current window.
    scrollPosition = {ImGui::GetScrollX(), ImGui::GetScrollY()};
    ImGui::EndChild();
}

void LogToScreen::DrawToolbar() {
    UseFontPixels(kButtonFontPixels);
    if (ImGui::Button(clearLabel.text)) Clear();
    Tooltip(clearLabel.tooltip);
    ImGui::SameLine();
    // The press is acted on after the row is complete. Close only clears a flag, so this pass is
    // still drawn in full.
    bool close = ImGui::Button(closeLabel.text);
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    m_CloseRect = Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    Tooltip(closeLabel.tooltip);
    ImGui::SameLine();
    UseFontPixels(kToggleFontPixels);
    ImGui::BeginGroup();
    ImGui::Checkbox(collapseLabel.text, &collapse);
    Tooltip(collapseLabel.tooltip);
    float width = ImGui::GetItemRectSize().x;
    // Pads the toggle to a minimum width: a checkbox 150 wide gets a filler of 50.
    if (width < kToggleWidth) {
        ImGui::SameLine(0, 0);
        ImGui::Dummy(ImVec2(kToggleWidth - width, 1));
    }
    ImGui::EndGroup();
    if (close) Close();
}

}  // namespace quelt
