/*
 * Builds raw input events, one factory per kind, and prints them as text. Each factory starts from
 * a default event and sets just the fields its kind uses. Since equality compares every field, two
 * events made by the same factory with equal arguments compare equal whatever their kind. Nothing
 * is validated here: button numbers, pointer ids and positions pass through as given.
 */
#include "engine/input/RawInputEvent.h"

#include "engine/core/Log.h"

namespace engine {

RawInputEvent RawInputEvent::MouseMove(Vector2 p) {
    RawInputEvent e;
    e.type = RawInputType::MouseMove;
    e.position = p;
    return e;
}

RawInputEvent RawInputEvent::MouseButton(int button, bool down, Vector2 p) {
    RawInputEvent e;
    e.type = RawInputType::MouseButton;
    e.button = button;
    e.down = down;
    e.position = p;
    return e;
}

RawInputEvent RawInputEvent::MouseWheel(Vector2 notches) {
    RawInputEvent e;
    e.type = RawInputType::MouseWheel;
    e.wheel = notches;
    return e;
}

RawInputEvent RawInputEvent::TouchDown(int pointer, Vector2 p) {
    RawInputEvent e;
    e.type = RawInputType::TouchDown;
    e.pointer = pointer;
    // Equality sees this flag too: a TouchDown assembled by hand with down left false differs from
    // one made here.
    e.down = true;
    e.position = p;
    return e;
}

RawInputEvent RawInputEvent::TouchMove(int pointer, Vector2 p) {
    RawInputEvent e;
    e.type = RawInputType::TouchMove;
    e.pointer = pointer;
    e.position = p;
    return e;
}

// Leaves down at its default false, the opposite of TouchDown.
RawInputEvent RawInputEvent::TouchUp(int pointer, Vector2 p) {
    RawInputEvent e;
    e.type = RawInputType::TouchUp;
    e.pointer = pointer;
    e.position = p;
    return e;
}

// Takes no position, so the field keeps its default and says nothing about where the finger was.
RawInputEvent RawInputEvent::TouchCancel(int pointer) {
    RawInputEvent e;
    e.type = RawInputType::TouchCancel;
    e.pointer = pointer;
    return e;
}

RawInputEvent RawInputEvent::Key(KeyCode key, bool down) {
    RawInputEvent e;
    e.type = RawInputType::Key;
    e.key = key;
    e.down = down;
    return e;
}

RawInputEvent RawInputEvent::Acceleration(Vector3 g) {
    RawInputEvent e;
    e.type = RawInputType::Acceleration;
    e.acceleration = g;
    return e;
}

RawInputEvent RawInputEvent::FocusLost() {
    RawInputEvent e;
    e.type = RawInputType::FocusLost;
    return e;
}

// Prints the fields that matter to the type and not the rest, so unequal events can give the same
// text, for instance two touches that differ just in down.
std::string RawInputEvent::ToString() const {
    auto pos = [&] { return Str("(", position.x, ", ", position.y, ")"); };
    switch (type) {
        case RawInputType::MouseMove: return Str("MouseMove ", pos());
        case RawInputType::MouseButton: return Str("MouseButton ", button, down ? " down " : " up ", pos());
        case RawInputType::MouseWheel: return Str("MouseWheel (", wheel.x, ", ", wheel.y, ")");
        case RawInputType::TouchDown: return Str("TouchDown ", pointer, " ", pos());
        case RawInputType::TouchMove: return Str("TouchMove ", pointer, " ", pos());
        case RawInputType::TouchUp: return Str("TouchUp ", pointer, " ", pos());
        case RawInputType::TouchCancel: return Str("TouchCancel ", pointer);
        case RawInputType::Key: return Str("Key ", KeyCodeName(key), down ? " down" : " up");
        case RawInputType::Acceleration:
            return Str("Acceleration (", acceleration.x, ", ", acceleration.y, ", ", acceleration.z, ")");
        case RawInputType::FocusLost: return "FocusLost";
    }
    // Reached when type holds a value outside the enumerators; the switch has no default.
    return "?";
}

}  // namespace engine
