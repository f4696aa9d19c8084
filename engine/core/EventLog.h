#pragma once
// A stream of notable things that happened ("window_opened", "sound", "save_written", ...), each
// a kind and a few fields. The scenario runner prints them as JSON lines; nothing else has to
// listen, and emitting costs almost nothing while nobody does. Listeners belong to the engine that
// is current when they are added and hear only what happens in it.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class EventLog {
public:
    using Listener = std::function<void(const std::string& kind, const nlohmann::json& fields)>;
    static void Emit(const std::string& kind, nlohmann::json fields = nlohmann::json::object());
    static bool HasListeners();
    static int AddListener(Listener l);
    static void RemoveListener(int id);
};

}  // namespace engine
