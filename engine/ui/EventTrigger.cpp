/*
 * Runs the template calls and code callbacks stored for an event kind when that pointer event
 * arrives, and reports kinds that have neither as unwanted.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
// Indexed by EventTriggerType, so the order must match the enum; Reflect uses the same strings as
// template keys.
constexpr const char* kFieldNames[EventTrigger::kKindCount] = {
    "m_PointerEnter", "m_PointerExit", "m_PointerDown", "m_PointerUp", "m_PointerClick",
    "m_InitializePotentialDrag", "m_BeginDrag", "m_Drag", "m_EndDrag", "m_Drop"};
}  // namespace

const char* EventTrigger::FieldName(EventTriggerType kind) { return kFieldNames[size_t(kind)]; }

EventTrigger::EventTrigger() { m_Calls.fill(CallList::ForPointerEvents()); }

void EventTrigger::Reflect(Reflector& r) {
    for (size_t k = 0; k < kKindCount; ++k) r.Field(kFieldNames[k], m_Calls[k]);
}

void EventTrigger::AddListener(EventTriggerType kind, Callback fn) {
    // Calling an empty std::function throws, so it is refused here rather than failing later in
    // Fire.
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

bool EventTrigger::WantsEvent(EventTriggerType kind) const {
    const CallList& calls = Calls(kind);
    return ListenerCount(kind) > 0 || !calls.Persistent().empty() || calls.RuntimeCount() > 0;
}

void EventTrigger::Fire(EventTriggerType kind, PointerEventData& d) {
    Calls(kind).Invoke(d);  // copies its lists itself
    // Looked up after the template calls, so a callback that one of them adds still gets this
    // event.
    auto it = m_Listeners.find(kind);
    if (it == m_Listeners.end()) return;
    // Copy: a callback may add listeners or destroy this trigger's object (deferred).
    auto calls = it->second;
    // A callback removed by an earlier one in this loop still runs this time.
    for (auto& fn : calls) fn(d);
}

}  // namespace engine
