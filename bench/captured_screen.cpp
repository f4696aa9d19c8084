// The failure window's opening frame: its CapturedScreen captures the screen and blurs it when it
// is enabled. Played on the real game headless (software renderer, the build's bundles): level 0 is
// opened, lost, and once the failure window shows its blurred picture every iteration enables the
// capture again, as the death step does. The opening frame is set against a frame drawn without a
// capture (a window's frame is always drawn), and the parts are timed on their own: the read-back
// of the drawn frame, the shrink and blur, the upload of the blurred picture; and, for comparison,
// the capture drawn apart (every canvas drawn a second time), which is what the capture cost before
// it read the frame's own drawing.
//
// QUELT_BENCH_SHOTS=<dir> writes the blurred picture at each size there, to compare looks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <unistd.h>

#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/runtime/Player.h"
#include "engine/scene/GameObject.h"
#include "engine/templates/EngineComponents.h"
#include "engine/ui/Canvas.h"
#include "game/GameComponents.h"
#include "game/core/AppConst.h"
#include "game/core/GameManager.h"
#include "game/core/ProgramState.h"
#include "game/data/GameDataManager.h"
#include "game/levels/LevelBase.h"
#include "game/ui/CapturedScreen.h"
#include "game/ui/WindowManager.h"
#include "game/ui/Window_Game.h"
#include "game/ui/Window_Result.h"
#include "game/ui/Window_Start.h"

namespace fs = std::filesystem;
using namespace quelt;

namespace {

template <class W>
W* OpenWindowOf(WindowName name) {
    WindowManager* windows = WindowManager::Instance();
    return windows ? windows->GetShownWindow<W>(name) : nullptr;
}

// One game at one screen size, on the failure window of level 0; kept for the whole run (one
// player lives at a time, so a new size ends the game before).
struct FailedGame {
    fs::path data;
    std::unique_ptr<engine::Player> player;
    engine::Ref<CapturedScreen> capture;
    std::string error;

    FailedGame(int width, int height) {
        fs::path streaming = fs::path(QUELT_BUILD_DIR) / "StreamingAssets";
        if (!fs::exists(streaming / "AssetBundles" / "Linux" / "sounds.quelt3d")) {
            error = "no content bundles in the build folder: build the `content` target first";
            return;
        }
        data = fs::temp_directory_path() / ("quelt-bench-capture-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        ResetProgramState();
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        engine::PlayerOptions o;
        o.headless = true;
        o.width = width, o.height = height;
        o.settings.streamingAssetsPath = streaming.string();
        o.settings.persistentDataPath = data.string();
        player = std::make_unique<engine::Player>(o);
        engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        auto frames = [&](auto done) {
            for (int i = 0; i < 1200 && !done(); ++i) player->Frame();
            return done();
        };
        if (!frames([] { return OpenWindowOf<Window_Start>(WindowName::Window_Start) != nullptr; })) {
            error = "the game did not start";
            return;
        }
        const std::vector<std::string>* row = GameDataManager::GetData(DataFile::LevelInfo, "0");
        if (!row || row->size() < 2) {
            error = "no LevelInfo row 0";
            return;
        }
        OpenWindowOf<Window_Start>(WindowName::Window_Start)->Btn_OpenLevel(0, (*row)[1]);
        auto* game = OpenWindowOf<Window_Game>(WindowName::Window_Game);
        engine::Ref<LevelBase> level = game ? game->LevelNow() : nullptr;
        player->Advance(3);  // the start window's doors part and the level is there to play
        if (!level) {
            error = "level 0 did not open";
            return;
        }
        level->Failed(0, 0);
        auto shown = [&] {
            auto* result = OpenWindowOf<Window_Result>(WindowName::Window_Result);
            CapturedScreen* c = result ? result->m_Capture.Get() : nullptr;
            return c && c->IsEnabled() && c->GetTexture();
        };
        if (!frames(shown)) {
            error = "the failure window did not show its captured screen";
            return;
        }
        capture = OpenWindowOf<Window_Result>(WindowName::Window_Result)->m_Capture.Get();
        player->Advance(2);  // the window's fade is over: the screen as a player sees it
        if (const char* dir = std::getenv("QUELT_BENCH_SHOTS")) {
            const engine::Texture2D* t = capture->Blurred();
            engine::WriteImageFile((fs::path(dir) / ("blurred_" + std::to_string(width) + "x" + std::to_string(height) + ".png")).string(),
                                   t->GetPixels32().data(), t->Width(), t->Height());
            player->Screenshot((fs::path(dir) / ("failure_" + std::to_string(width) + "x" + std::to_string(height) + ".png")).string());
        }
    }
    ~FailedGame() {
        player.reset();
        ResetProgramState();
        std::error_code ec;
        fs::remove_all(data, ec);
    }
};

FailedGame* Game(benchmark::State& state) {
    static std::unique_ptr<FailedGame> game;
    static std::pair<int, int> size;
    std::pair<int, int> want{int(state.range(0)), int(state.range(1))};
    if (!game || size != want) {
        engine::Log::SetEcho(false);
        game.reset();
        game = std::make_unique<FailedGame>(want.first, want.second);
        size = want;
    }
    if (!game->error.empty()) {
        state.SkipWithError(game->error.c_str());
        return nullptr;
    }
    return game.get();
}

// The opening frame: enabling the component asks for the screen, and the frame (drawn, as a
// window's always is) hands it over for the blur. Compare with BM_DrawnFrame: the difference is
// what the capture adds to the frame.
void BM_OpeningFrame(benchmark::State& state) {
    FailedGame* g = Game(state);
    if (!g) return;
    for (auto _ : state) {
        state.PauseTiming();
        g->capture->SetEnabled(false);
        state.ResumeTiming();
        g->capture->SetEnabled(true);
        g->player->Frame();
    }
}

// A frame of the same screen with no capture, drawn as the player draws a window's frame.
void BM_DrawnFrame(benchmark::State& state) {
    FailedGame* g = Game(state);
    if (!g) return;
    engine::Renderer* r = g->player->GetRenderer();
    engine::Vector2 screen{float(r->OutputWidth()), float(r->OutputHeight())};
    for (auto _ : state) {
        g->player->Frame();
        engine::DrawList list;
        engine::Canvas::BuildAllDrawLists(list, screen);
        r->BeginFrame(g->player->Options().clearColor);
        r->Draw(list);
        r->EndFrame();
    }
}

// The capture drawn apart (the screen drawn a second time and read back), as the component did
// before it read the frame's own drawing; still its way where frames cannot be read at their end.
void BM_PlayerCaptureInto(benchmark::State& state) {
    FailedGame* g = Game(state);
    if (!g) return;
    engine::Texture2D into(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(engine::ScreenCapture::CaptureIntoTexture(into));
}

// The capture drawn apart, split in two: the redraw of every canvas ...
void BM_RedrawOfTheScreen(benchmark::State& state) {
    FailedGame* g = Game(state);
    if (!g) return;
    engine::Renderer* r = g->player->GetRenderer();
    engine::Vector2 screen{float(r->OutputWidth()), float(r->OutputHeight())};
    for (auto _ : state) {
        engine::DrawList list;
        engine::Canvas::BuildAllDrawLists(list, screen);
        r->BeginFrame(g->player->Options().clearColor);
        r->Draw(list);
        r->Finish();
        r->EndFrame();
    }
}

// ... and the read-back of the target, which the frame's own capture pays too.
void BM_ReadBackOfTheScreen(benchmark::State& state) {
    FailedGame* g = Game(state);
    if (!g) return;
    std::vector<engine::Color32> px;
    for (auto _ : state) benchmark::DoNotOptimize(g->player->GetRenderer()->ReadPixels(px));
}

// The component's part: a full-size frame of that screen shrunk and blurred.
void BM_BlurOfACapture(benchmark::State& state) {
    FailedGame* g = Game(state);
    if (!g) return;
    engine::Texture2D screen(int(state.range(0)), int(state.range(1)));
    engine::ScreenCapture::CaptureIntoTexture(screen);
    CapturedScreen* c = g->capture.Get();
    int ds = std::max(1, c->m_Downsample);
    engine::Texture2D out(std::max(1, screen.Width() / ds), std::max(1, screen.Height() / ds));
    for (auto _ : state) CapturedScreen::Blur(screen, out, ds, c->m_BlurRadius, c->m_Passes);
}

// The next frame's upload of a new blurred picture (drawn alone, so the rest of the frame is
// not counted).
void BM_BlurredUpload(benchmark::State& state) {
    FailedGame* g = Game(state);
    if (!g) return;
    engine::Renderer* r = g->player->GetRenderer();
    engine::Texture2D* t = g->capture->Blurred();
    engine::DrawList list;
    engine::DrawVertex q[4];
    q[1].x = q[2].x = q[2].y = q[3].y = 8;
    q[1].u = q[2].u = q[2].v = q[3].v = 1;
    list.AddQuad(t, q);
    for (auto _ : state) {
        t->Apply();
        r->BeginFrame({0, 0, 0, 1});
        r->Draw(list);
        r->Finish();
        r->EndFrame();
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({1080, 1920})->Args({1440, 3200})->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_OpeningFrame)->Apply(Sizes);
BENCHMARK(BM_DrawnFrame)->Apply(Sizes);
BENCHMARK(BM_PlayerCaptureInto)->Apply(Sizes);
BENCHMARK(BM_RedrawOfTheScreen)->Apply(Sizes);
BENCHMARK(BM_ReadBackOfTheScreen)->Apply(Sizes);
BENCHMARK(BM_BlurOfACapture)->Apply(Sizes);
BENCHMARK(BM_BlurredUpload)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
