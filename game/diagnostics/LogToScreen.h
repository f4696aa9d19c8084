#pragma once
// An on-screen console for testing on the device: every log message of the app, in its type's
// colour, in a movable window over everything, with clear, close and collapse. Drawn with the
// engine's debug GUI; it draws nothing when there is none.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine { class Reflector; }

namespace quelt {

class LogToScreen : public engine::Behaviour {
public:
    struct Log {
        std::string message;
        std::string stackTrace;
        engine::LogType type = engine::LogType::Log;
    };
    struct Label {
        const char* text;
        const char* tooltip;
    };

    // Where the window is, in GUI pixels (x, y = its top-left corner, y down); shared by every
    // console and kept when the window is moved.
    static engine::Rect windowRect;
    static const Label clearLabel;
    static const Label collapseLabel;
    static const Label closeLabel;

    std::map<engine::LogType, engine::Color> logTypeColors;
    engine::Vector2 scrollPosition;
    bool collapse = false;
    std::atomic<bool> m_DrawWindow{true};  // written by HandleLog, which may run on another thread

    LogToScreen();
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;  // the GUI pass

    // What the app's log-message event delivers; may come from another thread.
    void HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type);

    // What the toolbar does.
    void Clear();
    void Close() { m_DrawWindow = false; }

    std::vector<Log> Logs() const;
    // The messages the list shows, in order: with collapse on, one equal to the message before it is left out.
    std::vector<Log> VisibleLogs() const;
    // The text a message's label shows: errors add a line break and the stack trace.
    static std::string LabelText(const Log& log);

    // Where the close button was drawn in the last GUI pass (GUI pixels, y down); empty before.
    engine::Rect CloseButtonRect() const { return m_CloseRect; }

    void Reflect(engine::Reflector&) {}

private:
    void DrawWindow();
    void DrawLogList();
    void DrawToolbar();

    mutable std::mutex m_Lock;  // the ad client logs from its own thread
    std::vector<Log> logs;
    int m_Listener = 0;
    engine::Rect m_CloseRect;
};

}  // namespace quelt
