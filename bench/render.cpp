// One full portrait frame (1080 x 1920) of 200 turned, translucent 128 x 128 images and 20 texts,
// drawn through the engine's renderer and, in the same run, straight through SDL with no engine
// (the baseline). Each frame ends with a one-pixel read-back so that GPU work is really finished.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRenderer.h"

using namespace engine;

namespace {

constexpr int kWidth = 1080, kHeight = 1920, kImages = 200, kTexts = 20, kImageSize = 128;

struct Sprite {
    float x, y, angle;
    uint8_t alpha;
};

struct Frame {
    std::unique_ptr<Texture2D> image;
    std::vector<Sprite> sprites;
    std::vector<TextRequest> texts;
    std::vector<SDL_FPoint> textPositions;
};

// A soft-edged disc with a highlight, as rasterised art comes.
std::unique_ptr<Texture2D> MakeImage() {
    auto t = std::make_unique<Texture2D>(kImageSize, kImageSize);
    for (int y = 0; y < kImageSize; ++y)
        for (int x = 0; x < kImageSize; ++x) {
            float dx = x + 0.5f - kImageSize / 2.f, dy = y + 0.5f - kImageSize / 2.f;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = Mathf::Clamp01(kImageSize / 2.f - 3 - d + 0.5f);
            uint8_t shade = uint8_t(160 + 90 * Mathf::Clamp01(1 - (d / 64)));
            t->SetPixel32(x, y, {shade, uint8_t(shade * 0.8f), 60, uint8_t(a * 255)});
        }
    t->Apply();
    return t;
}

const Frame& GetFrame() {
    static Frame f = [] {
        Frame fr;
        fr.image = MakeImage();
        uint32_t seed = 12345;
        auto rnd = [&seed] { seed = seed * 1664525u + 1013904223u; return float(seed >> 8) / float(1 << 24); };
        for (int i = 0; i < kImages; ++i)
            fr.sprites.push_back({rnd() * kWidth, rnd() * kHeight, rnd() * 360.f, uint8_t(150 + rnd() * 105)});
        const char* words[] = {"Level 12", "再试一次", "もう一度", "다시 하기", "Settings", "Achievements", "Try again?", "关卡 7"};
        for (int i = 0; i < kTexts; ++i) {
            TextRequest r;
            r.text = words[i % 8];
            r.pixelSize = 48;
            r.face = i % 8 == 2 ? FontFace::Japanese : i % 8 == 3 ? FontFace::Korean : FontFace::SimplifiedChinese;
            fr.texts.push_back(r);
            fr.textPositions.push_back({float(60 + (i % 3) * 330), float(80 + i * 90)});
        }
        return fr;
    }();
    return f;
}

void AddTurnedQuad(DrawList& list, const Texture2D* tex, float cx, float cy, float w, float h, float degrees, Color32 c) {
    float a = degrees * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    auto at = [&](float lx, float ly, float u, float v) {
        DrawVertex d;
        d.x = cx + lx * cs - ly * sn, d.y = cy + lx * sn + ly * cs;
        d.r = c.r, d.g = c.g, d.b = c.b, d.a = c.a, d.u = u, d.v = v;
        return d;
    };
    DrawVertex q[4] = {at(-w / 2, -h / 2, 0, 0), at(w / 2, -h / 2, 1, 0), at(w / 2, h / 2, 1, 1), at(-w / 2, h / 2, 0, 1)};
    list.AddQuad(tex, q);
}

// What the scene would do each frame: fill a draw list (texts come from the text cache), draw it.
void EngineFrames(benchmark::State& state, Renderer& r) {
    const Frame& f = GetFrame();
    DrawList list;
    TextRenderer& text = TextRenderer::Instance();
    for (auto _ : state) {
        list.Clear();
        for (const Sprite& s : f.sprites)
            AddTurnedQuad(list, f.image.get(), s.x, s.y, kImageSize, kImageSize, s.angle, {255, 255, 255, s.alpha});
        for (size_t i = 0; i < f.texts.size(); ++i) {
            TextImage img = text.Render(f.texts[i]);
            AddTurnedQuad(list, img.texture, f.textPositions[i].x + img.width / 2.f, f.textPositions[i].y + img.height / 2.f,
                          float(img.width), float(img.height), 0, {242, 230, 201, 255});
        }
        r.BeginFrame(Color(0.09f, 0.086f, 0.114f, 1));
        r.Draw(list);
        r.Finish();
        r.EndFrame();
    }
    state.counters["fast_copies"] = r.LastFrameStats().copies;
    state.counters["geometry_calls"] = r.LastFrameStats().geometryCalls;
}

SDL_Texture* Upload(SDL_Renderer* r, const Texture2D& t) {
    SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.Width(), t.Height());
    std::vector<uint32_t> argb(t.GetPixels32().size());
    SDL_ConvertPixels(t.Width(), t.Height(), SDL_PIXELFORMAT_RGBA32, t.GetPixels32().data(), t.Width() * 4,
                      SDL_PIXELFORMAT_ARGB8888, argb.data(), t.Width() * 4);
    SDL_UpdateTexture(tex, nullptr, argb.data(), t.Width() * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return tex;
}

// The same frame straight through SDL: pre-uploaded textures, one copy per image and text.
void BaselineFrames(benchmark::State& state, SDL_Renderer* r) {
    const Frame& f = GetFrame();
    SDL_Texture* image = Upload(r, *f.image);
    std::vector<SDL_Texture*> texts;
    std::vector<SDL_FRect> textRects;
    for (size_t i = 0; i < f.texts.size(); ++i) {
        TextImage img = TextRenderer::Instance().Render(f.texts[i]);
        texts.push_back(Upload(r, *img.texture));
        textRects.push_back({f.textPositions[i].x, f.textPositions[i].y, float(img.width), float(img.height)});
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 23, 22, 29, 255);
        SDL_RenderClear(r);
        for (const Sprite& s : f.sprites) {
            SDL_SetTextureAlphaMod(image, s.alpha);
            SDL_FRect dst{s.x - kImageSize / 2.f, s.y - kImageSize / 2.f, float(kImageSize), float(kImageSize)};
            SDL_RenderCopyExF(r, image, nullptr, &dst, s.angle, nullptr, SDL_FLIP_NONE);
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            SDL_SetTextureColorMod(texts[i], 242, 230, 201);
            SDL_RenderCopyF(r, texts[i], nullptr, &textRects[i]);
        }
        SDL_RenderFlush(r);
        Uint32 pixel;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
        SDL_RenderPresent(r);
    }
    SDL_DestroyTexture(image);
    for (SDL_Texture* t : texts) SDL_DestroyTexture(t);
}

bool HaveText() {
    TextRequest probe;
    probe.text = "x";
    Log::SetEcho(false);
    bool ok = TextRenderer::Instance().Render(probe).texture != nullptr;
    Log::SetEcho(true);
    return ok;
}

void BM_OffscreenGl_Engine(benchmark::State& state) {
    if (!HaveText()) return state.SkipWithError("no font (fonts-noto-cjk)");
    auto r = CreateRenderer(RendererKind::Offscreen, kWidth, kHeight);
    if (!r) return state.SkipWithError("SDL's offscreen OpenGL driver is unavailable here");
    EngineFrames(state, *r);
}

void BM_OffscreenGl_Baseline(benchmark::State& state) {
    if (!HaveText()) return state.SkipWithError("no font (fonts-noto-cjk)");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return state.SkipWithError("SDL's offscreen video driver is unavailable here");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Window* w = SDL_CreateWindow("baseline", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r) {
        if (w) SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return state.SkipWithError("SDL's offscreen OpenGL renderer is unavailable here");
    }
    BaselineFrames(state, r);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_Software_Engine(benchmark::State& state) {
    if (!HaveText()) return state.SkipWithError("no font (fonts-noto-cjk)");
    auto r = CreateRenderer(RendererKind::Software, kWidth, kHeight);
    if (!r) return state.SkipWithError("no software renderer");
    EngineFrames(state, *r);
}

void BM_Software_Baseline(benchmark::State& state) {
    if (!HaveText()) return state.SkipWithError("no font (fonts-noto-cjk)");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (!r) return state.SkipWithError("no software renderer");
    BaselineFrames(state, r);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
}

// Baseline first, engine right after it, so that each pair is measured under the same load.
BENCHMARK(BM_OffscreenGl_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_OffscreenGl_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Software_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Software_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
