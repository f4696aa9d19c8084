#pragma once
// Per-kind lists of callbacks, for objects that want events without a handler class.
#include <functional>
#include <map>
#include <vector>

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
    void Reflect(Reflector& r);
    using Callback = std::function<void(PointerEventData&)>;
    void AddListener(EventTriggerType kind, Callback fn);
    void RemoveAllListeners(EventTriggerType kind);
    void RemoveAllListeners();
    int ListenerCount(EventTriggerType kind) const;

    // Only kinds with listeners count as handled, so a trigger for clicks does not swallow drags.
    bool WantsEvent(EventTriggerType kind) const override { return ListenerCount(kind) > 0; }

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
    std::map<EventTriggerType, std::vector<Callback>> m_Listeners;
};

}  // namespace engine
