// The browser player: the game's start scene in a Player whose window is the page's canvas, one
// frame per animation frame of the browser. The page (shell.html, pre.js) has already fetched the
// bundles and the font into /StreamingAssets and restored the saves into /persistent before main.
//
// What the browser provides reaches the engine here: device motion as acceleration readings,
// navigator.onLine as reachability, the page's language as the system language; what the game
// reports goes back to the page as event lines (window.quelt.events), so a page script or a test
// sees windows open, levels won and saves written. Vibration and sharing are in host/QueltTool,
// the save sync in engine/platform/FileSystem.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/scenes/StartScenes.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/RawInputEvent.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/TextRenderer.h"
#include "engine/runtime/Player.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "game/data/SaveCodec.h"
#include "tools/scenario/ScenarioRunner.h"

// navigator.language as a C string the caller frees.
EM_JS(char*, quelt_web_page_language, (), {
    var s = navigator.language || "";
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

namespace {

constexpr const char* kStreamingAssets = "/StreamingAssets";
constexpr const char* kPersistent = "/persistent/Tervolin/Quelt";
constexpr const char* kFont = "/StreamingAssets/Fonts/QueltCJK.otf";

std::unique_ptr<engine::Player> g_Player;
bool g_StartShown = false;
std::string g_Answer;  // what the last query returned, alive until the next one

engine::NetworkReachability PageReachability() {
    return EM_ASM_INT(return navigator.onLine ? 1 : 0;) ? engine::NetworkReachability::ViaLocalAreaNetwork
                                                      : engine::NetworkReachability::NotReachable;
}

std::string PageLanguage() {
    char* text = quelt_web_page_language();
    std::string s = text ? text : "";
    free(text);
    return s;
}

void Frame() {
    g_Player->Frame();
    if (!g_StartShown && app::GameStartShown()) {
        g_StartShown = true;
        EM_ASM({ if (Module.queltFirstFrame) Module.queltFirstFrame(); });
    }
    if (engine::Application::IsQuitRequested()) emscripten_cancel_main_loop();
}

}  // namespace

extern "C" {

// devicemotion's accelerationIncludingGravity in g, already in the engine's axes.
EMSCRIPTEN_KEEPALIVE void quelt_web_motion(float x, float y, float z) {
    engine::Input::Enqueue(engine::RawInputEvent::Acceleration({x, y, z}));
}

// The online and offline events: read navigator.onLine again now rather than at the next poll.
EMSCRIPTEN_KEEPALIVE void quelt_web_network_changed() { engine::Application::SetReachabilityProbe(PageReachability); }

// Where an object is on the screen, for page scripts and tests that touch what they name:
// {"found":bool,"active":bool,"x":..,"y":..} in drawing pixels from the top-left.
EMSCRIPTEN_KEEPALIVE const char* quelt_web_locate(const char* path) {
    nlohmann::json out{{"found", false}};
    engine::GameObject* go = scenario::ScenarioRunner::FindObject(path ? path : "");
    if (go) {
        out["found"] = true;
        out["active"] = go->ActiveInHierarchy();
        engine::Canvas* canvas = engine::Canvas::RootCanvasOf(go->GetTransform());
        if (engine::RectTransform* rt = go->GetRectTransform(); canvas && rt) {
            engine::Rect r = rt->GetRect();
            engine::Vector3 world = go->GetTransform()->TransformPoint({r.Center().x, r.Center().y, 0});
            engine::Vector2 s = canvas->WorldToScreen(world);
            out["x"] = s.x;
            out["y"] = float(engine::Screen::Height()) - 1 - s.y;
        }
    }
    g_Answer = out.dump();
    return g_Answer.c_str();
}

// The page was hidden or shown again. Heard here as it happens rather than from SDL's window event
// at the next frame: a hidden page gets no frames, and its sound must stop now.
EMSCRIPTEN_KEEPALIVE void quelt_web_visibility(int hidden) {
    if (engine::Engine::TryCurrent()) engine::Application::NotifyPause(hidden != 0);
}

// Unscaled game time in seconds, for page scripts that wait on the game rather than the clock.
EMSCRIPTEN_KEEPALIVE double quelt_web_time() { return engine::Engine::TryCurrent() ? engine::Time::UnscaledTime() : 0; }

// One value of the save file as the browser's storage holds it now ("" when absent or unreadable).
EMSCRIPTEN_KEEPALIVE const char* quelt_web_saved_value(const char* key) {
    g_Answer.clear();
    auto bytes = engine::FileSystem::ReadText(engine::FileSystem::Join(kPersistent, "GameGlobal"));
    auto text = bytes ? quelt::DecodeSaveFile(*bytes) : std::nullopt;
    auto map = text ? quelt::ParseSaveJson(*text) : std::nullopt;
    const quelt::GameData* d = map && key ? map->Find(key) : nullptr;
    if (d && !d->Data.empty()) g_Answer = d->Data[0];
    return g_Answer.c_str();
}

}  // extern "C"

int main() {
    engine::PlayerOptions options;
    options.width = EM_ASM_INT(return Module.queltScreen ? Module.queltScreen.width : 540;);
    options.height = EM_ASM_INT(return Module.queltScreen ? Module.queltScreen.height : 960;);
    options.width = std::clamp(options.width, engine::kMinScreenSide, engine::kMaxScreenSide);
    options.height = std::clamp(options.height, engine::kMinScreenSide, engine::kMaxScreenSide);
    options.settings.streamingAssetsPath = kStreamingAssets;
    options.settings.persistentDataPath = kPersistent;
    if (auto language = engine::ParseLocaleLanguage(PageLanguage()); language != engine::SystemLanguage::Unknown)
        options.settings.systemLanguage = language;
    options.beforeWindow = [] {
        engine::TextRenderer::Instance().SetFontPath(kFont);
        engine::Application::SetReachabilityProbe(PageReachability);
        app::StartEarlyGameLoads();
    };
    engine::Log::SetEchoLevel(engine::LogType::Warning);
    g_Player = std::make_unique<engine::Player>(options);
    if (!g_Player->GetRenderer()) return 1;
    // Listeners belong to the engine, which the player has just made.
    engine::EventLog::AddListener([](const std::string& kind, const nlohmann::json& fields) {
        nlohmann::json line = fields;
        line["event"] = kind;
        std::string text = line.dump();
        EM_ASM({ if (Module.queltEvent) Module.queltEvent(UTF8ToString($0)); }, text.c_str());
    });
    app::BuildGameStartScene(*g_Player);
    emscripten_set_main_loop(Frame, 0, true);
    return 0;
}
