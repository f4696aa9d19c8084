// The desktop player.
//   quelt [--size WxH] [--demo] [--debug-overlays] [--events] [--verbose] [--exit-after-first-frame] [--help]
// --events prints every event-log line (windows, levels, sounds, saves) to standard output.
// --size tries phone shapes such as 1080x2340 or 1536x2048: the game lays out for that many
// pixels, and the window is scaled down to fit the desktop when it would not.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/scenes/StartScenes.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/runtime/Player.h"
#include "engine/scene/GameObject.h"
#include "game/diagnostics/FPSCounter.h"
#include "game/diagnostics/LogToScreen.h"
#include "game/diagnostics/ScreenShot.h"

namespace {

constexpr const char* kUsage =
    "usage: quelt [options]\n"
    "  --size WxH        the phone screen in pixels (240..8192 a side; default 540x960); the\n"
    "                    window is scaled down to fit the desktop, keeping the shape\n"
    "  --demo            the engine demo scene instead of the game\n"
    "  --debug-overlays  the log console, frame-rate read-out and screenshot button (implies --verbose)\n"
    "  --events          print every event-log line (windows, levels, sounds, saves) as JSON on stdout\n"
    "  --verbose         print the routine log lines too (warnings and errors always show)\n"
    "  --exit-after-first-frame\n"
    "                    quit with 0 once the first frame of the start window (or the demo, or the\n"
    "                    damaged-files notice) is on screen, to time a start, printing \"first\n"
    "                    frame presented\" on stdout as it shows; so does QUELT_EXIT_AFTER_FIRST_FRAME=1\n"
    "  -h, --help        this text\n"
    "Saves go to ~/.local/share/Tervolin/Quelt (or $XDG_DATA_HOME/Tervolin/Quelt); $QUELT_DATA_DIR moves them.\n";

// "WxH" with nothing else around it.
std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
    size_t x = text.find_first_of("xX");
    auto number = [](const std::string& s) -> std::optional<int> {
        if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        return std::stoi(s);
    };
    if (x == std::string::npos) return std::nullopt;
    auto w = number(text.substr(0, x)), h = number(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

int BadUsage(const std::string& what) {
    std::fprintf(stderr, "quelt: %s\n%s", what.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    engine::PlayerOptions options;
    bool demo = false, events = false, verbose = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--size") {
            if (i + 1 >= argc) return BadUsage("--size wants WxH, got nothing");
            std::string value = argv[++i];
            auto size = ParseSize(value);
            if (!size) return BadUsage("--size wants WxH, got " + value);
            auto [w, h] = *size;
            if (w < engine::kMinScreenSide || h < engine::kMinScreenSide || w > engine::kMaxScreenSide ||
                h > engine::kMaxScreenSide)
                return BadUsage(engine::Str("--size ", value, " is out of range: each side must be ", engine::kMinScreenSide,
                                            "..", engine::kMaxScreenSide));
            options.width = w;
            options.height = h;
        } else if (a == "--demo") {
            demo = true;
        } else if (a == "--debug-overlays") {
            options.debugGui = true;
        } else if (a == "--events") {
            events = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--exit-after-first-frame") {
            options.exitAfterFirstFrame = true;
        } else if (!a.empty() && a[0] == '-') {
            return BadUsage("unknown option " + a);
        } else {
            return BadUsage("unexpected argument " + a);
        }
    }
    // Routine start-up lines only when asked for; the console overlay shows them all anyway.
    engine::Log::SetEchoLevel(verbose || options.debugGui ? engine::LogType::Log : engine::LogType::Warning);
    // The game's bundles are read while the window is made; reads nothing took over end with main.
    struct EarlyLoads {
        ~EarlyLoads() { app::DropEarlyGameLoads(); }
    } earlyLoads;
    if (!demo) {
        options.beforeWindow = app::StartEarlyGameLoads;
        options.firstFrameReady = app::GameStartShown;
    }
    engine::Player player(options);
    if (!player.GetRenderer()) return 1;
    if (events)
        engine::EventLog::AddListener([](const std::string& kind, const nlohmann::json& fields) {
            nlohmann::json line = fields;
            line["event"] = kind;
            std::printf("%s\n", line.dump().c_str());
            std::fflush(stdout);
        });
    if (demo) app::BuildDemoScene(player);
    else app::BuildGameStartScene(player);
    std::unique_ptr<quelt::ScreenShot::Install> shotCapture;
    if (options.debugGui) {
        // The overlays are part of the start scene only when asked for.
        engine::GameObject* overlays = engine::GameObject::Create("DebugOverlays");
        overlays->AddComponent<quelt::LogToScreen>();
        overlays->AddComponent<quelt::FPSCounter>();
        overlays->AddComponent<quelt::ScreenShot>();
        shotCapture = std::make_unique<quelt::ScreenShot::Install>(*player.GetRenderer());
    }
    return player.Run();
}
