#pragma once
// Pointer events for objects without a handler class of their own. Per event kind, a trigger
// holds the calls its template names ("m_PointerDown": [{"target": "", "component": "Tray",
// "method": "BallDown", "arg": 2}]) and callbacks added by code. Template calls run first; a
// bound method may take the event (void BallDown(PointerEventData&, int)) or not (void Ping()).
// A template call to a component whose TakesPointerCalls() is false is skipped.
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "engine/templates/Reflection.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class EventTrigger : public Behaviour,
                     public IEventFilter,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler {
public:
    static constexpr size_t kKindCount = size_t(EventTriggerType::Drop) + 1;
    // The template field of a kind: "m_PointerDown" and so on.
    static const char* FieldName(EventTriggerType kind);

    EventTrigger();
    void Reflect(Reflector& r);

    using Callback = std::function<void(PointerEventData&)>;
    void AddListener(EventTriggerType kind, Callback fn);
    // Code's callbacks only; the template's calls stay.
    void RemoveAllListeners(EventTriggerType kind);
    void RemoveAllListeners();
    int ListenerCount(EventTriggerType kind) const;  // code's callbacks

    // The template's calls for a kind.
    CallList& Calls(EventTriggerType kind) { return m_Calls[size_t(kind)]; }
    const CallList& Calls(EventTriggerType kind) const { return m_Calls[size_t(kind)]; }

    // Only kinds with callbacks or calls count as handled, so a trigger for clicks does not
    // swallow drags.
    bool WantsEvent(EventTriggerType kind) const override;

    void OnPointerEnter(PointerEventData& d) override { Fire(EventTriggerType::PointerEnter, d); }
    void OnPointerExit(PointerEventData& d) override { Fire(EventTriggerType::PointerExit, d); }
    void OnPointerDown(PointerEventData& d) override { Fire(EventTriggerType::PointerDown, d); }
    void OnPointerUp(PointerEventData& d) override { Fire(EventTriggerType::PointerUp, d); }
    void OnPointerClick(PointerEventData& d) override { Fire(EventTriggerType::PointerClick, d); }
    void OnInitializePotentialDrag(PointerEventData& d) override { Fire(EventTriggerType::InitializePotentialDrag, d); }
    void OnBeginDrag(PointerEventData& d) override { Fire(EventTriggerType::BeginDrag, d); }
    void OnDrag(PointerEventData& d) override { Fire(EventTriggerType::Drag, d); }
    void OnEndDrag(PointerEventData& d) override { Fire(EventTriggerType::EndDrag, d); }
    void OnDrop(PointerEventData& d) override { Fire(EventTriggerType::Drop, d); }

private:
    void Fire(EventTriggerType kind, PointerEventData& d);
    std::array<CallList, kKindCount> m_Calls;
    std::map<EventTriggerType, std::vector<Callback>> m_Listeners;
};

}  // namespace engine
