/*
 * Turns queued raw events into per-frame input state for mouse, fingers, keys and acceleration,
 * all of it kept per engine. Events arrive through HandleSdlEvent or Enqueue and wait in a queue;
 * once per frame Update clears the last frame's edges, applies events in order until one has to
 * wait, and rebuilds the lists that the getters return. An event waits when its button, key or
 * finger already had a transition this frame, so a quick tap still shows as a press and then a
 * release. Mouse gestures can also pin simulated fingers to the screen, which are reported as
 * touch pointers.
 */
#include "engine/input/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <deque>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/Screen.h"

namespace engine {

namespace {

// Mouse buttons use their index, 0 to 2, directly as their channel.
constexpr int kMouseButtons = 3;
// Channels: one per thing that can be pressed, for the one-transition-per-frame rule.
constexpr int kKeyChannel = 16;
constexpr int kTouchChannel = 1000;
constexpr int kPinChannel = 3000;  // minus the pin's id (-2, -3, ...)
// Real fingers have ids from 0 up and the mouse pointer is -1 in BuildViews, so pins count down
// from -2 and clash with neither.
constexpr int kFirstPinId = -2;
constexpr int kMaxPins = 8;
// A pinned finger's reach, as a share of the screen's shorter side: 45 px of a 1080-px phone.
constexpr float kPinRadiusShare = 45.f / 1080.f;
// How far a press on a pinned finger may wander and still be the click that lifts it, in radii.
constexpr float kPinClickSlop = 0.3f;

// held lasts from press to release, while down and up are edges that BeginFrame clears after one
// frame.
struct Button {
    bool held = false, down = false, up = false;
};

// The defaults describe a finger that has just landed, so adding one takes no more than its id and
// the position twice.
struct TouchState {
    int id = 0;
    Vector2 position, previous;
    bool held = true, down = true, up = false, canceled = false;
};

struct PinState {
    int id = kFirstPinId;
    Vector2 position, previous;
    bool held = true, down = true, up = false;
};

// A button at work on a pinned finger, from its press to its release.
struct PinGesture {
    int pin = 0;
    bool grabbed = false;  // an existing pin (a click lifts it), not one this press put down
    bool moved = false;
    Vector2 start;   // the mouse at the press
    Vector2 offset;  // pin minus mouse, so a grabbed pin does not jump to the cursor
};

// Gestures: the right button, and the left button while Ctrl was down at its press.
constexpr int kRightGesture = 0, kCtrlLeftGesture = 1;

// Per engine (CurrentState).
struct InputState {
    InputState() = default;
    // Not copyable because it owns the open sensor, which two copies would both close.
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;
    ~InputState() { CloseSensor(); }

    void CloseSensor() {
        // The null check lets this run with no sensor or a second time. When one is open, closing
        // it comes before the subsystem that serves it, matching the init in OpenAccelerometer.
        if (!sensor) return;
        SDL_SensorClose(sensor);
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
        sensor = nullptr;
    }

    // Events not yet applied, oldest first; what has to wait stays here across frames.
    std::deque<RawInputEvent> queue;
    SdlInputTranslator translator;
    std::vector<int> changed;  // channels that had a transition this frame

    std::array<Button, kMouseButtons> mouse;
    Vector2 mousePosition, mousePrevious;
    bool mousePresent = false;
    Vector2 wheel;
    Vector2 primaryPosition;  // the mouse, or the primary finger while it is down
    // Still set during the frame in which that finger ends, so its release can be read as a mouse
    // button up. BeginFrame drops it once the finger is gone.
    std::optional<int> primaryTouch;

    std::vector<TouchState> touches;  // in the order they began
    std::vector<PinState> pins;       // in the order they were put down
    // Indexed by kRightGesture and kCtrlLeftGesture; both can be at work at once, each on a
    // different pin.
    std::array<std::optional<PinGesture>, 2> gestures;
    std::array<Button, size_t(KeyCode::Count)> keys;

    std::optional<Vector3> accelerationOverride;
    std::optional<Vector3> sensorReading;
    Vector3 acceleration{0, 0, -1};
    AccelerationStandIn standIn;
    bool shakeGestures = true;
    SDL_Sensor* sensor = nullptr;

    // The three lists below are rebuilt by each Update. The getters hand out references to them,
    // so contents seen through such a reference change with the next frame.
    std::vector<Touch> touchView;
    std::vector<PointerRecord> pointers;
    std::vector<Input::PinnedFinger> pinView;
    bool warnedButton = false;
};

InputState& S() { return CurrentState<InputState>(); }

bool Changed(int channel) {
    auto& c = S().changed;
    return std::find(c.begin(), c.end(), channel) != c.end();
}

// The pointer leads into a vector, so it must not be kept across adding or erasing a touch. A
// finger that ended this frame is still found; callers check held.
TouchState* FindTouch(int id) {
    for (auto& t : S().touches)
        if (t.id == id) return &t;
    return nullptr;
}

PinState* FindPin(int id) {
    for (auto& p : S().pins)
        if (p.id == id) return &p;
    return nullptr;
}

// On a 1920 x 1080 screen this is 45 pixels, on 1280 x 720 it is 30.
float PinRadius() { return kPinRadiusShare * float(std::min(Screen::Width(), Screen::Height())); }

void MoveMouse(Vector2 p) {
    InputState& s = S();
    for (auto& g : s.gestures) {
        if (!g) continue;
        PinState* pin = FindPin(g->pin);
        if (!pin || !pin->held) continue;
        // The flag sticks: a press that wandered out and came back is a drag, not a click. At a
        // radius of 45 the limit is 13.5 pixels.
        if ((p - g->start).Magnitude() > kPinClickSlop * PinRadius()) g->moved = true;
        pin->position = p + g->offset;
    }
    s.mousePosition = p;
    s.primaryPosition = p;
    s.mousePresent = true;
}

// Press or release of a button or key. False when it must wait for the next frame.
bool ApplyEdge(Button& b, int channel, bool down) {
    if (b.held == down) return true;  // repeated state: no transition
    // A press and release queued together apply the press now and return false for the release,
    // which then shows up next frame.
    if (Changed(channel)) return false;
    S().changed.push_back(channel);
    b.held = down;
    (down ? b.down : b.up) = true;
    return true;
}

bool ApplyFocusLost() {
    InputState& s = S();
    // All channels are checked before anything changes. Releasing some and then finding one that
    // must wait would leave the event half applied, and it would be applied again next frame.
    for (int i = 0; i < kMouseButtons; ++i)
        if (s.mouse[size_t(i)].held && Changed(i)) return false;
    for (size_t k = 0; k < s.keys.size(); ++k)
        if (s.keys[k].held && Changed(kKeyChannel + int(k))) return false;
    for (auto& t : s.touches)
        if (t.held && Changed(kTouchChannel + t.id)) return false;
    for (auto& g : s.gestures) g.reset();  // the pins stay where they are, pressed
    // Buttons and keys that are not held pass through ApplyEdge without a transition, so no up
    // edge appears for them.
    for (int i = 0; i < kMouseButtons; ++i) ApplyEdge(s.mouse[size_t(i)], i, false);
    for (size_t k = 0; k < s.keys.size(); ++k) ApplyEdge(s.keys[k], kKeyChannel + int(k), false);
    for (auto& t : s.touches) {
        if (!t.held) continue;
        s.changed.push_back(kTouchChannel + t.id);
        t.held = false;
        // Fingers are canceled rather than ended, since nobody lifted them; PhaseOf checks
        // canceled before up.
        t.up = t.canceled = true;
    }
    return true;
}

bool CtrlHeld() {
    const auto& k = S().keys;
    return k[size_t(KeyCode::LeftControl)].held || k[size_t(KeyCode::RightControl)].held;
}

// The press or release of a gesture's button at `at`, before the mouse moves there. False when it
// has to wait for the next frame (and nothing was applied).
bool ApplyPinGesture(int slot, bool down, Vector2 at) {
    InputState& s = S();
    std::optional<PinGesture>& g = s.gestures[size_t(slot)];
    if (!down) {
        if (!g) return true;
        PinState* pin = FindPin(g->pin);
        if (pin && pin->held) {
            // The release point is tested as well, because the mouse has not been moved to it yet
            // and the last stretch would otherwise be missed.
            bool moved = g->moved || (at - g->start).Magnitude() > kPinClickSlop * PinRadius();
            if (g->grabbed && !moved) {
                // A pin has its own channel, so one put down this frame cannot also be lifted in
                // it.
                int channel = kPinChannel - pin->id;
                if (Changed(channel)) return false;
                s.changed.push_back(channel);
                pin->held = false;
                pin->up = true;
            } else {
                // A dragged pin, or one this press created, stays on the screen at the release
                // point.
                pin->position = at + g->offset;
            }
        }
        g.reset();
        return true;
    }
    if (g) return true;  // a repeated press
    // The nearest pinned finger in reach that the other gesture is not moving.
    const PinState* nearest = nullptr;
    // Starting at the radius rules out pins beyond reach. The <= below means that of two equally
    // near pins the later one wins.
    float best = PinRadius();
    for (const auto& p : s.pins) {
        if (!p.held) continue;
        const auto& other = s.gestures[size_t(1 - slot)];
        if (other && other->pin == p.id) continue;
        float d = (p.position - at).Magnitude();
        if (d <= best) best = d, nearest = &p;
    }
    if (nearest) {
        // A pin at (100, 100) pressed at (90, 104) gets the offset (10, -4); moving the mouse to
        // (200, 204) then puts it at (210, 200).
        g = PinGesture{nearest->id, true, false, at, nearest->position - at};
        return true;
    }
    // Returning true uses the press up instead of blocking the queue. No gesture starts, so the
    // matching release finds nothing to do.
    if (int(s.pins.size()) >= kMaxPins) {
        Log::Warning(Str("input: ", kMaxPins, " fingers are pinned already; right-click one to lift it"));
        return true;
    }
    // The first free id is taken: with -2 and -4 in use, the new pin gets -3.
    int id = kFirstPinId;
    while (FindPin(id)) --id;  // a pin lifted this frame keeps its id until the next
    s.changed.push_back(kPinChannel - id);
    s.pins.push_back({id, at, at});
    g = PinGesture{id, false, false, at, {}};
    return true;
}

// Applies one event; false when it has to wait for the next frame (and nothing was applied).
bool Apply(const RawInputEvent& e) {
    InputState& s = S();
    switch (e.type) {
        case RawInputType::MouseMove: MoveMouse(e.position); return true;
        case RawInputType::MouseButton: {
            // Unusable events return true so that they are dropped. Returning false would keep
            // them at the head of the queue and hold up everything behind them.
            if (e.button < 0 || e.button >= kMouseButtons) {
                Log::Warning(Str("input: ignoring mouse button ", e.button));
                return true;
            }
            Button& b = s.mouse[size_t(e.button)];
            // Checked before the pins are touched, so that ApplyEdge at the end of this case
            // cannot fail after the gesture has been applied.
            if (b.held != e.down && Changed(e.button)) return false;
            // The left button works the pins from a press made with Ctrl down to its release, and
            // the mouse pointer stays up meanwhile.
            bool ctrlGesture = s.gestures[kCtrlLeftGesture].has_value();
            if (e.button == 0 && (ctrlGesture || (e.down && !b.held && CtrlHeld()))) {
                // True for the press that starts the gesture and the release that ends it, false
                // for a repeated press in between.
                bool toggles = e.down != ctrlGesture;
                // The button's held flag stays false during a Ctrl gesture, so the check above
                // does not notice its release. This one makes a press and release in the same
                // frame take two frames.
                if (toggles && Changed(e.button)) return false;
                if (!ApplyPinGesture(kCtrlLeftGesture, e.down, e.position)) return false;
                if (toggles) s.changed.push_back(e.button);  // the button's one edge this frame
                MoveMouse(e.position);
                return true;
            }
            // The right button does both jobs: it works the pins and is still reported as a normal
            // button. The gesture goes first because it may have to wait, and by then the mouse
            // must not have moved.
            if (e.button == 1 && b.held != e.down && !ApplyPinGesture(kRightGesture, e.down, e.position)) return false;
            MoveMouse(e.position);
            return ApplyEdge(b, e.button, e.down);
        }
        case RawInputType::MouseWheel:
            // The wheel has no held state, so notches within a frame add up and never wait.
            s.wheel += e.wheel;
            s.mousePresent = true;
            if (s.shakeGestures) s.standIn.AddWheel(e.wheel);
            return true;
        case RawInputType::TouchDown: {
            if (e.pointer < 0) {
                Log::Warning(Str("input: ignoring touch with pointer id ", e.pointer));
                return true;
            }
            if (TouchState* t = FindTouch(e.pointer)) {
                if (!t->held) return false;  // that finger ended this frame; the new one begins next frame
                t->position = e.position;    // a repeated down is a move
                if (s.primaryTouch == e.pointer) s.primaryPosition = e.position;
                return true;
            }
            if (Changed(kTouchChannel + e.pointer)) return false;
            s.changed.push_back(kTouchChannel + e.pointer);
            // Taken before the new finger is added, which would otherwise count itself. A finger
            // that lands while another is held does not become primary, even after the first one
            // lifts.
            bool anyHeld = std::any_of(s.touches.begin(), s.touches.end(), [](auto& t) { return t.held; });
            s.touches.push_back({e.pointer, e.position, e.position});
            if (!anyHeld && !s.primaryTouch) {
                s.primaryTouch = e.pointer;
                s.primaryPosition = e.position;
            }
            return true;
        }
        case RawInputType::TouchMove: {
            TouchState* t = FindTouch(e.pointer);
            // Moves of unknown or already ended fingers are dropped without a warning; a finger
            // canceled by a focus loss can still send them.
            if (!t || !t->held) return true;
            t->position = e.position;
            if (s.primaryTouch == e.pointer) s.primaryPosition = e.position;
            return true;
        }
        case RawInputType::TouchUp:
        case RawInputType::TouchCancel: {
            TouchState* t = FindTouch(e.pointer);
            if (!t || !t->held) return true;
            int channel = kTouchChannel + e.pointer;
            if (Changed(channel)) return false;
            s.changed.push_back(channel);
            t->held = false;
            t->up = true;
            t->canceled = e.type == RawInputType::TouchCancel;
            // A cancel keeps the last known position, as its own is not used.
            if (!t->canceled) {
                t->position = e.position;
                if (s.primaryTouch == e.pointer) s.primaryPosition = e.position;
            }
            return true;
        }
        case RawInputType::Key: {
            // None and Count are not real keys, and values from Count up would index past the
            // array.
            if (e.key == KeyCode::None || e.key >= KeyCode::Count) {
                Log::Warning(Str("input: ignoring key ", int(e.key)));
                return true;
            }
            return ApplyEdge(s.keys[size_t(e.key)], kKeyChannel + int(e.key), e.down);
        }
        // The latest reading replaces earlier ones and stays in force on frames without a new one.
        case RawInputType::Acceleration: s.sensorReading = e.acceleration; return true;
        case RawInputType::FocusLost: return ApplyFocusLost();
    }
    return true;
}

void BeginFrame() {
    InputState& s = S();
    s.changed.clear();
    for (auto& b : s.mouse) b.down = b.up = false;
    for (auto& k : s.keys) k.down = k.up = false;
    // Ended fingers lived through one frame so that their end could be seen. They go now, before
    // new events, which frees their ids for the next touch.
    std::erase_if(s.touches, [](const TouchState& t) { return !t.held; });
    for (auto& t : s.touches) {
        // Deltas are measured from where the last frame ended, however many moves this frame
        // brings.
        t.previous = t.position;
        t.down = false;
    }
    // Has to follow the erase above, which is what makes the lookup fail.
    if (s.primaryTouch && !FindTouch(*s.primaryTouch)) s.primaryTouch.reset();
    std::erase_if(s.pins, [](const PinState& p) { return !p.held; });
    for (auto& p : s.pins) {
        p.previous = p.position;
        p.down = false;
    }
    s.mousePrevious = s.mousePosition;
    s.wheel = {};
}

TouchPhase PhaseOf(const TouchState& t) {
    // The order matters: a finger that lands and moves in one frame is Began, and one that moves
    // and lifts is Ended.
    if (t.canceled) return TouchPhase::Canceled;
    if (t.up) return TouchPhase::Ended;
    if (t.down) return TouchPhase::Began;
    return t.position == t.previous ? TouchPhase::Stationary : TouchPhase::Moved;
}

void BuildViews() {
    InputState& s = S();
    s.touchView.clear();
    s.pointers.clear();
    // Until a mouse event has come there is no mouse pointer, so a touch-only device lists fingers
    // alone.
    if (s.mousePresent) {
        const Button& b = s.mouse[0];
        PointerRecord r;
        r.id = -1;
        r.position = s.mousePosition;
        r.delta = s.mousePosition - s.mousePrevious;
        r.downThisFrame = b.down;
        r.upThisFrame = b.up;
        r.held = b.held;
        s.pointers.push_back(r);
    }
    // Fingers and pinned fingers alike reach the event system as touches.
    auto touchRecord = [](int id, Vector2 position, Vector2 previous, bool down, bool up, bool held, bool canceled) {
        PointerRecord r;
        r.id = id;
        r.position = position;
        r.delta = position - previous;
        r.downThisFrame = down;
        r.upThisFrame = up;
        r.held = held;
        r.canceled = canceled;
        r.isTouch = true;
        return r;
    };
    for (const auto& t : s.touches) {
        // Pins are left out of the touch list, so TouchCount and GetTouch see real fingers while
        // Pointers also carries the pinned ones.
        s.touchView.push_back({t.id, t.position, t.position - t.previous, PhaseOf(t)});
        s.pointers.push_back(touchRecord(t.id, t.position, t.previous, t.down, t.up, t.held, t.canceled));
    }
    s.pinView.clear();
    for (const auto& p : s.pins) {
        s.pointers.push_back(touchRecord(p.id, p.position, p.previous, p.down, p.up, p.held, false));
        bool grabbed = std::any_of(s.gestures.begin(), s.gestures.end(), [&](auto& g) { return g && g->pin == p.id; });
        // A pin lifted this frame still sends its up record above but is no longer listed as
        // pinned. Here grabbed means any gesture holds it, including the press that put it down.
        if (p.held) s.pinView.push_back({p.id, p.position, grabbed});
    }
}

const TouchState* PrimaryTouch() {
    return S().primaryTouch ? FindTouch(*S().primaryTouch) : nullptr;
}

bool ValidButton(int button) {
    if (button >= 0 && button < kMouseButtons) return true;
    // Warns once per engine, since a bad index is likely to be asked for every frame.
    if (!S().warnedButton) {
        S().warnedButton = true;
        Log::Warning(Str("input: there is no mouse button ", button, " (0 left, 1 right, 2 middle)"));
    }
    return false;
}

bool ValidKey(KeyCode key) { return key > KeyCode::None && key < KeyCode::Count; }

}  // namespace

const char* TouchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    // Reached for a value outside the enum.
    return "Canceled";
}

PhaseHook Input::Attach(Engine& engine) {
    // Real time is passed, so shakes and wheel gaps keep running at time scale 0.
    return engine.AddPhaseHook(FramePhase::Input, [] { Input::Update(Time::UnscaledDeltaTime()); });
}

void Input::Update(float realDelta) {
    InputState& s = S();
    BeginFrame();
    s.standIn.Advance(realDelta);
    size_t applied = 0;
    while (applied < s.queue.size() && Apply(s.queue[applied])) ++applied;
    // Removes just the applied front. With down, up, move queued, down is applied while up and
    // move both wait, which keeps their order.
    s.queue.erase(s.queue.begin(), s.queue.begin() + std::ptrdiff_t(applied));

    // Runs after the queue, so a key pressed this frame shakes in the same frame.
    if (s.keys[size_t(KeyCode::S)].down) s.standIn.Shake();
    if (s.sensorReading) {
        s.acceleration = *s.sensorReading;
    } else {
        auto held = [&](KeyCode k) { return s.keys[size_t(k)].held; };
        s.acceleration = s.standIn.Value(held(KeyCode::LeftArrow), held(KeyCode::RightArrow),
                                         held(KeyCode::UpArrow), held(KeyCode::DownArrow));
    }
    // Comes last so that the lists show the state after this frame's events.
    BuildViews();
}

bool Input::HandleSdlEvent(const SDL_Event& event) {
    InputState& s = S();
    // Size changes take effect at once instead of being queued, and return false because they are
    // not input.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        if (SDL_Window* w = SDL_GetWindowFromID(event.window.windowID)) {
            Screen::SyncFromWindow(w);
        } else if (event.window.data1 > 0 && event.window.data2 > 0) {
            // Without a window to ask, the event's size is scaled to pixels: 540 x 960 at 2 pixels
            // per point becomes 1080 x 1920.
            float scale = Screen::PixelsPerPoint();
            Screen::SetSize(int(float(event.window.data1) * scale), int(float(event.window.data2) * scale));
        }
        return false;
    }
    std::vector<RawInputEvent> raw;
    if (!s.translator.Translate(event, raw)) return false;
    // One SDL event may yield several raw events; they are queued in the order given.
    for (const auto& e : raw) s.queue.push_back(e);
    return true;
}

void Input::Enqueue(const RawInputEvent& event) { S().queue.push_back(event); }
size_t Input::QueuedEventCount() { return S().queue.size(); }

bool Input::GetMouseButtonDown(int button) {
    if (!ValidButton(button)) return false;
    // The primary finger doubles as the left button, so code written for a mouse works with touch;
    // other buttons ignore it.
    const TouchState* p = button == 0 ? PrimaryTouch() : nullptr;
    return S().mouse[size_t(button)].down || (p && p->down);
}

bool Input::GetMouseButton(int button) {
    if (!ValidButton(button)) return false;
    const TouchState* p = button == 0 ? PrimaryTouch() : nullptr;
    return S().mouse[size_t(button)].held || (p && p->held);
}

bool Input::GetMouseButtonUp(int button) {
    if (!ValidButton(button)) return false;
    const TouchState* p = button == 0 ? PrimaryTouch() : nullptr;
    return S().mouse[size_t(button)].up || (p && p->up);
}

Vector2 Input::MousePosition() { return S().primaryPosition; }
Vector2 Input::MouseScrollDelta() { return S().wheel; }
bool Input::MousePresent() { return S().mousePresent; }

int Input::TouchCount() { return int(S().touchView.size()); }

Touch Input::GetTouch(int index) {
    const auto& v = S().touchView;
    if (index < 0 || index >= int(v.size())) {
        Log::Warning(Str("input: no touch ", index, " (", v.size(), " this frame)"));
        // A bad index gives a default Touch and a warning instead of reading past the list.
        return {};
    }
    return v[size_t(index)];
}

const std::vector<Touch>& Input::Touches() { return S().touchView; }
const std::vector<PointerRecord>& Input::Pointers() { return S().pointers; }
const std::vector<Input::PinnedFinger>& Input::PinnedFingers() { return S().pinView; }
float Input::PinnedFingerRadius() { return PinRadius(); }

// ValidKey comes first in these three, so a value out of range returns false before it can index
// the array.
bool Input::GetKey(KeyCode key) { return ValidKey(key) && S().keys[size_t(key)].held; }
bool Input::GetKeyDown(KeyCode key) { return ValidKey(key) && S().keys[size_t(key)].down; }
bool Input::GetKeyUp(KeyCode key) { return ValidKey(key) && S().keys[size_t(key)].up; }

bool Input::AnyKeyDown() {
    // Looks at keyboard keys alone; mouse buttons and touches do not count.
    return std::any_of(S().keys.begin(), S().keys.end(), [](const Button& b) { return b.down; });
}

Vector3 Input::Acceleration() {
    return S().accelerationOverride ? *S().accelerationOverride : S().acceleration;
}

void Input::SetAccelerationOverride(std::optional<Vector3> g) { S().accelerationOverride = g; }
AccelerationStandIn& Input::StandIn() { return S().standIn; }
void Input::SetShakeGesturesEnabled(bool on) { S().shakeGestures = on; }

bool Input::OpenAccelerometer() {
    InputState& s = S();
    // Calling again with a sensor open changes nothing, which keeps the subsystem's init and quit
    // in balance.
    if (s.sensor) return true;
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) {
        Log::Info(Str("input: no sensor support: ", SDL_GetError()));
        return false;
    }
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        if (SDL_Sensor* sensor = SDL_SensorOpen(i)) {
            s.sensor = sensor;
            // SDL sensor events carry this instance id, not the device index used in the loop.
            s.translator.SetAccelerometerSensor(SDL_SensorGetInstanceID(sensor));
            return true;
        }
    }
    // Undoes the init above when no accelerometer could be opened; after a success CloseSensor
    // does it.
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
    return false;
}

bool Input::HasAccelerometer() { return S().sensor != nullptr; }

}  // namespace engine
