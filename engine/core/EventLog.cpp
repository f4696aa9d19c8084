#include "engine/core/EventLog.h"

#include <vector>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// Per engine: listeners hear the engine they were added to.
struct EventLogState {
    std::vector<std::pair<int, EventLog::Listener>> listeners;
    int next = 1;
};
EventLogState& S() { return CurrentState<EventLogState>(); }
}  // namespace

void EventLog::Emit(const std::string& kind, nlohmann::json fields) {
    if (S().listeners.empty()) return;
    auto copy = S().listeners;  // a listener may remove itself
    for (auto& [id, l] : copy) l(kind, fields);
}

bool EventLog::HasListeners() { return !S().listeners.empty(); }

int EventLog::AddListener(Listener l) {
    int id = S().next++;
    S().listeners.emplace_back(id, std::move(l));
    return id;
}

void EventLog::RemoveListener(int id) {
    std::erase_if(S().listeners, [id](auto& p) { return p.first == id; });
}

}  // namespace engine
