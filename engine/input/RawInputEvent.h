#pragma once
// Device input as the backend (or a test, or the scenario runner) reports it, before the frame's
// input update turns it into per-frame state. Positions are screen pixels, origin bottom-left, y up.
#include <string>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class RawInputType {
    MouseMove,     // position
    MouseButton,   // button (0 left, 1 right, 2 middle), down, position
    MouseWheel,    // wheel: notches, x to the right, y away from the user
    TouchDown,     // pointer (0, 1, ...), position
    TouchMove,     // pointer, position
    TouchUp,       // pointer, position
    TouchCancel,   // pointer: the system took the touch away; no click may come of it
    Key,           // key, down
    Acceleration,  // acceleration in g, from a sensor or a script
    FocusLost,     // everything held is let go
};

struct RawInputEvent {
    RawInputType type = RawInputType::MouseMove;
    int pointer = 0;
    int button = 0;
    bool down = false;
    KeyCode key = KeyCode::None;
    Vector2 position;
    Vector2 wheel;
    Vector3 acceleration;

    static RawInputEvent MouseMove(Vector2 position);
    static RawInputEvent MouseButton(int button, bool down, Vector2 position);
    static RawInputEvent MouseWheel(Vector2 notches);
    static RawInputEvent TouchDown(int pointer, Vector2 position);
    static RawInputEvent TouchMove(int pointer, Vector2 position);
    static RawInputEvent TouchUp(int pointer, Vector2 position);
    static RawInputEvent TouchCancel(int pointer);
    static RawInputEvent Key(KeyCode key, bool down);
    static RawInputEvent Acceleration(Vector3 g);
    static RawInputEvent FocusLost();

    bool operator==(const RawInputEvent&) const = default;
    std::string ToString() const;  // for logs and test failure messages
};

}  // namespace engine
