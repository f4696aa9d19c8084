// Real levels' frames, as the game draws them: the headless game (the build's bundles) opens each
// level in its game window, and once it is ready to play the frame's draw list is taken from every
// canvas (what the player draws each frame). That list is drawn on both backends, software and
// offscreen OpenGL, by the engine's renderer and, in the same run, straight through SDL with no
// engine (the baseline): each quad of the list as one SDL_RenderCopy of the same texture, uploaded
// once, at the same rectangle (turned and flipped as the quad is), under the same clip. Every frame
// ends with a one-pixel read-back so that GPU work is really finished.
//
// The table at the end is each level's engine frame against the bare frame on the same backend.
// QUELT_BENCH_SHOTS=<dir> writes both frames of every level there, to check they show the same.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/scenes/StartScenes.h"
#include "bench/RatioTable.h"
#include "bench/support/BareFrame.h"
#include "bench/support/BareOps.h"
#include "bench/support/HeadlessGame.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Player.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/core/AppConst.h"
#include "game/core/ProgramState.h"
#include "game/data/GameDataManager.h"
#include "game/levels/LevelBase.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowManager.h"
#include "game/ui/Window_Game.h"
#include "game/ui/Window_Start.h"

namespace fs = std::filesystem;
using namespace engine;
using namespace quelt;

namespace {

constexpr int kWidth = 1080, kHeight = 1920;
const int kLevels[] = {0, 1, 2, 3, 4, 5, 6, 33, 49, 50, 51, 52, 53, 54};

template <class W>
W* OpenWindowOf(WindowName name) {
    WindowManager* windows = WindowManager::Instance();
    return windows ? windows->GetShownWindow<W>(name) : nullptr;
}

// One SDL renderer of the bare frame, with its own copy of every texture the level draws.
struct BareTarget {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::vector<SDL_Texture*> textures;

    void DropTextures() {
        for (SDL_Texture* tex : textures)
            if (tex) SDL_DestroyTexture(tex);
        textures.clear();
    }
    void Shot(const std::string& path) {
        std::vector<Color32> px(size_t(kWidth) * kHeight);
        SDL_Rect all{0, 0, kWidth, kHeight};
        if (SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_RGBA32, px.data(), kWidth * 4) == 0)
            WriteImageFile(path, px.data(), kWidth, kHeight);
    }
    // present: false leaves the frame in the target, to be read.
    void Frame(const bench::BareFrame& frame, bool present = true) {
        bench::DrawBareOps(renderer, frame, textures);
        SDL_RenderFlush(renderer);
        if (!present) return;
        Uint32 pixel;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
        SDL_RenderPresent(renderer);
    }
    ~BareTarget() {
        DropTextures();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (surface) SDL_FreeSurface(surface);
    }
};

std::unique_ptr<BareTarget> MakeBare(RendererKind kind) {
    auto t = std::make_unique<BareTarget>();
    if (kind == RendererKind::Software) {
        t->surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        t->renderer = t->surface ? SDL_CreateSoftwareRenderer(t->surface) : nullptr;
    } else {
        // The engine's offscreen renderer (made first) has brought up SDL's offscreen video driver.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        t->window = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        t->renderer = t->window ? SDL_CreateRenderer(t->window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    }
    return t->renderer ? std::move(t) : nullptr;
}

// ---- the game, one level at a time

struct Game {
    fs::path data;
    std::unique_ptr<Player> player;
    std::string error;
    int level = -1;
    DrawList list;
    bench::BareFrame bare;

    Game() {
        data = fs::temp_directory_path() / ("quelt-bench-render-" + std::to_string(::getpid()));
        fs::remove_all(data);
        player = bench::StartHeadlessGame(data, kWidth, kHeight, error);
        for (int i = 0; player && i < 1200 && !OpenWindowOf<Window_Start>(WindowName::Window_Start); ++i) player->Frame();
        if (player && !OpenWindowOf<Window_Start>(WindowName::Window_Start)) error = "the game did not start";
    }
    ~Game() {
        player.reset();
        ResetProgramState();
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    // Opens the level as the start window's button (the first) or the next-level trigger does, and
    // plays until it is ready and its opening is over: the frame a player sees.
    bool Open(int index) {
        const std::vector<std::string>* row = GameDataManager::GetData(DataFile::LevelInfo, std::to_string(index));
        if (!row || row->size() < 2) return Fail("no LevelInfo row " + std::to_string(index));
        Window_Game* game = nullptr;
        if (Window_Start* start = OpenWindowOf<Window_Start>(WindowName::Window_Start)) {
            start->Btn_OpenLevel(index, (*row)[1]);
            game = OpenWindowOf<Window_Game>(WindowName::Window_Game);
        } else if ((game = OpenWindowOf<Window_Game>(WindowName::Window_Game))) {
            game->OpenLevel(index, (*row)[1]);
        }
        if (!game || !game->LevelNow() || game->LevelNow()->LevelIndex() != index)
            return Fail("the game window did not open level " + std::to_string(index));
        Ref<Window_Game> gameRef(game);
        auto ready = [&] {
            UIRoot* root = UIRoot::Instance();
            bool blocked = root && root->m_LoadingBG && root->m_LoadingBG->GetRaycastTarget();
            return !blocked && gameRef && gameRef->m_GameRoot && gameRef->m_GameRoot->GetTransform()->GetChildCount() == 1;
        };
        for (int i = 0; i < 1200 && !ready(); ++i) player->Frame();
        if (!ready()) return Fail("level " + std::to_string(index) + " was not ready to play");
        player->Advance(1);
        list.Clear();
        Canvas::BuildAllDrawLists(list, {float(kWidth), float(kHeight)});
        bare = bench::BareFrameOf(list, kWidth, kHeight);
        level = index;
        return true;
    }
    bool Fail(std::string why) {
        error = std::move(why);
        level = -1;
        return false;
    }
};

Game* g_Game = nullptr;
std::unique_ptr<Renderer> g_Engine[2];
std::unique_ptr<BareTarget> g_Bare[2];
std::string g_NoBackend[2];
int g_BareLevel[2] = {-1, -1};

int Slot(RendererKind k) { return k == RendererKind::Software ? 0 : 1; }
const char* KindName(RendererKind k) { return k == RendererKind::Software ? "Software" : "OffscreenGl"; }

std::string ShotPath(const char* what, RendererKind kind, int level) {
    const char* dir = std::getenv("QUELT_BENCH_SHOTS");
    if (!dir || !*dir) return {};
    return (fs::path(dir) / (std::string(what) + "_" + KindName(kind) + "_level" + std::to_string(level) + ".png")).string();
}

// The level's frame, ready to draw; null (and the benchmark skipped) when it cannot be had.
Game* LevelFrame(benchmark::State& state, int index) {
    if (!g_Game->error.empty() && g_Game->level < 0 && !g_Game->player) {
        state.SkipWithError(g_Game->error.c_str());
        return nullptr;
    }
    if (g_Game->level != index && !g_Game->Open(index)) {
        state.SkipWithError(g_Game->error.c_str());
        return nullptr;
    }
    return g_Game;
}

void BM_Engine(benchmark::State& state, RendererKind kind, int index) {
    Renderer* r = g_Engine[Slot(kind)].get();
    if (!r) return state.SkipWithError(g_NoBackend[Slot(kind)].c_str());
    Game* g = LevelFrame(state, index);
    if (!g) return;
    r->BeginFrame(g->player->Options().clearColor);  // the first frame uploads the level's textures
    r->Draw(g->list);
    if (std::string shot = ShotPath("engine", kind, index); !shot.empty()) {
        std::vector<Color32> px;
        if (r->ReadPixels(px)) WriteImageFile(shot, px.data(), r->OutputWidth(), r->OutputHeight());
    }
    r->EndFrame();
    for (auto _ : state) {
        r->BeginFrame(g->player->Options().clearColor);
        r->Draw(g->list);
        r->Finish();
        r->EndFrame();
    }
    const RenderStats& s = r->LastFrameStats();
    state.counters["quads"] = double(g->bare.ops.size());
    state.counters["fast_copies"] = s.copies + s.fills;
    state.counters["geometry_calls"] = s.geometryCalls;
}

void BM_Bare(benchmark::State& state, RendererKind kind, int index) {
    BareTarget* b = g_Bare[Slot(kind)].get();
    if (!b) return state.SkipWithError(g_NoBackend[Slot(kind)].c_str());
    Game* g = LevelFrame(state, index);
    if (!g) return;
    if (g_BareLevel[Slot(kind)] != index) {
        b->DropTextures();  // the level before's textures may be gone
        b->textures = bench::UploadBareTextures(b->renderer, g->bare);
        g_BareLevel[Slot(kind)] = index;
    }
    if (std::string shot = ShotPath("bare", kind, index); !shot.empty()) {
        b->Frame(g->bare, false);
        b->Shot(shot);
        SDL_RenderPresent(b->renderer);
    }
    for (auto _ : state) b->Frame(g->bare);
    int copies = 0;
    for (const bench::BareOp& op : g->bare.ops) copies += op.kind != bench::BareOp::Geometry;
    state.counters["quads"] = double(g->bare.ops.size());
    state.counters["copies"] = copies;
}

// What the frame spends before drawing: every canvas's draw list built.
void BM_BuildDrawList(benchmark::State& state, int index) {
    Game* g = LevelFrame(state, index);
    if (!g) return;
    DrawList list;
    for (auto _ : state) {
        list.Clear();
        Canvas::BuildAllDrawLists(list, {float(kWidth), float(kHeight)});
        benchmark::DoNotOptimize(list.Indices().data());
    }
}

std::string Name(const char* what, RendererKind kind, int level) {
    return std::string(what) + "/" + KindName(kind) + "/level:" + std::to_string(level);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Log::SetEcho(false);
    Game game;
    g_Game = &game;
    for (RendererKind kind : {RendererKind::Software, RendererKind::Offscreen}) {
        int s = Slot(kind);
        g_Engine[s] = CreateRenderer(kind, kWidth, kHeight);
        if (g_Engine[s]) g_Bare[s] = MakeBare(kind);
        if (!g_Engine[s] || !g_Bare[s]) {
            g_Engine[s].reset();
            g_NoBackend[s] = std::string("no ") + KindName(kind) + " renderer here";
            std::fprintf(stderr, "bench_render: %s\n", g_NoBackend[s].c_str());
        }
    }

    // Per level and backend: the bare frame first, the engine's right after it, so that each pair
    // is measured under the same load.
    for (int level : kLevels) {
        for (RendererKind kind : {RendererKind::Software, RendererKind::Offscreen}) {
            benchmark::RegisterBenchmark(Name("Bare", kind, level).c_str(), [kind, level](benchmark::State& s) {
                BM_Bare(s, kind, level);
            })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3);
            benchmark::RegisterBenchmark(Name("Engine", kind, level).c_str(), [kind, level](benchmark::State& s) {
                BM_Engine(s, kind, level);
            })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3);
        }
        benchmark::RegisterBenchmark(("BuildDrawList/level:" + std::to_string(level)).c_str(), [level](benchmark::State& s) {
            BM_BuildDrawList(s, level);
        })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.1);
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    for (RendererKind kind : {RendererKind::Software, RendererKind::Offscreen}) {
        bench::PrintRatioHeader((std::string("A real level's frame through the engine, against bare SDL copies (") +
                                 KindName(kind) + "):").c_str());
        double bareSum = 0, engineSum = 0;
        for (int level : kLevels) {
            double bare = reporter.Ms(Name("Bare", kind, level)), engine = reporter.Ms(Name("Engine", kind, level));
            if (bare < 0 && engine < 0) continue;  // not run (filtered out)
            bench::PrintRatio("level " + std::to_string(level), bare, engine);
            if (bare > 0 && engine >= 0) bareSum += bare, engineSum += engine;
        }
        bench::PrintRatio("all levels", bareSum, bareSum > 0 ? engineSum : -1);
    }
    benchmark::Shutdown();
    g_Bare[0].reset(), g_Bare[1].reset();
    g_Engine[0].reset(), g_Engine[1].reset();
    return 0;
}
