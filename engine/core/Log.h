#pragma once
// The engine's log. Every message goes to stderr (unless silenced) and to the listeners of the
// log-message event, which is what the debug console and the scenario runner read.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

enum class LogType { Log, Warning, Error, Assert, Exception };

const char* LogTypeName(LogType type);

class Log {
public:
    using Listener = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Exception(std::string_view message);
    static void Assert(std::string_view message);
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    // Returns an id for RemoveListener. Listeners added while a message is delivered hear the next one.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    // Stderr echo; tests that provoke errors on purpose turn it off. Listeners always hear everything.
    static void SetEcho(bool on);
    // The least severe type echoed: Log (the default) echoes everything, Warning leaves out the
    // routine lines and keeps warnings, errors, asserts and exceptions. Listeners still hear all.
    static void SetEchoLevel(LogType least);
    static LogType EchoLevel();
};

// Concatenates anything streamable into one string: Str("level ", 3, " opened").
template <class... Args>
std::string Str(Args&&... args) {
    std::ostringstream os;
    ((os << std::forward<Args>(args)), ...);
    return os.str();
}

}  // namespace engine
