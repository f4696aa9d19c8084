/*
 * Converts SDL events into the engine's raw events, appending at most one per call. Translate
 * picks a case by event type, maps positions and keys through the free helpers, and returns false
 * without appending when the event is not wanted. Fingers are the main state kept between calls: a
 * touch down claims a small pointer id, motion looks it up, and a touch up frees it after use.
 * Losing focus or a Reset forgets them all.
 */
#include "engine/input/SdlInput.h"

#include <SDL2/SDL_sensor.h>
#include <SDL2/SDL_touch.h>

#include <algorithm>

#include "engine/platform/Screen.h"

namespace engine {

namespace {

Vector2 FromWindowPoint(int x, int y) {
    float s = Screen::PixelsPerPoint();
    // The flip happens in pixels, after scaling: at height 1080 and 2 pixels per point, window y
    // 10 becomes 1079 - 20 = 1059.
    return {float(x) * s, float(Screen::Height() - 1) - float(y) * s};
}

Vector2 FromNormalised(float x, float y) {
    float w = float(Screen::Width() - 1), h = float(Screen::Height() - 1);
    // Clamping keeps a touch reported slightly past the edge on the screen; a y of 1.02 gives row
    // 0 and not a negative one.
    x = std::clamp(x, 0.f, 1.f);
    y = std::clamp(y, 0.f, 1.f);
    return {x * w, h - y * h};
}

// SDL numbers the middle button before the right one, so the index cannot be had by subtracting 1.
int MouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

KeyCode KeyCodeFromSdl(SDL_Keycode key) {
    // SDL's codes for letters, digits and F1 to F12 are consecutive, as are the enum's, so an
    // offset is enough: SDLK_c is 2 past SDLK_a and gives KeyCode::C. Reordering the enum inside
    // these ranges would break this.
    if (key >= SDLK_a && key <= SDLK_z) return KeyCode(int(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_RETURN:
        // Both Enter keys become one code, so readers cannot tell them apart.
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_BACKQUOTE: return KeyCode::BackQuote;
        case SDLK_MINUS: return KeyCode::Minus;
        case SDLK_EQUALS: return KeyCode::Equals;
        default: return KeyCode::None;
    }
}

bool SdlInputTranslator::Translate(const SDL_Event& e, std::vector<RawInputEvent>& out) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            out.push_back(RawInputEvent::MouseMove(FromWindowPoint(e.motion.x, e.motion.y)));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            int button = MouseButtonIndex(e.button.button);
            if (button < 0) return false;  // side buttons: nothing reads them
            out.push_back(RawInputEvent::MouseButton(button, e.type == SDL_MOUSEBUTTONDOWN,
                                                     FromWindowPoint(e.button.x, e.button.y)));
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // A flipped direction means SDL's values have the opposite sign; negating them gives
            // the same notches whatever the system's scroll setting. The precise values keep
            // fractions of a notch.
            float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            out.push_back(RawInputEvent::MouseWheel({e.wheel.preciseX * flip, e.wheel.preciseY * flip}));
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = e.tfinger;
            if (f.touchId == SDL_MOUSE_TOUCHID) return false;
            Vector2 p = FromNormalised(f.x, f.y);
            if (e.type == SDL_FINGERDOWN) {
                out.push_back(RawInputEvent::TouchDown(PointerFor(f.touchId, f.fingerId, true), p));
            } else {
                int pointer = PointerFor(f.touchId, f.fingerId, false);
                if (pointer < 0) return false;  // a finger that went down before we listened
                if (e.type == SDL_FINGERMOTION) {
                    out.push_back(RawInputEvent::TouchMove(pointer, p));
                } else {
                    out.push_back(RawInputEvent::TouchUp(pointer, p));
                    // Must follow the lookup above: once released, the finger has no id left to
                    // report. The id is then free for the next touch.
                    Release(f.touchId, f.fingerId);
                }
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return false;  // held keys are state, not new presses
            // Uses the layout-dependent key symbol, not the physical position, so KeyCode::A is
            // the key that types A in the user's layout.
            KeyCode key = KeyCodeFromSdl(e.key.keysym.sym);
            if (key == KeyCode::None) return false;
            out.push_back(RawInputEvent::Key(key, e.type == SDL_KEYDOWN));
            return true;
        }
        case SDL_SENSORUPDATE: {
            // The first test keeps the -1 "no sensor" value from ever matching; the second drops
            // updates from other sensors.
            if (m_Accelerometer < 0 || e.sensor.which != m_Accelerometer) return false;
            // SDL reports m/s^2 with the reaction to gravity (+z toward the viewer when lying flat);
            // we report in g pointing the way gravity pulls, so lying screen-up reads (0, 0, -1).
            const float* d = e.sensor.data;
            out.push_back(RawInputEvent::Acceleration(Vector3(-d[0], -d[1], -d[2]) / SDL_STANDARD_GRAVITY));
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
            // Releases made while another window has focus never reach us.
            m_Fingers.clear();
            out.push_back(RawInputEvent::FocusLost());
            return true;
        default: return false;
    }
}

// Looks a finger up by device and finger id together, since two touch devices may use the same
// finger id. A second down for a known finger returns its existing id and adds no entry.
int SdlInputTranslator::PointerFor(SDL_TouchID touch, SDL_FingerID finger, bool create) {
    for (const auto& f : m_Fingers)
        if (f.touch == touch && f.finger == finger) return f.pointer;
    if (!create) return -1;
    int id = 0;
    while (std::any_of(m_Fingers.begin(), m_Fingers.end(), [id](const Finger& f) { return f.pointer == id; })) ++id;
    m_Fingers.push_back({touch, finger, id});
    return id;
}

void SdlInputTranslator::Release(SDL_TouchID touch, SDL_FingerID finger) {
    std::erase_if(m_Fingers, [&](const Finger& f) { return f.touch == touch && f.finger == finger; });
}

// Forgets the sensor's id but closes no device; acceleration is ignored until
// SetAccelerometerSensor is called again.
void SdlInputTranslator::Reset() {
    m_Fingers.clear();
    m_Accelerometer = -1;
}

}  // namespace engine
