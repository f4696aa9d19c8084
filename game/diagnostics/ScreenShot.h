#pragma once
// A "Shot" button for testing on the device. Pressing it hides the button, captures the next
// frame (which therefore does not show it) into the persistent-data folder as "<ticks>.png", the
// ticks being the time of day in 100-nanosecond units, and brings the button back 0.1 s of game
// time after the press.
//
// The capture itself belongs to whoever owns the renderer: the player installs it, e.g.
//     ScreenShot::Install capture(*player.GetRenderer());
#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class Reflector;
class Renderer;
}  // namespace engine

namespace quelt {

class ScreenShot : public engine::Behaviour {
public:
    using CaptureFunction = std::function<void(const std::string& path)>;

    // Null removes it; without one a press only logs a warning.
    static void SetCaptureFunction(CaptureFunction capture);
    static bool HasCaptureFunction();
    // Saves the renderer's next presented frame, after everything of that frame is drawn.
    static CaptureFunction CaptureBeforePresent(engine::Renderer& renderer);

    // Installs CaptureBeforePresent(renderer) for as long as it lives (the renderer must outlive it).
    class Install {
    public:
        explicit Install(engine::Renderer& renderer);
        ~Install();
        Install(const Install&) = delete;
        Install& operator=(const Install&) = delete;
    };

    void LateUpdate() override;  // the GUI pass

    // What the button does.
    void Press();

    static long long TimeOfDayTicks();
    static std::string FileNameFor(long long ticks);

    // Where the button was drawn in the last GUI pass (GUI pixels, y down); empty before.
    engine::Rect ButtonRect() const { return m_ButtonRect; }
    // The file of the last capture asked for.
    const std::string& LastPath() const { return m_LastPath; }

    void Reflect(engine::Reflector&) {}

private:
    void Capture();

    engine::PhaseHook m_Hook;  // the capture on the frame after a press; goes with this button
    engine::Rect m_ButtonRect;
    std::string m_LastPath;
};

}  // namespace quelt
