#pragma once
// The drawable area of the running app, in pixels, as set by the window backend (or by tests and
// the scenario runner). It belongs to the current engine; until a backend sets it, it is a
// 1080 x 1920 portrait phone screen.
#include <optional>

struct SDL_Window;

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

const char* ScreenOrientationName(ScreenOrientation o);

class Screen {
public:
    static int Width();
    static int Height();
    static float Dpi();
    // The device's orientation when the backend knows it, otherwise from the size: taller than
    // wide (or square) is Portrait, wider is LandscapeLeft.
    static ScreenOrientation Orientation();

    // Non-positive sizes are refused with a warning.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    // Nullopt: derive from the size again.
    static void SetOrientation(std::optional<ScreenOrientation> orientation);

    // Window coordinates (SDL's "points") per pixel differ on high-density displays; pointer
    // positions arrive in points and are scaled by this to pixels.
    static float PixelsPerPoint();
    static void SetPixelsPerPoint(float scale);

    // Reads drawable size, point scale and display dpi from an SDL window; false for null.
    static bool SyncFromWindow(SDL_Window* window);
};

}  // namespace engine
