// The desktop player.
//   quelt [--size WxH] [--demo] [--debug-overlays] [--events]
// --events prints every event-log line (windows, levels, sounds, saves) to standard output.
// --size tries phone shapes such as 1080x2340 or 1536x2048 (the window may be scaled down to fit).
#include <cstdio>
#include <cstring>
#include <string>

#include "app/scenes/StartScenes.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/runtime/Player.h"
#include "engine/scene/GameObject.h"
#include "game/diagnostics/FPSCounter.h"
#include "game/diagnostics/LogToScreen.h"
#include "game/diagnostics/ScreenShot.h"

#include <memory>

namespace {
bool ParseSize(const char* text, int& w, int& h) { return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0; }

void Usage() { std::fprintf(stderr, "usage: quelt [--size WxH] [--demo] [--debug-overlays] [--events]\n"); }
}  // namespace

int main(int argc, char** argv) {
    engine::PlayerOptions options;
    bool demo = false, events = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--size" && i + 1 < argc) {
            if (!ParseSize(argv[++i], options.width, options.height)) {
                Usage();
                return 2;
            }
        } else if (a == "--demo") {
            demo = true;
        } else if (a == "--debug-overlays") {
            options.debugGui = true;
        } else if (a == "--events") {
            events = true;
        } else {
            Usage();
            return 2;
        }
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
