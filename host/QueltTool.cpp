/*
 * Provides vibration and sharing in a desktop and a browser form, chosen at compile time. Each
 * call first tells the observer, if one is set, then tries the device, and finally emits an event,
 * so it leaves a trace even without hardware.
 */
#include "host/QueltTool.h"

#include <SDL.h>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"

#if defined(__EMSCRIPTEN__)
// navigator.vibrate and navigator.share (web/library_quelt.js).
extern "C" void quelt_web_vibrate(int milliseconds);
extern "C" void quelt_web_share(const char* title, const char* text, const char* path);
#endif

namespace host {

namespace {
std::function<void(const std::string&, const std::string&)> g_Observer;

// One short rumble on the first haptic device, if SDL finds one; the phone's motor in a browser.
bool Rumble() {
#if defined(__EMSCRIPTEN__)
    quelt_web_vibrate(80);
    return true;
#endif
    // The haptic subsystem is started on first use; later calls find it running and skip the
    // start.
    if (SDL_WasInit(SDL_INIT_HAPTIC) == 0 && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return false;
    if (SDL_NumHaptics() <= 0) return false;
    SDL_Haptic* h = SDL_HapticOpen(0);
    if (!h) return false;
    // Strength 0.6 for 80 milliseconds, the same length as in the browser. Play is tried only if
    // the device accepts rumble.
    bool ok = SDL_HapticRumbleInit(h) == 0 && SDL_HapticRumblePlay(h, 0.6f, 80) == 0;
    SDL_HapticClose(h);
    return ok;
}
}  // namespace

void QueltTool::SetObserver(std::function<void(const std::string&, const std::string&)> observer) {
    g_Observer = std::move(observer);
}

void QueltTool::Shake() {
    if (g_Observer) g_Observer("Shake", "");
    bool rumbled = Rumble();
    engine::EventLog::Emit("vibrate", {{"device", rumbled ? "haptic" : "none"}});
}

void QueltTool::Share(const std::string& title, const std::string& text, const std::string& filePath) {
    if (g_Observer) g_Observer("Share", filePath);
#if defined(__EMSCRIPTEN__)
    quelt_web_share(title.c_str(), text.c_str(), filePath.c_str());
    engine::EventLog::Emit("share", {{"file", filePath}});
    return;
#endif
    (void)title;
    (void)text;
    // SDL's clipboard belongs to its video subsystem, so a run without video skips the copy. The
    // log line and the event follow either way.
    bool copied = SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(filePath.c_str()) == 0;
    engine::Log::Info(engine::Str("share: ", filePath, copied ? " (path copied to the clipboard)" : ""));
    engine::EventLog::Emit("share", {{"file", filePath}});
}

}  // namespace host
