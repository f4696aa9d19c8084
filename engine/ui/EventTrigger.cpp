#include "engine/ui/EventTrigger.h"

#include "engine/core/Log.h"

namespace engine {

void EventTrigger::AddListener(EventTriggerType kind, Callback fn) {
    if (!fn) {
        Log::Warning("EventTrigger: empty callback ignored");
        return;
    }
    m_Listeners[kind].push_back(std::move(fn));
}

void EventTrigger::RemoveAllListeners(EventTriggerType kind) { m_Listeners.erase(kind); }
void EventTrigger::RemoveAllListeners() { m_Listeners.clear(); }

int EventTrigger::ListenerCount(EventTriggerType kind) const {
    auto it = m_Listeners.find(kind);
    return it == m_Listeners.end() ? 0 : int(it->second.size());
}

void EventTrigger::Fire(EventTriggerType kind, PointerEventData& d) {
    auto it = m_Listeners.find(kind);
    if (it == m_Listeners.end()) return;
    // Copy: a callback may add listeners or destroy this trigger's object (deferred).
    auto calls = it->second;
    for (auto& fn : calls) fn(d);
}

}  // namespace engine
