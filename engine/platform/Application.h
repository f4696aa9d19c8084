#pragma once
// Services of the running app that the platform provides: its identity, language, network state,
// folders, URLs, pause/resume and log events, and the quit request. The state belongs to the
// current engine (a new engine starts from defaults); what a program decides instead of the
// platform (folders, language, reachability, platform name) is in its EngineSettings.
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
    // The engine's setting when given; else "Linux", "Windows", "OSX", "Android", "iOS", "WebGL"
    // for the compile target, else "".
    static std::string PlatformName();
    static bool IsMobilePlatform();  // Android or iOS, as PlatformName says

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
    // The engine's setting when given; otherwise read once from the system and kept.
    static SystemLanguage GetSystemLanguage();

    // --- network ------------------------------------------------------------------------------
    // The engine's setting when given; otherwise the interface check, repeated at most once per
    // second of real time (the current engine's clock when there is one), so it is cheap every frame.
    static NetworkReachability InternetReachability();
    // Replaces the interface check (tests count calls or fake the machine); null restores it.
    static void SetReachabilityProbe(std::function<NetworkReachability()> probe);

    // --- folders ------------------------------------------------------------------------------
    // Where saves go, created on demand: the engine's setting, else $QUELT_DATA_DIR, else
    // $XDG_DATA_HOME/<company>/<product>, else ~/.local/share/<company>/<product>.
    static std::string PersistentDataPath();
    // Read-only content shipped with the app: the engine's setting, else $QUELT_STREAMING_ASSETS,
    // else <exe dir>/StreamingAssets, else an installed <prefix>/share/<product>/StreamingAssets,
    // else <exe dir>/StreamingAssets even if missing (so errors name the expected place).
    static std::string StreamingAssetsPath();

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
    // (the ad client logs from its own), so there is no owner binding, and the listeners are the
    // process's rather than an engine's: remove it in OnDestroy.
    using LogMessageListener = Log::Listener;
    static int AddLogMessageListener(LogMessageListener listener);
    static void RemoveLogMessageListener(int id);

    // --- quitting -----------------------------------------------------------------------------
    // Asks the player to end after the current frame.
    static void Quit(int exitCode = 0);
    static bool IsQuitRequested();
    static int QuitExitCode();
};

}  // namespace engine
