#pragma once
// Services of the running app that the platform provides: its identity, language, network state,
// folders, URLs, pause/resume and log events, and the quit request. State is per process; every
// value the platform would decide has a setter or override so tests and scenarios can pin it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/Network.h"
#include "engine/platform/SystemLanguage.h"

namespace engine {

class Object;

class Application {
public:
    // --- identity ---------------------------------------------------------------------------
    // "Linux", "Windows", "OSX", "Android", "iOS", "WebGL" for the compile target, else "".
    static std::string PlatformName();
    static void SetPlatformNameOverride(std::optional<std::string> name);
    static bool IsMobilePlatform();  // Android or iOS, after the override

    static const std::string& CompanyName();
    static const std::string& ProductName();
    // Both name the persistent-data folder; set them before the first PersistentDataPath().
    static void SetCompanyName(std::string name);
    static void SetProductName(std::string name);

    // --- running ------------------------------------------------------------------------------
    static bool RunInBackground();
    static void SetRunInBackground(bool run);
    // Frames per second the player paces to; -1 (any value <= 0) means the platform default.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);

    // --- language -----------------------------------------------------------------------------
    // The override when set; otherwise read once from the system and kept.
    static SystemLanguage GetSystemLanguage();
    static void SetSystemLanguageOverride(std::optional<SystemLanguage> language);

    // --- network ------------------------------------------------------------------------------
    // The override when set; otherwise the interface check, repeated at most once per second of
    // real time (the current engine's clock when there is one), so it is cheap every frame.
    static NetworkReachability InternetReachability();
    static void SetReachabilityOverride(std::optional<NetworkReachability> reachability);
    // Replaces the interface check (tests count calls or fake the machine); null restores it.
    static void SetReachabilityProbe(std::function<NetworkReachability()> probe);

    // --- folders ------------------------------------------------------------------------------
    // Where saves go, created on demand: the setter's value, else $QUELT_DATA_DIR, else
    // $XDG_DATA_HOME/<company>/<product>, else ~/.local/share/<company>/<product>.
    static std::string PersistentDataPath();
    static void SetPersistentDataPathOverride(std::optional<std::string> path);
    // Read-only content shipped with the app: the setter's value, else $QUELT_STREAMING_ASSETS,
    // else <exe dir>/StreamingAssets, else an installed <prefix>/share/<product>/StreamingAssets,
    // else <exe dir>/StreamingAssets even if missing (so errors name the expected place).
    static std::string StreamingAssetsPath();
    static void SetStreamingAssetsPathOverride(std::optional<std::string> path);

    // --- URLs ---------------------------------------------------------------------------------
    // Opens http(s) and mailto URLs with the system handler (never through a shell); anything
    // else is refused with a warning. True when the URL was handed over.
    static bool OpenURL(std::string_view url);
    static bool IsOpenableURL(std::string_view url);
    // When set, accepted URLs go to the hook instead of the system (tests, scenarios).
    static void SetOpenURLHook(std::function<void(const std::string& url)> hook);

    // --- pause / resume -----------------------------------------------------------------------
    // Listeners hear paused=true when the app goes to the background and false when it comes
    // back. With an owner, the listener is dropped once the owner is destroyed.
    using PauseListener = std::function<void(bool paused)>;
    static int AddPauseListener(PauseListener listener, Object* owner = nullptr);
    static void RemovePauseListener(int id);
    // Called by the player (minimise, restore, focus) and the scenario runner. Repeating the
    // current state is ignored, so several causes of one pause give one event.
    static void NotifyPause(bool paused);
    static bool IsPaused();

    // --- log messages -------------------------------------------------------------------------
    // Every engine::Log message, with its stack trace and type. Called on the thread that logged
    // (the ad client logs from its own), so there is no owner binding: remove it in OnDestroy.
    using LogMessageListener = Log::Listener;
    static int AddLogMessageListener(LogMessageListener listener);
    static void RemoveLogMessageListener(int id);

    // --- quitting -----------------------------------------------------------------------------
    // Asks the player to end after the current frame.
    static void Quit(int exitCode = 0);
    static bool IsQuitRequested();
    static int QuitExitCode();

    // Every override, hook, listener and setting back to its default.
    static void ResetForTests();
};

}  // namespace engine
