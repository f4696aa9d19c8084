/*
 * Answers questions about the running app and its machine, and passes pause changes and log
 * messages on to listeners. A lookup such as the platform name, language, network state or data
 * folder takes the current engine's setting first and turns to the environment, SDL or the
 * operating system when there is none. Answers that cost something to get, the language and the
 * reachability, are kept in per-engine state. Pause listeners live in that same state, while log
 * listeners sit in one process-wide list behind a mutex, since messages can arrive from other
 * threads. Quitting is just a recorded request that other code has to read.
 */
#include "engine/platform/Application.h"

#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_locale.h>
#include <SDL2/SDL_misc.h>
#include <SDL2/SDL_stdinc.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <pwd.h>
#include <unistd.h>
#endif
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include "engine/core/Engine.h"
#include "engine/platform/FileSystem.h"
#include "engine/scene/Object.h"

namespace engine {

namespace {

constexpr double kReachabilityRefreshSeconds = 1.0;

// The owned flag is stored beside the reference because a reference whose object is gone looks the
// same as one that was never set. Owned with an empty owner means drop the listener; not owned
// means it stays until removed by id.
struct PauseEntry {
    int id;
    Application::PauseListener fn;
    bool owned;
    Ref<Object> owner;
};

// Per engine (CurrentState); the settings a program gives are in EngineSettings.
struct AppState {
    std::string company = "Tervolin";
    std::string product = "Quelt";
    bool runInBackground = false;
    int targetFrameRate = -1;

    std::optional<SystemLanguage> systemLanguage;  // read once

    // Empty means the real interface check is used.
    std::function<NetworkReachability()> reachabilityProbe;
    std::optional<NetworkReachability> cachedReachability;
    double reachabilityCheckedAt = 0;

    std::string dataPathFailed;  // the folder we last failed to create, so the error is logged once

    std::function<void(const std::string&)> openUrlHook;

    std::vector<PauseEntry> pauseListeners;
    bool paused = false;

    bool quitRequested = false;
    int exitCode = 0;

    // Starts at 1 so that 0 stays free as the result for a refused listener.
    int nextId = 1;
};

AppState& A() { return CurrentState<AppState>(); }

// The current engine's settings; none (all defaults) outside an engine.
const EngineSettings& Settings() {
    // A static, so the reference returned outside an engine stays valid after the call.
    static const EngineSettings none;
    Engine* e = Engine::TryCurrent();
    return e ? e->Settings() : none;
}

// Log listeners may be called from other threads, so they live apart from the rest, behind a lock.
struct LogForwarding {
    std::mutex mutex;
    std::vector<std::pair<int, Application::LogMessageListener>> listeners;
    int nextId = 1;
    bool installed = false;
};
LogForwarding& L() {
    // Built on first use, which C++ guarantees happens once even when several threads get here
    // together.
    static LogForwarding s;
    return s;
}

// A variable that is set but empty counts as unset, so callers need just a null check. The pointer
// belongs to the environment; copy the text to keep it.
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// Both clocks have their own starting point, so a value means something just as a difference from
// another reading of the same clock.
double RealSeconds() {
    if (Engine* e = Engine::TryCurrent()) return e->GetClock().Now();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string HomeFolder() {
    if (const char* home = Env("HOME")) return home;
#if defined(__unix__) || defined(__APPLE__)
    // With HOME unset, the user database still knows the folder. The text belongs to the C
    // library, so it is copied into the returned string.
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
#endif
    return {};
}

// SDL ends the base path with a separator. The trailing slashes are trimmed, but a lone "/" is
// kept, because an empty path would no longer mean the root.
std::string ExecutableFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return ".";
    std::string path = base;
    SDL_free(base);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char holds for bytes above 0x7f
    // where char is signed; hence the cast.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

SystemLanguage ReadSystemLanguage() {
    auto fromSdl = [] {
        SDL_Locale* locales = SDL_GetPreferredLocales();
        SystemLanguage l = LanguageFromSdlLocales(locales);
        // SDL hands over ownership of the list, so it is released here, after the language has
        // been worked out from it.
        SDL_free(locales);
        return l;
    };
    auto fromEnv = [] { return LanguageFromEnvironment([](const char* n) { return std::getenv(n); }); };
#if defined(__linux__) && !defined(__ANDROID__)
    // SDL's Linux backend reads only LANG and LANGUAGE, in its own order; the C library's rules
    // (LC_ALL and LC_MESSAGES first) are what the user set up, so they come first here.
    SystemLanguage l = fromEnv();
    return l != SystemLanguage::Unknown ? l : fromSdl();
#else
    SystemLanguage l = fromSdl();
    // Unknown is the signal to try the other source. If neither knows, Unknown is the result.
    return l != SystemLanguage::Unknown ? l : fromEnv();
#endif
}

}  // namespace

// --- identity -------------------------------------------------------------------------------

std::string Application::PlatformName() {
    // The order of the checks below matters: Android compilers also define __linux__, and iOS also
    // defines __APPLE__, so the narrower target is tested first.
    if (!Settings().platformName.empty()) return Settings().platformName;
#if defined(__EMSCRIPTEN__)
    return "WebGL";
#elif defined(__ANDROID__)
    return "Android";
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return "iOS";
#elif defined(__APPLE__)
    return "OSX";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__linux__)
    return "Linux";
#else
    return "";
#endif
}

bool Application::IsMobilePlatform() {
    // Goes through PlatformName, so an engine set to "Android" counts as mobile even on a desktop
    // build.
    std::string p = PlatformName();
    return p == "Android" || p == "iOS";
}

const std::string& Application::CompanyName() { return A().company; }
const std::string& Application::ProductName() { return A().product; }

void Application::SetCompanyName(std::string name) {
    // The name becomes one folder level in the data path. An empty name would lose that level and
    // a slash would split it in two, so the old name is kept instead.
    if (name.empty() || name.find('/') != std::string::npos) {
        Log::Warning(Str("application: ignoring company name '", name, "'"));
        return;
    }
    A().company = std::move(name);
}

void Application::SetProductName(std::string name) {
    if (name.empty() || name.find('/') != std::string::npos) {
        Log::Warning(Str("application: ignoring product name '", name, "'"));
        return;
    }
    A().product = std::move(name);
}

// --- running --------------------------------------------------------------------------------

bool Application::RunInBackground() { return A().runInBackground; }
void Application::SetRunInBackground(bool run) { A().runInBackground = run; }
int Application::TargetFrameRate() { return A().targetFrameRate; }
// Folds zero and negatives into the single value -1, so SetTargetFrameRate(0) reads back as -1.
void Application::SetTargetFrameRate(int fps) { A().targetFrameRate = fps > 0 ? fps : -1; }

// --- language -------------------------------------------------------------------------------

SystemLanguage Application::GetSystemLanguage() {
    if (Settings().systemLanguage) return *Settings().systemLanguage;
    // Unknown is stored like any other answer, so a failed lookup is not repeated for this engine.
    if (!A().systemLanguage) A().systemLanguage = ReadSystemLanguage();
    return *A().systemLanguage;
}

// --- network --------------------------------------------------------------------------------

NetworkReachability Application::InternetReachability() {
    AppState& s = A();
    if (Settings().reachability) return *Settings().reachability;
    double now = RealSeconds();
    // A clock that went backwards belongs to another engine: check again rather than trust it.
    if (!s.cachedReachability || now - s.reachabilityCheckedAt >= kReachabilityRefreshSeconds ||
        now < s.reachabilityCheckedAt) {
        // After a check at 5.0 s, a call at 5.9 returns the kept answer and one at 6.0 checks
        // again. A reading of 0.2 also checks again, as it lies before 5.0.
        s.cachedReachability = s.reachabilityProbe ? s.reachabilityProbe() : ClassifyInterfaces(ListNetworkInterfaces());
        s.reachabilityCheckedAt = now;
    }
    return *s.cachedReachability;
}

void Application::SetReachabilityProbe(std::function<NetworkReachability()> probe) {
    A().reachabilityProbe = std::move(probe);
    // Without this, the answer from the previous probe could be served for up to another second.
    A().cachedReachability.reset();
}

// --- folders --------------------------------------------------------------------------------

std::string Application::PersistentDataPath() {
    AppState& s = A();
    std::string path;
    if (!Settings().persistentDataPath.empty()) {
        path = Settings().persistentDataPath;
    } else if (const char* env = Env("QUELT_DATA_DIR")) {
        // A folder given by the setting or by this variable is used as it is, with no company or
        // product added.
        path = env;
    } else {
#if defined(__linux__) && !defined(__ANDROID__)
        const char* xdg = Env("XDG_DATA_HOME");
        // Relative values are invalid for XDG and would depend on the working folder.
        if (xdg && xdg[0] == '/') {
            // With XDG_DATA_HOME=/data and the default names, the result is /data/Tervolin/Quelt.
            path = FileSystem::Join(xdg, s.company);
        } else {
            std::string home = HomeFolder();
            if (home.empty()) Log::Error("application: no home folder; saving next to the working folder");
            // The conditional yields a view into home rather than a copy, so home must live until
            // Join returns.
            path = FileSystem::Join(FileSystem::Join(home.empty() ? std::string_view(".") : home, ".local/share"),
                                    s.company);
        }
        path = FileSystem::Join(path, s.product);
#else
        // SDL creates this folder itself and returns a string that must be freed with SDL_free.
        char* pref = SDL_GetPrefPath(s.company.c_str(), s.product.c_str());
        if (pref) {
            path = pref;
            SDL_free(pref);
        } else {
            Log::Error(Str("application: no data folder from the system: ", SDL_GetError()));
            path = ".";
        }
#endif
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Only the last failed path is remembered. While it stays the same, creation is not retried,
    // but changing a name or setting gives a new path and a new attempt. The path is returned even
    // when the folder could not be made, so callers still have to handle failed writes.
    if (!FileSystem::IsDirectory(path) && path != s.dataPathFailed) {
        if (!FileSystem::MakeDirectories(path)) s.dataPathFailed = path;
    }
    return path;
}

std::string Application::StreamingAssetsPath() {
    if (!Settings().streamingAssetsPath.empty()) return Settings().streamingAssetsPath;
    if (const char* env = Env("QUELT_STREAMING_ASSETS")) return env;
    std::string exe = ExecutableFolder();
    std::string beside = FileSystem::Join(exe, "StreamingAssets");
    if (FileSystem::IsDirectory(beside)) return beside;
    // The product name is lowercased here, unlike in the data path: "Quelt" is looked up under
    // share/quelt.
    std::string installed = FileSystem::Join(
        FileSystem::Join(FileSystem::ParentFolder(exe), "share/" + Lower(A().product)), "StreamingAssets");
    if (FileSystem::IsDirectory(installed)) return installed;
    return beside;
}

// --- URLs -----------------------------------------------------------------------------------

bool Application::IsOpenableURL(std::string_view url) {
    constexpr size_t kMaxLength = 8192;
    if (url.empty() || url.size() > kMaxLength) return false;
    for (char c : url) {
        // Without the cast, bytes above 0x7f would be negative where char is signed and would be
        // refused as control characters.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;  // controls and spaces never belong in a URL
    }
    std::string lower = Lower(url.substr(0, 8));
    for (std::string_view scheme : {"http://", "https://", "mailto:"}) {
        if (lower.rfind(scheme, 0) == 0) return url.size() > scheme.size();
    }
    return false;
}

bool Application::OpenURL(std::string_view url) {
    if (!IsOpenableURL(url)) {
        Log::Warning(Str("application: refusing to open '", url.substr(0, 200), "': only http, https and mailto URLs"));
        return false;
    }
    // SDL needs a terminated string, which a string_view does not promise. The check above has
    // ruled out zero bytes, so the text is not cut short.
    std::string u(url);
    if (A().openUrlHook) {
        A().openUrlHook(u);
        return true;
    }
    // SDL starts the desktop's URL handler directly (no shell), so the URL is one argument.
    if (SDL_OpenURL(u.c_str()) != 0) {
        Log::Warning(Str("application: could not open '", u, "': ", SDL_GetError()));
        return false;
    }
    return true;
}

void Application::SetOpenURLHook(std::function<void(const std::string&)> hook) { A().openUrlHook = std::move(hook); }

// --- pause / resume -------------------------------------------------------------------------

int Application::AddPauseListener(PauseListener listener, Object* owner) {
    if (!listener) {
        Log::Warning("application: ignoring an empty pause listener");
        return 0;
    }
    int id = A().nextId++;
    A().pauseListeners.push_back({id, std::move(listener), owner != nullptr, Ref<Object>(owner)});
    return id;
}

void Application::RemovePauseListener(int id) {
    std::erase_if(A().pauseListeners, [id](const PauseEntry& e) { return e.id == id; });
}

void Application::NotifyPause(bool paused) {
    AppState& s = A();
    if (s.paused == paused) return;
    // Set before the listeners run, so IsPaused() already gives the new state inside them.
    s.paused = paused;
    std::erase_if(s.pauseListeners, [](const PauseEntry& e) { return e.owned && !e.owner; });
    // Copy: a listener may add or remove listeners.
    std::vector<PauseEntry> run = s.pauseListeners;
    for (auto& e : run) {
        if (e.owned && !e.owner) continue;  // destroyed by an earlier listener
        // A listener removed by an earlier one is still in the copy, so its id is looked up in the
        // live list. One added during the run is not in the copy and first hears the next change.
        bool stillListening = std::any_of(s.pauseListeners.begin(), s.pauseListeners.end(),
                                          [&](const PauseEntry& p) { return p.id == e.id; });
        if (stillListening) e.fn(paused);
    }
}

bool Application::IsPaused() { return A().paused; }

// --- log messages ---------------------------------------------------------------------------

int Application::AddLogMessageListener(LogMessageListener listener) {
    if (!listener) {
        Log::Warning("application: ignoring an empty log listener");
        return 0;
    }
    LogForwarding& f = L();
    std::lock_guard lock(f.mutex);
    if (!f.installed) {
        // The flag is not cleared when listeners leave. A second forwarder would deliver each
        // message twice.
        f.installed = true;
        Log::AddListener([](const std::string& message, const std::string& trace, LogType type) {
            LogForwarding& fw = L();
            std::vector<std::pair<int, LogMessageListener>> run;
            {
                std::lock_guard l(fw.mutex);
                // Copied under the lock but called outside it: std::mutex is not recursive, so a
                // listener that adds or removes listeners would otherwise block on itself.
                run = fw.listeners;
            }
            for (auto& [id, fn] : run) fn(message, trace, type);
        });
    }
    int id = f.nextId++;
    f.listeners.emplace_back(id, std::move(listener));
    return id;
}

void Application::RemoveLogMessageListener(int id) {
    LogForwarding& f = L();
    std::lock_guard lock(f.mutex);
    std::erase_if(f.listeners, [id](const auto& p) { return p.first == id; });
}

// --- quitting -------------------------------------------------------------------------------

void Application::Quit(int exitCode) {
    // Returns at once and the caller's code carries on. A later call replaces the exit code:
    // Quit(3) followed by Quit(0) leaves 0.
    A().quitRequested = true;
    A().exitCode = exitCode;
}

bool Application::IsQuitRequested() { return A().quitRequested; }
int Application::QuitExitCode() { return A().exitCode; }

}  // namespace engine
