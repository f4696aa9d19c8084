#pragma once
// Pointer events for the UI. Each frame the event system takes Input's pointer records as they are
// (FeedFromInput, or ProcessPointers for records made by hand), ray casts what lies under each
// pointer and sends enter, exit, down, up, click and drag events to handler interfaces mixed into
// behaviours.
//
// Rules kept here:
// - Every pointer is separate (touch ids): two fingers may each drag their own element.
// - What lies under a pointer is ray cast again every frame; the element that is no longer hit
//   gets its exit and the one now hit its enter, also while something is being dragged.
// - On touch, enter comes with the press and exit with the release (after the end of a drag).
// - Down goes to the nearest handler up the hierarchy (or the nearest click handler); that object
//   gets the up. A click follows when the release lands on the same handler and no drag started.
// - A drag begins once the pointer is `dragThreshold` screen pixels from the press position. It
//   stays with the object it began on, even when that object stops taking ray casts. When the
//   drag handler is not the pressed object, the pressed object gets its up at the start of the drag.
// - The delta of a drag event is the movement since the previous drag event (the first one
//   counts from the press), so adding up deltas follows the finger exactly. Otherwise the delta is
//   the movement since the previous frame.
// Drag threshold: 10 screen pixels by default, scaled by dpi / 160 when the platform gives a dpi
// (SetDragThresholdForDpi), so that it is the same physical distance on dense phone screens.
#include <functional>
#include <map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/PointerRecord.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {

class Reflector;

class Graphic;

enum class PointerButton { Left, Right, Middle };

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Vector2 screenPosition;
    Vector3 worldPosition;
    Vector2 localPosition;  // in the hit graphic's rect
    bool IsValid() const { return gameObject.Get() != nullptr; }
};

class PointerEventData {
public:
    int pointerId = -1;
    Vector2 position;
    Vector2 pressPosition;
    Vector2 delta;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> lastPress;
    Ref<GameObject> pointerDrag;
    PointerButton button = PointerButton::Left;
    int clickCount = 0;
    double clickTime = -1;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;  // a potential-drag handler may switch it off
    bool isTouch = false;
    std::vector<Ref<GameObject>> hovered;

    GameObject* CurrentObject() const { return pointerCurrentRaycast.gameObject.Get(); }
};

enum class EventTriggerType {
    PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick,
    InitializePotentialDrag, BeginDrag, Drag, EndDrag, Drop
};

struct IPointerEnterHandler { static constexpr auto kKind = EventTriggerType::PointerEnter; virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData&) = 0; };
struct IPointerExitHandler { static constexpr auto kKind = EventTriggerType::PointerExit; virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData&) = 0; };
struct IPointerDownHandler { static constexpr auto kKind = EventTriggerType::PointerDown; virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData&) = 0; };
struct IPointerUpHandler { static constexpr auto kKind = EventTriggerType::PointerUp; virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData&) = 0; };
struct IPointerClickHandler { static constexpr auto kKind = EventTriggerType::PointerClick; virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData&) = 0; };
struct IInitializePotentialDragHandler { static constexpr auto kKind = EventTriggerType::InitializePotentialDrag; virtual ~IInitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData&) = 0; };
struct IBeginDragHandler { static constexpr auto kKind = EventTriggerType::BeginDrag; virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData&) = 0; };
struct IDragHandler { static constexpr auto kKind = EventTriggerType::Drag; virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData&) = 0; };
struct IEndDragHandler { static constexpr auto kKind = EventTriggerType::EndDrag; virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData&) = 0; };
struct IDropHandler { static constexpr auto kKind = EventTriggerType::Drop; virtual ~IDropHandler() = default; virtual void OnDrop(PointerEventData&) = 0; };

// A component that implements many handler interfaces but only wants some events (EventTrigger):
// the handler search skips it for the kinds it does not want.
struct IEventFilter {
    virtual ~IEventFilter() = default;
    virtual bool WantsEvent(EventTriggerType kind) const = 0;
};

namespace ExecuteEvents {
template <class H>
bool IsHandler(Component* c) {
    auto* h = dynamic_cast<H*>(c);
    if (!h || c->IsDestroying()) return false;
    if (c->IsBehaviour() && !static_cast<Behaviour*>(c)->IsActiveAndEnabled()) return false;
    if (auto* f = dynamic_cast<IEventFilter*>(c); f && !f->WantsEvent(H::kKind)) return false;
    return true;
}

template <class H>
bool HasHandler(const GameObject* go) {
    if (!go || !go->ActiveInHierarchy()) return false;
    for (auto& c : go->Components())
        if (IsHandler<H>(c.get())) return true;
    return false;
}

// Sends the event to every handler on `go`; true when there was one.
template <class H>
bool Execute(GameObject* go, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
    if (!go || !go->ActiveInHierarchy()) return false;
    std::vector<Ref<Component>> targets;
    for (auto& c : go->Components())
        if (IsHandler<H>(c.get())) targets.emplace_back(c.get());
    for (auto& t : targets)
        if (Component* c = t.Get(); c && IsHandler<H>(c)) (dynamic_cast<H*>(c)->*fn)(data);
    return !targets.empty();
}

// The nearest object from `go` upwards with a handler.
template <class H>
GameObject* GetEventHandler(GameObject* go) {
    for (Transform* t = go ? go->GetTransform() : nullptr; t; t = t->GetParent())
        if (HasHandler<H>(t->GetGameObject())) return t->GetGameObject();
    return nullptr;
}

template <class H>
GameObject* ExecuteHierarchy(GameObject* go, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
    GameObject* target = GetEventHandler<H>(go);
    if (target) Execute<H>(target, data, fn);
    return target;
}
}  // namespace ExecuteEvents

class EventSystem : public Behaviour {
public:
    void Reflect(Reflector& r);
    static constexpr int kMousePointerId = -1;
    static constexpr float kDefaultDragThreshold = 10;

    // The most recently enabled event system, or null.
    static EventSystem* Current();
    void OnEnable() override;
    void OnDisable() override;

    // One frame of pointer input. A cancelled record, or a pressed pointer missing from the list, is
    // cancelled: up and end of drag without a click, then its exits. With `skipMouse` the mouse
    // record is left out (something drawn over the UI, the debug GUI, has taken it).
    void ProcessPointers(const std::vector<PointerRecord>& pointers, bool skipMouse = false);
    // The frame's step for the current event system (if any), from Input's records of this
    // frame: run it in the Input phase after Input's update. The player and the tests share it.
    static void FeedFromInput(bool skipMouse = false);

    bool IsPointerOverGameObject(int pointerId) const;
    bool IsPointerOverGameObject() const;  // any pointer
    const PointerEventData* GetPointerData(int pointerId) const;

    float GetDragThreshold() const { return m_DragThreshold; }
    void SetDragThreshold(float pixels);
    void SetDragThresholdForDpi(float dpi);

    // Top-most first, over every root canvas.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) const;
    RaycastResult Raycast(Vector2 screenPosition) const;

private:
    struct PointerState {
        PointerEventData data;
        Vector2 lastPosition;
        Vector2 lastDragPosition;
        bool pressed = false;
        bool ended = false;  // kept one frame so that IsPointerOverGameObject still answers
    };
    void Process(PointerState& st, const PointerRecord& r);
    void Press(PointerState& st);
    void Drag(PointerState& st);
    void Release(PointerState& st, bool cancelled);
    void Cancel(PointerState& st);
    static void EnterExit(PointerEventData& data, GameObject* newEnter);

    std::map<int, PointerState> m_Pointers;
    // Click counting outlives a touch: the next touch with the same id may be a double tap.
    struct ClickMemory {
        Ref<GameObject> lastPress;
        double clickTime = -1;
        int clickCount = 0;
    };
    std::map<int, ClickMemory> m_Clicks;
    float m_DragThreshold = kDefaultDragThreshold;
};

}  // namespace engine
