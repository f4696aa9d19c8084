#pragma once
// Turns SDL events into raw input events, so a backend forwards its SDL events unchanged.
//
// Coordinates: SDL reports window points from the top-left. They are scaled to pixels by
// Screen::PixelsPerPoint and flipped to the engine's bottom-left origin, pixel index to pixel
// index: SDL row 0 becomes y = Screen::Height() - 1. Touch positions arrive normalised to 0..1
// and are scaled by (width - 1, height - 1) the same way, so a finger on the edge pixel and the
// mouse on it agree.
//
// Fingers get small pointer ids 0, 1, ... in the order they touch, reusing the lowest free id.
// SDL's stand-in events (mouse events made from touches and touches made from the mouse) are
// dropped: each device is reported once, as itself.
#include <SDL2/SDL_events.h>

#include <cstdint>
#include <vector>

#include "engine/input/RawInputEvent.h"

namespace engine {

KeyCode KeyCodeFromSdl(SDL_Keycode key);

class SdlInputTranslator {
public:
    // Appends the raw events for `event`; false (and nothing appended) for events that are not input.
    bool Translate(const SDL_Event& event, std::vector<RawInputEvent>& out);

    // The instance id of the opened accelerometer whose SDL_SENSORUPDATE events are read; -1: none.
    void SetAccelerometerSensor(int32_t instanceId) { m_Accelerometer = instanceId; }
    int32_t AccelerometerSensor() const { return m_Accelerometer; }

    int ActiveFingers() const { return int(m_Fingers.size()); }
    void Reset();

private:
    int PointerFor(SDL_TouchID touch, SDL_FingerID finger, bool create);
    void Release(SDL_TouchID touch, SDL_FingerID finger);

    struct Finger {
        SDL_TouchID touch;
        SDL_FingerID finger;
        int pointer;
    };
    std::vector<Finger> m_Fingers;
    int32_t m_Accelerometer = -1;
};

}  // namespace engine
