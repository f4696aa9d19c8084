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

// ---- the bare frame: the draw list's quads as SDL copies

struct BareOp {
    enum Kind { Copy, CopyTurned, Fill, Geometry } kind = Copy;
    const Texture2D* texture = nullptr;
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    Color32 tint;
    bool clipped = false;
    SDL_Rect clip{};
    std::vector<SDL_Vertex> triangles;  // Geometry: what is not a rectangle (gradients, foreshortened)
};

SDL_Vertex ToSdl(const DrawVertex& v) {
    return {{v.x, v.y}, {v.r, v.g, v.b, v.a}, {Mathf::Clamp01(v.u), Mathf::Clamp01(v.v)}};
}

// A quad as a copy, whatever order its corners come in: the rectangle the texture's part lands
// on (centre, sides along the texture's u and v), turned as the texture's u runs on screen, flipped
// when v runs the other way; the source is the texels the corners' coordinates span, rounded out
// to whole texels as an SDL program's source rectangles are; one tint. Per-corner colours, a
// non-rectangle or a sheared mapping stay triangles.
BareOp QuadOp(const DrawVertex* q[4], const Texture2D* tex) {
    BareOp op;
    op.texture = tex;
    const DrawVertex &p0 = *q[0], &p1 = *q[1], &p2 = *q[2], &p3 = *q[3];
    bool oneColour = true;
    for (int i = 1; i < 4; ++i)
        oneColour = oneColour && q[i]->r == p0.r && q[i]->g == p0.g && q[i]->b == p0.b && q[i]->a == p0.a;
    float e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p3.x - p0.x, e2y = p3.y - p0.y;
    float l1 = std::hypot(e1x, e1y), l2 = std::hypot(e2x, e2y);
    bool rectangle = l1 > 1e-3f && l2 > 1e-3f && std::fabs(p0.x + p2.x - p1.x - p3.x) < 0.01f &&
                     std::fabs(p0.y + p2.y - p1.y - p3.y) < 0.01f && std::fabs(e1x * e2x + e1y * e2y) <= 1e-3f * l1 * l2;
    op.tint = {p0.r, p0.g, p0.b, p0.a};
    float cx = (p0.x + p1.x + p2.x + p3.x) * 0.25f, cy = (p0.y + p1.y + p2.y + p3.y) * 0.25f;
    auto geometry = [&] {
        op.kind = BareOp::Geometry;
        for (int i : {0, 1, 2, 0, 2, 3}) op.triangles.push_back(ToSdl(*q[i]));
        return op;
    };
    if (!oneColour || !rectangle) return geometry();
    if (!tex) {
        bool upright = (std::fabs(e1x) < 0.01f || std::fabs(e1y) < 0.01f);
        if (!upright) return geometry();
        float x0 = std::min({p0.x, p1.x, p2.x, p3.x}), x1 = std::max({p0.x, p1.x, p2.x, p3.x});
        float y0 = std::min({p0.y, p1.y, p2.y, p3.y}), y1 = std::max({p0.y, p1.y, p2.y, p3.y});
        op.kind = BareOp::Fill;
        op.dst = {x0, y0, x1 - x0, y1 - y0};
        return op;
    }
    // Screen pixels per unit of u and of v: [e1 e2] = A [duv1 duv2].
    float du1 = p1.u - p0.u, dv1 = p1.v - p0.v, du2 = p3.u - p0.u, dv2 = p3.v - p0.v;
    float det = du1 * dv2 - du2 * dv1;
    if (std::fabs(det) < 1e-9f) return geometry();
    float aux = (e1x * dv2 - e2x * dv1) / det, auy = (e1y * dv2 - e2y * dv1) / det;
    float avx = (e2x * du1 - e1x * du2) / det, avy = (e2y * du1 - e1y * du2) / det;
    float lu = std::hypot(aux, auy), lv = std::hypot(avx, avy);
    if (std::fabs(aux * avx + auy * avy) > 1e-3f * lu * lv) return geometry();
    float u0 = std::min({p0.u, p1.u, p2.u, p3.u}), u1 = std::max({p0.u, p1.u, p2.u, p3.u});
    float v0 = std::min({p0.v, p1.v, p2.v, p3.v}), v1 = std::max({p0.v, p1.v, p2.v, p3.v});
    float w = lu * (u1 - u0), h = lv * (v1 - v0);
    op.dst = {cx - w * 0.5f, cy - h * 0.5f, w, h};
    op.angle = std::atan2(auy, aux) * kRad2Deg;
    // Unflipped, v runs a quarter turn clockwise (y down) from u.
    bool flipV = (aux * avy - auy * avx) < 0;
    op.flip = flipV ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    int tw = tex->Width(), th = tex->Height();
    int x0 = std::clamp(int(std::floor(u0 * tw + 0.01f)), 0, tw), x1 = std::clamp(int(std::ceil(u1 * tw - 0.01f)), 0, tw);
    int y0 = std::clamp(int(std::floor(v0 * th + 0.01f)), 0, th), y1 = std::clamp(int(std::ceil(v1 * th - 0.01f)), 0, th);
    op.src = {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    bool upright = std::fabs(op.angle) < 0.01;
    op.kind = upright && !flipV ? BareOp::Copy : BareOp::CopyTurned;
    return op;
}

std::vector<BareOp> BareOps(const DrawList& list) {
    std::vector<BareOp> ops;
    const auto& vs = list.Vertices();
    const auto& ix = list.Indices();
    for (const DrawCommand& cmd : list.Commands()) {
        if (cmd.clipped && (cmd.clip.w <= 0 || cmd.clip.h <= 0)) continue;
        size_t end = std::min<size_t>(size_t(cmd.firstIndex) + cmd.indexCount, ix.size());
        for (size_t i = cmd.firstIndex; i + 3 <= end;) {
            const int* t = &ix[i];
            BareOp op;
            if (i + 6 <= end && t[3] == t[0] && t[4] == t[2]) {
                const DrawVertex* quad[4] = {&vs[size_t(t[0])], &vs[size_t(t[1])], &vs[size_t(t[2])], &vs[size_t(t[5])]};
                op = QuadOp(quad, cmd.texture);
                i += 6;
            } else {
                op.kind = BareOp::Geometry;
                op.texture = cmd.texture;
                for (int k = 0; k < 3; ++k) op.triangles.push_back(ToSdl(vs[size_t(t[k])]));
                i += 3;
            }
            op.clipped = cmd.clipped;
            op.clip = {cmd.clip.x, cmd.clip.y, cmd.clip.w, cmd.clip.h};
            ops.push_back(std::move(op));
        }
    }
    return ops;
}

// One SDL renderer of the bare frame, with its own copy of every texture the level draws.
struct BareTarget {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::map<const Texture2D*, SDL_Texture*> textures;

    void DropTextures() {
        for (auto& [t, tex] : textures) SDL_DestroyTexture(tex);
        textures.clear();
    }
    void Upload(const Texture2D* t) {
        if (!t || textures.count(t)) return;
        SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t->Width(), t->Height());
        std::vector<uint32_t> argb(t->GetPixels32().size());
        SDL_ConvertPixels(t->Width(), t->Height(), SDL_PIXELFORMAT_RGBA32, t->GetPixels32().data(), t->Width() * 4,
                          SDL_PIXELFORMAT_ARGB8888, argb.data(), t->Width() * 4);
        SDL_UpdateTexture(tex, nullptr, argb.data(), t->Width() * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, t->GetFilterMode() == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        textures[t] = tex;
    }
    void Shot(const std::string& path) {
        std::vector<Color32> px(size_t(kWidth) * kHeight);
        SDL_Rect all{0, 0, kWidth, kHeight};
        if (SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_RGBA32, px.data(), kWidth * 4) == 0)
            WriteImageFile(path, px.data(), kWidth, kHeight);
    }
    // present: false leaves the frame in the target, to be read.
    void Frame(const std::vector<BareOp>& ops, bool present = true) {
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 23, 22, 29, 255);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        bool clipped = false;
        SDL_Rect clip{};
        for (const BareOp& op : ops) {
            if (op.clipped != clipped || (op.clipped && !SDL_RectEquals(&op.clip, &clip))) {
                clipped = op.clipped, clip = op.clip;
                SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
            }
            SDL_Texture* tex = op.texture ? textures[op.texture] : nullptr;
            switch (op.kind) {
            case BareOp::Copy:
                SDL_SetTextureColorMod(tex, op.tint.r, op.tint.g, op.tint.b);
                SDL_SetTextureAlphaMod(tex, op.tint.a);
                SDL_RenderCopyF(renderer, tex, &op.src, &op.dst);
                break;
            case BareOp::CopyTurned:
                SDL_SetTextureColorMod(tex, op.tint.r, op.tint.g, op.tint.b);
                SDL_SetTextureAlphaMod(tex, op.tint.a);
                SDL_RenderCopyExF(renderer, tex, &op.src, &op.dst, op.angle, nullptr, op.flip);
                break;
            case BareOp::Fill:
                SDL_SetRenderDrawColor(renderer, op.tint.r, op.tint.g, op.tint.b, op.tint.a);
                SDL_RenderFillRectF(renderer, &op.dst);
                break;
            case BareOp::Geometry:
                if (tex) SDL_SetTextureColorMod(tex, 255, 255, 255), SDL_SetTextureAlphaMod(tex, 255);
                SDL_RenderGeometry(renderer, tex, op.triangles.data(), int(op.triangles.size()), nullptr, 0);
                break;
            }
        }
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
    std::vector<BareOp> ops;

    Game() {
        fs::path streaming = fs::path(QUELT_BUILD_DIR) / "StreamingAssets";
        if (!fs::exists(streaming / "AssetBundles" / "Linux" / "Linux")) {
            error = "no content bundles in the build folder: build the `content` target first";
            return;
        }
        data = fs::temp_directory_path() / ("quelt-bench-render-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        ResetProgramState();
        PlayerOptions o;
        o.headless = true;
        o.width = kWidth, o.height = kHeight;
        o.settings.streamingAssetsPath = streaming.string();
        o.settings.persistentDataPath = data.string();
        player = std::make_unique<Player>(o);
        app::BuildGameStartScene(*player);
        for (int i = 0; i < 1200 && !OpenWindowOf<Window_Start>(WindowName::Window_Start); ++i) player->Frame();
        if (!OpenWindowOf<Window_Start>(WindowName::Window_Start)) error = "the game did not start";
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
        ops = BareOps(list);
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
    state.counters["quads"] = double(g->ops.size());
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
        for (const BareOp& op : g->ops) b->Upload(op.texture);
        g_BareLevel[Slot(kind)] = index;
    }
    if (std::string shot = ShotPath("bare", kind, index); !shot.empty()) {
        b->Frame(g->ops, false);
        b->Shot(shot);
        SDL_RenderPresent(b->renderer);
    }
    for (auto _ : state) b->Frame(g->ops);
    int copies = 0;
    for (const BareOp& op : g->ops) copies += op.kind != BareOp::Geometry;
    state.counters["quads"] = double(g->ops.size());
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
