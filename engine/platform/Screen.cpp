/*
 * Holds the screen's size, dpi, point scale and optional orientation for the current engine. The
 * setters refuse unusable values and keep the previous ones, so width, height, dpi and scale stay
 * above zero and can be divided by. SyncFromWindow goes through those same setters.
 */
#include "engine/platform/Screen.h"

#include <SDL2/SDL_video.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Per engine (CurrentState): a new engine starts with the default phone screen.
struct ScreenState {
    int width = 1080;
    int height = 1920;
    float dpi = 96;
    float pixelsPerPoint = 1;
    std::optional<ScreenOrientation> orientation;
};
// Looked up on each call, so the getters follow whichever engine is current.
ScreenState& S() { return CurrentState<ScreenState>(); }
}  // namespace

const char* ScreenOrientationName(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Portrait: return "Portrait";
        case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight: return "LandscapeRight";
    }
    return "Portrait";
}

int Screen::Width() { return S().width; }
int Screen::Height() { return S().height; }
float Screen::Dpi() { return S().dpi; }

// An explicitly set orientation wins even if it disagrees with the size. The default 1080 x 1920
// gives Portrait.
ScreenOrientation Screen::Orientation() {
    if (S().orientation) return *S().orientation;
    return S().width > S().height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

void Screen::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Warning(Str("screen: ignoring size ", width, " x ", height));
        return;
    }
    S().width = width;
    S().height = height;
}

void Screen::SetDpi(float dpi) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(dpi > 0)) {
        Log::Warning(Str("screen: ignoring dpi ", dpi));
        return;
    }
    S().dpi = dpi;
}

void Screen::SetOrientation(std::optional<ScreenOrientation> orientation) { S().orientation = orientation; }

float Screen::PixelsPerPoint() { return S().pixelsPerPoint; }

void Screen::SetPixelsPerPoint(float scale) {
    if (!(scale > 0)) {
        Log::Warning(Str("screen: ignoring pixels-per-point ", scale));
        return;
    }
    S().pixelsPerPoint = scale;
}

// True means a window was given, not that each value changed: a value SDL cannot supply leaves the
// earlier one in place.
bool Screen::SyncFromWindow(SDL_Window* window) {
    if (!window) {
        Log::Warning("screen: no window to read the size from");
        return false;
    }
    int pw = 0, ph = 0, w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
    SDL_GetWindowSize(window, &w, &h);
    // Without a pixel size, points are taken as pixels, which makes the scale below 1.
    if (pw <= 0 || ph <= 0) {
        pw = w;
        ph = h;
    }
    SetSize(pw, ph);
    // A window 800 points wide with 1600 pixels gives 2.
    if (w > 0) SetPixelsPerPoint(float(pw) / float(w));
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) SetDpi(ddpi);
    return true;
}

}  // namespace engine
