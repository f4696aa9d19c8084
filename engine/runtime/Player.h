#pragma once
// The running program around an Engine: window or headless target, sound device, input feeding
// the event system, drawing of every root canvas and the debug GUI, frame pacing. The desktop
// player and the scenario runner are both a Player.
//
//   headless  no window, no X server: the software renderer on a surface, the null sound device,
//             a manual clock stepped by a fixed frame time; frames are drawn only when asked for
//             (a screenshot), so ten seconds of play cost a fraction of a second.
//   window    a desktop window (GPU-accelerated where there is one), real sound when there is a
//             device, the system clock, paced to the target frame rate.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Math.h"
#include "engine/render/ScreenCapture.h"

union SDL_Event;

namespace engine {

class Renderer;
class AudioDevice;
class DebugGui;
class GameObject;
class Texture2D;

// The sides a screen may have, in pixels, for the player's options to accept.
constexpr int kMinScreenSide = 240;
constexpr int kMaxScreenSide = 8192;

// The window's size for a game screen of width x height: the same, or scaled down to fit inside
// the usable desktop area (less `margin` for the window's frame), keeping its shape.
struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};
WindowSize FitWindow(int width, int height, int usableWidth, int usableHeight, int margin = 0);
// After the user resized the window from `was` to `now`: the size of the game's shape nearest to
// it, following the side that changed the most.
WindowSize KeepShape(int width, int height, WindowSize was, WindowSize now);

struct PlayerOptions {
    bool headless = false;
    // The game's screen in pixels: what it lays out for and draws at. A window may be smaller
    // (scaled to fit the desktop); pointer positions still arrive in these pixels.
    int width = 540;
    int height = 960;
    std::string title = "Quelt";
    float fixedFrameTime = 1.0f / 60.0f;  // headless frame step
    bool debugGui = false;
    Color clearColor{0.09f, 0.086f, 0.114f, 1};  // the far wall, behind everything
    EngineSettings settings;                      // handed to the player's engine
    // Runs once the engine exists, before the window and renderer are made (their set-up takes a
    // while; start background reads here so they overlap it).
    std::function<void()> beforeWindow;
    // Window: quit with 0 once a frame has been presented for which `firstFrameReady` (when set)
    // held, to time a start from launch to the first real picture; "first frame presented" goes to
    // standard output as it is shown. The environment variable QUELT_EXIT_AFTER_FIRST_FRAME=1
    // turns it on too.
    bool exitAfterFirstFrame = false;
    std::function<bool()> firstFrameReady;
};

class Player {
public:
    explicit Player(PlayerOptions options);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    Engine& GetEngine() { return *m_Engine; }
    Renderer* GetRenderer() { return m_Renderer.get(); }
    DebugGui* GetDebugGui() { return m_Gui.get(); }
    const PlayerOptions& Options() const { return m_Options; }
    bool IsHeadless() const { return m_Options.headless; }

    // Headless: one frame of the fixed frame time. Window: events, one frame of real time, draw.
    void Frame();
    // Headless: frames until `seconds` of real time have passed.
    void Advance(double seconds);
    // Window: frames paced to Application::TargetFrameRate until quit is requested or the
    // window is closed. Returns the exit code.
    int Run();

    // Draws the current state now and writes it to a PNG or JPG.
    bool Screenshot(const std::string& path);
    // Draws the current state into a texture of the screen's size (without the debug GUI).
    bool CaptureInto(Texture2D& into);
    // Hands `read` the pixels of the frame drawn next (this one, if not yet drawn), without the
    // debug GUI; a headless player draws that frame for it.
    bool ReadEndOfFrame(ScreenCapture::FrameReader read);
    // Changes the screen size (a headless target is made anew; a window is asked to resize).
    void Resize(int width, int height);

    // Called once per frame after the engine step, before drawing (the scenario runner's hook).
    void SetAfterFrame(std::function<void()> fn) { m_AfterFrame = std::move(fn); }

private:
    void PumpEvents();
    // Window: pointer positions from window points to the game's pixels (through the scaling).
    void MapToScreen(SDL_Event& e) const;
    void FollowResize(unsigned windowId, int width, int height);
    void FeedEventSystem();
    void Draw();

    PlayerOptions m_Options;
    std::unique_ptr<Engine> m_Engine;
    ManualClock* m_ManualClock = nullptr;
    std::unique_ptr<Renderer> m_Renderer;
    std::unique_ptr<AudioDevice> m_Audio;
    std::unique_ptr<DebugGui> m_Gui;
    std::function<void()> m_AfterFrame;
    std::vector<ScreenCapture::FrameReader> m_FrameReads;
    std::vector<Color32> m_FramePixels;  // kept: a capture reads a whole screen
    bool m_DrawThisFrame = false;
    bool m_SdlVideo = false;
    bool m_OutputOpened = false;  // window: the sound output, asked for once the first frame is shown
    WindowSize m_Window;  // the size the window was last given, in points
    PhaseHook m_InputHook;
    PhaseHook m_EventHook;
    PhaseHook m_RenderHook;
};

}  // namespace engine
