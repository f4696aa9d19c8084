#pragma once
// Input devices as per-frame state. Raw events (from SDL through HandleSdlEvent, or injected by
// tests and the scenario runner) wait in a queue; once per frame, in the Input phase, Update()
// applies them in order and the frame's state stays fixed until the next Update.
//
// Press and release within one frame are never lost. Each button, key and pointer changes at most
// once per direction per frame: an event that would give it a second transition in the same frame
// (a release right after its press, or a press right after its release) stops the frame's
// processing there, and it and everything after it wait for the next frame. So a click that
// fits in one frame reads as down (and held) this frame and up the next, and a touch as Began,
// then Ended — every reader sees both edges in their usual order.
//
// Pointers: the mouse is pointer -1; fingers are 0, 1, ...; fingers pinned with the mouse are -2,
// -3, ... Positions are screen pixels with the origin at the bottom-left, y up. Mouse button 0 and
// MousePosition follow the primary pointer: the mouse, or on touch screens the first finger down
// while no other was.
//
// Pinned fingers give a mouse the second finger that multi-touch play needs, as the arrow keys
// stand in for tilting. A right-press (or Ctrl+left-press, for touchpads) away from the pinned
// fingers puts one down there; it follows the drag and stays pressed when the button is let go,
// while the left button is the other finger. A right-press on a pinned finger grabs it: a drag
// moves it, and letting go without having moved lifts it. They are touch-like pointers (isTouch)
// in Pointers(), so the event system sees several fingers, but not in Touches(), which are the
// touch screen's; touch events never create or move one. A Ctrl+left-press does the right
// button's work and does not press the mouse pointer. Losing focus ends a drag but leaves them
// pressed: they are placed, not held.
//
// The state belongs to the current engine: a new engine starts with no input, no override and the
// stand-in's defaults, and the sensor closes with the engine that opened it.
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/input/AccelerationStandIn.h"
#include "engine/input/KeyCode.h"
#include "engine/input/PointerRecord.h"
#include "engine/input/RawInputEvent.h"

union SDL_Event;

namespace engine {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

const char* TouchPhaseName(TouchPhase phase);

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // since the last frame
    TouchPhase phase = TouchPhase::Canceled;
};

class Input {
public:
    // Adds the Update hook to the engine's Input phase. Attach before the event system so that it
    // reads this frame's state. The hook runs while the returned handle lives.
    static PhaseHook Attach(Engine& engine);
    // Applies queued events; Attach's hook calls it with the frame's real delta.
    static void Update(float realDelta);

    // --- feeding ------------------------------------------------------------------------------
    // Translates and queues an SDL event; true when it was input. Window size changes also
    // update Screen.
    static bool HandleSdlEvent(const SDL_Event& event);
    static void Enqueue(const RawInputEvent& event);
    static size_t QueuedEventCount();

    // --- mouse and primary pointer ------------------------------------------------------------
    // Buttons 0 left, 1 right, 2 middle; others read false (with a warning).
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 MousePosition();
    static Vector2 MouseScrollDelta();  // wheel notches this frame
    static bool MousePresent();         // a mouse has reported since the last Reset

    // --- touches ------------------------------------------------------------------------------
    // Fingers down this frame, including those that ended this frame.
    static int TouchCount();
    static Touch GetTouch(int index);  // out of range: a warning and a Canceled touch at 0,0
    static const std::vector<Touch>& Touches();

    // What the event system reads each frame: every pointer with its transitions.
    static const std::vector<PointerRecord>& Pointers();

    // --- fingers pinned with the mouse --------------------------------------------------------
    struct PinnedFinger {
        int id = -2;
        Vector2 position;
        bool grabbed = false;  // a button is moving it
    };
    // The ones pressed now, for the player to draw a marker on each.
    static const std::vector<PinnedFinger>& PinnedFingers();
    // Screen pixels: the marker's radius and how near a press must be to grab one (45 at a
    // 1080-pixel shorter side, in proportion on other screens).
    static float PinnedFingerRadius();

    // --- keyboard -----------------------------------------------------------------------------
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKeyDown();

    // --- acceleration -------------------------------------------------------------------------
    // In g like a phone: lying flat, screen up, reads about (0, 0, -1). The override when set,
    // else the latest sensor reading (real or injected), else the keyboard stand-in: arrow keys
    // tilt; S or a quick back-and-forth of the wheel shakes. Right-drags do not shake: the right
    // button places and moves pinned fingers, and a two-finger level's right-drag that also
    // shook the phone would be a trap of our own making.
    static Vector3 Acceleration();
    static void SetAccelerationOverride(std::optional<Vector3> g);
    static AccelerationStandIn& StandIn();
    static void SetShakeGesturesEnabled(bool on);  // the wheel wiggle; the S key always shakes
    // Opens the first accelerometer SDL knows of; false when there is none (any desktop).
    static bool OpenAccelerometer();
    static bool HasAccelerometer();
};

}  // namespace engine
