/*
 * Sends each message to stderr and to the registered listeners, all through one process-wide
 * LogState. Helpers such as Info and Error end in Write, which echoes under the mutex, copies the
 * listener list, then calls the listeners after unlocking. The remaining Log methods take the same
 * mutex for their one read or change. Listeners run on whichever thread logged the message.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {
struct LogState {
    std::recursive_mutex mutex;  // the ad client's thread may log too
    std::vector<std::pair<int, Log::Listener>> listeners;
    int nextId = 1;
    bool echo = true;
    LogType echoLevel = LogType::Log;
};

// Errors, asserts and exceptions weigh the same: a level above Warning keeps them all.
int Severity(LogType type) {
    switch (type) {
        case LogType::Log: return 0;
        case LogType::Warning: return 1;
        default: return 2;
    }
}
LogState& State() {
    // Built on first use, so code that runs during static initialization can already log.
    static LogState s;
    return s;
}
}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Log: return "log";
        case LogType::Warning: return "warning";
        case LogType::Error: return "error";
        case LogType::Assert: return "assert";
        case LogType::Exception: return "exception";
    }
    return "log";
}

void Log::Info(std::string_view m) { Write(LogType::Log, m); }
void Log::Warning(std::string_view m) { Write(LogType::Warning, m); }
void Log::Error(std::string_view m) { Write(LogType::Error, m); }
void Log::Exception(std::string_view m) { Write(LogType::Exception, m); }
void Log::Assert(std::string_view m) { Write(LogType::Assert, m); }

void Log::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    auto& s = State();
    std::vector<std::pair<int, Listener>> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (s.echo && Severity(type) >= Severity(s.echoLevel)) {
            // A string_view need not end in a null character, so its length is passed as the
            // precision.
            std::fprintf(stderr, "[%s] %.*s\n", LogTypeName(type), int(message.size()), message.data());
        }
        // Delivering from a copy, outside the lock, lets a listener log or add and remove
        // listeners without disturbing the loop below. One removed meanwhile may still get this
        // message.
        listeners = s.listeners;
    }
    std::string msg(message), trace(stackTrace);
    for (auto& [id, l] : listeners) l(msg, trace, type);
}

int Log::AddListener(Listener listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

void Log::RemoveListener(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.listeners, [id](auto& p) { return p.first == id; });
}

void Log::SetEcho(bool on) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = on;
}

void Log::SetEchoLevel(LogType least) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echoLevel = least;
}

LogType Log::EchoLevel() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.echoLevel;
}

}  // namespace engine
