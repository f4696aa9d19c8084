/*
 * Turns pointer records into UI events, keeping one state per pointer id between frames.
 * FeedFromInput hands a frame's records to ProcessPointers, which drops the pointers that ended
 * earlier, prepares the canvases and runs Process on each accepted record. Process ray casts first
 * and then calls Press, EnterExit, Drag and Release, in the order in which handlers must see the
 * events. Cancel ends a pointer through the same Release, but without a click or a drop. Enabled
 * systems share one list, and the last live entry is the current one.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {
// Measured from press to press, not from release to press.
constexpr double kDoubleClickSeconds = 0.3;

// Enabled systems, newest last. An entry can turn null when its object goes away, so users of the
// list prune it first.
std::vector<Ref<EventSystem>>& Systems() {
    static std::vector<Ref<EventSystem>> s;
    return s;
}

// Unscaled time keeps the double-click window the same when the game is slowed down. Without an
// engine the clock stands at 0, so repeated presses on one object go on counting up.
double Now() { return Engine::TryCurrent() ? Time::UnscaledTime() : 0.0; }

// Climbs from b to the first object that a also sits under, so that EnterExit can leave shared
// ancestors alone. On null the walks in EnterExit run to the top of the hierarchy.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* t = b->GetTransform(); t; t = t->GetParent())
        if (a->GetTransform()->IsChildOf(t)) return t->GetGameObject();
    return nullptr;
}
}  // namespace

EventSystem* EventSystem::Current() {
    auto& s = Systems();
    // Pruning first makes back() a live system; when the newest one goes, the one enabled before
    // it takes over.
    std::erase_if(s, [](const Ref<EventSystem>& r) { return !r; });
    return s.empty() ? nullptr : s.back().Get();
}

void EventSystem::OnEnable() {
    auto& s = Systems();
    // Removing its own entry first means that enabling again moves this system to the end and
    // never lists it twice.
    std::erase_if(s, [this](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
    s.emplace_back(this);
}

void EventSystem::OnDisable() {
    // Nobody must be left pressed or hovered by a system that stopped listening.
    std::vector<int> ids;
    // Cancel runs handlers, so the ids are copied and each one is looked up again, instead of
    // walking the map while outside code runs.
    for (auto& [id, st] : m_Pointers) ids.push_back(id);
    for (int id : ids)
        if (auto it = m_Pointers.find(id); it != m_Pointers.end()) Cancel(it->second);
    m_Pointers.clear();
    std::erase_if(Systems(), [this](const Ref<EventSystem>& r) { return !r || r.Get() == this; });
}

void EventSystem::SetDragThreshold(float pixels) {
    // Written as a negation so that NaN, for which every comparison is false, is refused as well.
    if (!(pixels >= 0)) {
        Log::Warning(Str("EventSystem: drag threshold must not be negative, got ", pixels));
        return;
    }
    m_DragThreshold = pixels;
}

void EventSystem::SetDragThresholdForDpi(float dpi) {
    if (!(dpi > 0)) {
        Log::Warning(Str("EventSystem: dpi must be positive, got ", dpi));
        return;
    }
    // The factor never drops below 1: 320 dpi gives 20 pixels, while 96 dpi stays at 10.
    m_DragThreshold = kDefaultDragThreshold * std::max(1.f, dpi / 160.f);
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) const {
    std::vector<RaycastResult> hits;
    auto canvases = Canvas::RootCanvases();
    // What is drawn last lies on top, so both the canvases and each canvas's hits are taken in
    // reverse: graphics drawn A, B come out as B, A.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        std::vector<RaycastResult> inCanvas;  // drawing order
        Vector2 world = canvas->ScreenToWorld(screen).XY();
        canvas->WalkGraphics([&](const Canvas::GraphicVisit& v) {
            Graphic* g = v.graphic;
            // A skipped graphic does not stop the search, so the pointer reaches whatever lies
            // beneath it.
            if (!g->GetRaycastTarget() || !v.blocksRaycasts) return;
            if (v.hasClip && !(screen.x >= v.clip.XMin() && screen.x <= v.clip.XMax() && screen.y >= v.clip.YMin() &&
                               screen.y <= v.clip.YMax()))
                return;
            RectTransform* rt = g->GetRectTransform();
            Vector2 local;
            if (!RectTransformUtility::WorldToLocalProjected(rt, world, &local)) return;
            Rect r = rt->GetRect();
            if (local.x < r.XMin() || local.x > r.XMax() || local.y < r.YMin() || local.y > r.YMax()) return;
            // Asked last, with a point already known to be inside the rect; Image uses it to let
            // transparent pixels through.
            if (!g->IsRaycastLocationValid(local)) return;
            RaycastResult h;
            h.gameObject = g->GetGameObject();
            h.graphic = g;
            h.screenPosition = screen;
            h.localPosition = local;
            // Computed back from the local point, so it lies in the graphic's own plane, which
            // need not contain the canvas point.
            h.worldPosition = rt->TransformPoint({local.x, local.y, 0});
            inCanvas.push_back(h);
        });
        hits.insert(hits.end(), inCanvas.rbegin(), inCanvas.rend());
    }
    return hits;
}

RaycastResult EventSystem::Raycast(Vector2 screen) const {
    auto all = RaycastAll(screen);
    return all.empty() ? RaycastResult{} : all.front();
}

bool EventSystem::IsPointerOverGameObject(int id) const {
    auto it = m_Pointers.find(id);
    // Uses the ray cast of the last processed frame; an object destroyed since then no longer
    // counts.
    return it != m_Pointers.end() && it->second.data.pointerCurrentRaycast.IsValid();
}

bool EventSystem::IsPointerOverGameObject() const {
    for (auto& [id, st] : m_Pointers)
        if (st.data.pointerCurrentRaycast.IsValid()) return true;
    return false;
}

const PointerEventData* EventSystem::GetPointerData(int id) const {
    auto it = m_Pointers.find(id);
    // Points into the map entry: it dangles once the pointer is erased, which happens in the
    // ProcessPointers call after it ended or on disable.
    return it == m_Pointers.end() ? nullptr : &it->second.data;
}

void EventSystem::FeedFromInput(bool skipMouse) {
    if (EventSystem* es = Current()) es->ProcessPointers(Input::Pointers(), skipMouse);
}

void EventSystem::ProcessPointers(const std::vector<PointerRecord>& pointers, bool skipMouse) {
    // The next touch with this id gets a new state, so the click data is moved to m_Clicks before
    // the old state is erased.
    for (auto it = m_Pointers.begin(); it != m_Pointers.end();) {
        if (!it->second.ended) {
            ++it;
            continue;
        }
        const PointerEventData& d = it->second.data;
        m_Clicks[it->first] = {d.lastPress, d.clickTime, d.clickCount};
        it = m_Pointers.erase(it);
    }
    for (Canvas* c : Canvas::RootCanvases()) c->Prepare();

    // Ids given this frame, cancelled ones included; pointers in the map but not in here are
    // cancelled at the end. A mouse left out by skipMouse is not added, so it loses its press and
    // hover too.
    std::vector<int> seen;
    for (const PointerRecord& r : pointers) {
        if (skipMouse && !r.isTouch) continue;
        if (std::find(seen.begin(), seen.end(), r.id) != seen.end()) {
            Log::Warning(Str("EventSystem: pointer ", r.id, " given twice in one frame; the extra record is ignored"));
            continue;
        }
        seen.push_back(r.id);
        if (r.canceled) {
            // Taken away by the system: no click may come of it.
            if (auto it = m_Pointers.find(r.id); it != m_Pointers.end() && !it->second.ended) {
                Cancel(it->second);
                it->second.ended = true;
            }
            continue;
        }
        auto [it, fresh] = m_Pointers.try_emplace(r.id);
        PointerState& st = it->second;
        if (fresh) {
            st.data.pointerId = r.id;
            // Gives a new pointer a first delta of zero.
            st.lastPosition = r.position;
            if (auto c = m_Clicks.find(r.id); c != m_Clicks.end()) {
                st.data.lastPress = c->second.lastPress;
                st.data.clickTime = c->second.clickTime;
                st.data.clickCount = c->second.clickCount;
                m_Clicks.erase(c);
            }
        }
        Process(st, r);
    }
    std::vector<int> missing;
    for (auto& [id, st] : m_Pointers)
        if (!st.ended && std::find(seen.begin(), seen.end(), id) == seen.end()) missing.push_back(id);
    for (int id : missing) {
        auto it = m_Pointers.find(id);
        if (it == m_Pointers.end()) continue;
        Cancel(it->second);
        it->second.ended = true;
    }
}

void EventSystem::Process(PointerState& st, const PointerRecord& r) {
    PointerEventData& d = st.data;
    d.position = r.position;
    d.delta = r.position - st.lastPosition;
    d.isTouch = r.isTouch;
    d.button = PointerButton::Left;  // the mouse record is the left button
    d.pointerCurrentRaycast = Raycast(r.position);
    GameObject* current = d.CurrentObject();

    // A tap that goes down and up within one frame still counts as both. An up with no press known
    // here is ignored.
    bool down = r.downThisFrame && !st.pressed;
    bool up = r.upThisFrame && (st.pressed || down);
    if (down) {
        // A finger has no hover before it lands, so its enter is sent here to come ahead of the
        // down.
        if (r.isTouch) EnterExit(d, current);
        Press(st);
        st.pressed = true;
    }
    bool stillPressed = st.pressed && !up && (r.held || down || !r.isTouch);
    // The mouse updates its hover every frame, a touch only while held. On its up frame a touch
    // keeps the old hover until Release has run.
    if (!r.isTouch || stillPressed) EnterExit(d, current);
    // Runs before the release, so the movement of the last frame still reaches the drag handler,
    // or still turns the press into a drag.
    if (st.pressed) Drag(st);
    if (up) {
        Release(st, false);
        st.pressed = false;
        if (r.isTouch) EnterExit(d, nullptr);
    } else if (st.pressed && r.isTouch && !r.held && !r.downThisFrame) {
        // A touch reported as gone without an up: treat it as cancelled.
        Cancel(st);
    }
    // Also covers a finger that was already held when this system began to listen: without a down
    // it is ended every frame and never hovers.
    if (r.isTouch && !st.pressed) st.ended = true;
    st.lastPosition = r.position;
}

void EventSystem::Press(PointerState& st) {
    PointerEventData& d = st.data;
    GameObject* current = d.CurrentObject();
    d.eligibleForClick = true;
    d.delta = {};
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(current, d, &IPointerDownHandler::OnPointerDown);
    // Release compares pointerPress with the click handler it finds, so without this fallback an
    // object that handles only clicks would never get one.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    double now = Now();
    // Presses on one object at 1.0, 1.2 and 1.4 s count 1, 2, 3; another at 1.8 s starts again at
    // 1. A press on nothing clears lastPress and so breaks the chain.
    if (pressed && d.lastPress == pressed && now - d.clickTime < kDoubleClickSeconds) ++d.clickCount;
    else d.clickCount = 1;
    d.clickTime = now;
    d.pointerPress = pressed;
    d.rawPointerPress = current;
    d.lastPress = pressed;
    // Only IDragHandler is searched for, so an object with just a begin or end handler never
    // becomes the drag target.
    d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(current);
    st.lastDragPosition = d.position;
    // Sent after useDragThreshold was reset above, so a handler's choice to switch it off holds
    // until the next press.
    if (GameObject* drag = d.pointerDrag.Get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::Drag(PointerState& st) {
    PointerEventData& d = st.data;
    GameObject* drag = d.pointerDrag.Get();
    // The drag target may be destroyed in mid-drag; with dragging cleared, Release then sends no
    // drop.
    if (!drag) {
        d.dragging = false;
        return;
    }
    if (!d.dragging) {
        Vector2 moved = d.position - d.pressPosition;
        // Squared lengths avoid a root. With a threshold of 10, a move of (6, 8) gives 100 < 100,
        // which is false, so the drag starts at exactly 10 pixels.
        if (d.useDragThreshold && moved.SqrMagnitude() < m_DragThreshold * m_DragThreshold) return;
        // lastDragPosition still holds the press position and is not advanced here, so the first
        // OnDrag, sent below in the same frame, carries the whole distance too.
        d.delta = d.position - st.lastDragPosition;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, d, &IBeginDragHandler::OnBeginDrag);
        d.dragging = true;
        d.eligibleForClick = false;
        if (GameObject* press = d.pointerPress.Get(); press && press != drag) {
            ExecuteEvents::Execute<IPointerUpHandler>(press, d, &IPointerUpHandler::OnPointerUp);
            // Cleared so that Release does not send this object a second up.
            d.pointerPress = nullptr;
            d.rawPointerPress = nullptr;
        }
    }
    // Read again because the handlers above may have destroyed the target or cleared the field.
    drag = d.pointerDrag.Get();
    if (d.dragging && drag && d.position != st.lastDragPosition) {
        d.delta = d.position - st.lastDragPosition;
        st.lastDragPosition = d.position;
        ExecuteEvents::Execute<IDragHandler>(drag, d, &IDragHandler::OnDrag);
    }
}

void EventSystem::Release(PointerState& st, bool cancelled) {
    PointerEventData& d = st.data;
    // With no current object the search for a click handler finds nothing.
    GameObject* current = cancelled ? nullptr : d.CurrentObject();
    if (GameObject* press = d.pointerPress.Get()) ExecuteEvents::Execute<IPointerUpHandler>(press, d, &IPointerUpHandler::OnPointerUp);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    // Read again, since the up handler may have destroyed the pressed object.
    GameObject* press = d.pointerPress.Get();
    if (!cancelled && press && press == clickHandler && d.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(press, d, &IPointerClickHandler::OnPointerClick);
    } else if (!cancelled && d.dragging && d.pointerDrag) {
        // Sent before the end of the drag, while pointerDrag still tells the drop handler which
        // object is being dropped.
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(current, d, &IDropHandler::OnDrop);
    }
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, d, &IEndDragHandler::OnEndDrag);
    d.dragging = false;
    d.pointerDrag = nullptr;
}

void EventSystem::Cancel(PointerState& st) {
    // Up and end of drag come before the exits, as in a normal touch release.
    if (st.pressed) Release(st, true);
    st.pressed = false;
    EnterExit(st.data, nullptr);
}

void EventSystem::EnterExit(PointerEventData& d, GameObject* newEnter) {
    // Also taken when the entered object was destroyed: its parents can no longer be reached from
    // it, so the hovered list supplies the exits. The list is emptied before any handler runs.
    if (!newEnter || !d.pointerEnter) {
        auto hovered = d.hovered;
        d.hovered.clear();
        for (auto& h : hovered)
            if (GameObject* go = h.Get()) ExecuteEvents::Execute<IPointerExitHandler>(go, d, &IPointerExitHandler::OnPointerExit);
        if (!newEnter) {
            d.pointerEnter = nullptr;
            return;
        }
    }
    if (d.pointerEnter == newEnter) return;
    // Moving from Panel/A to Panel/B exits A and enters B; Panel, the common root, gets neither
    // event.
    GameObject* root = CommonRoot(d.pointerEnter.Get(), newEnter);
    if (GameObject* old = d.pointerEnter.Get()) {
        for (Transform* t = old->GetTransform(); t && t->GetGameObject() != root; t = t->GetParent()) {
            GameObject* go = t->GetGameObject();
            std::erase_if(d.hovered, [go](const Ref<GameObject>& h) { return !h || h.Get() == go; });
            ExecuteEvents::Execute<IPointerExitHandler>(go, d, &IPointerExitHandler::OnPointerExit);
        }
    }
    d.pointerEnter = newEnter;
    for (Transform* t = newEnter->GetTransform(); t && t->GetGameObject() != root; t = t->GetParent()) {
        GameObject* go = t->GetGameObject();
        // Every object on the way up is listed, with or without a handler, so that a later full
        // exit can reach it.
        d.hovered.emplace_back(go);
        ExecuteEvents::Execute<IPointerEnterHandler>(go, d, &IPointerEnterHandler::OnPointerEnter);
    }
}

}  // namespace engine
