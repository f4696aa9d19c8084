// The cost of one stroke step on a 512 x 512 surface, including the upload of the changed texture
// that the next draw makes. The draw itself is a small quad so that the figure is the stroke and
// the upload, not the software renderer's fill rate.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/effects/EraseMask.h"
#include "game/effects/EraserPaint.h"

using namespace engine;

namespace {

constexpr int kSize = 512;

std::unique_ptr<Texture2D> Opaque() {
    std::vector<Color32> px(size_t(kSize) * kSize, Color32{180, 180, 190, 255});
    return std::make_unique<Texture2D>(kSize, kSize, std::move(px));
}

void DrawSmall(Renderer& r, const Texture2D* t) {
    DrawList list;
    DrawVertex q[4];
    float xy[4][2] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        q[i].x = xy[i][0];
        q[i].y = xy[i][1];
        q[i].u = uv[i][0];
        q[i].v = uv[i][1];
    }
    list.AddQuad(t, q);
    r.BeginFrame(Color::Black());
    r.Draw(list);
    r.EndFrame();
}

struct Scene {
    Engine engine{std::make_unique<ManualClock>()};
    std::unique_ptr<Renderer> renderer = CreateRenderer(RendererKind::Software, kSize, kSize);
    std::unique_ptr<Texture2D> source = Opaque();
    GameObject* go = nullptr;
    Scene() {
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>()->SetScreenSize({float(kSize), float(kSize)});
        go = GameObject::Create("Surface", root->GetTransform());
        go->GetRectTransform()->SetSizeDelta({float(kSize), float(kSize)});
        go->SetActive(false);
        go->AddComponent<RawImage>()->SetTexture(source.get());
    }
};

// One drag sample of a fast stroke: the new point and 11 curve points with a brush of 50.
void BM_EraseMaskDragSample(benchmark::State& state) {
    Scene s;
    auto* mask = s.go->AddComponent<quelt::EraseMask>();
    mask->uiTex = s.go->GetComponent<RawImage>();
    mask->brushSize = 50;
    mask->rate = 101;  // never completes while measured
    s.go->SetActive(true);
    const Texture2D* shown = mask->MyTex.get();
    DrawSmall(*s.renderer, shown);
    PointerEventData e;
    double cleared = 0;
    float x = 60;
    float dir = 1;
    e.position = {x, 256};
    mask->OnPointerDown(e);
    e.position = {x + 20, 256};
    mask->OnDrag(e);
    for (auto _ : state) {
        // Fresh pixels every sample so each stamp clears as much as a first stroke would.
        state.PauseTiming();
        mask->MyTex->SetPixels32(s.source->GetPixels32());
        cleared += double(mask->colorA);
        mask->colorA = 0;  // or the polls would count past 100 % and end the card
        s.engine.StepFrame(1.0f / 60);
        state.ResumeTiming();
        x += dir * 130;
        if (x >= 450 || x <= 60) dir = -dir;
        e.position = {x, 256 + 60 * dir};
        mask->OnDrag(e);
        if (state.range(0)) DrawSmall(*s.renderer, shown);
    }
    state.counters["uploads"] = s.renderer->LastFrameStats().uploads;
    state.counters["cleared"] = cleared / double(state.iterations());
    state.counters["ended"] = mask->isEndEraser;
}
// Arg 1: with the upload the next draw makes; 0: the pixel work alone.
BENCHMARK(BM_EraseMaskDragSample)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// One stamp of an 80-unit circle brush on the eraser surface.
void BM_EraserPaintStamp(benchmark::State& state) {
    Scene s;
    auto* paint = s.go->AddComponent<quelt::EraserPaint>();
    paint->m_BrushSize = 80;
    s.go->SetActive(true);
    const Texture2D* shown = paint->NowTexture();
    DrawSmall(*s.renderer, shown);
    float x = 60;
    for (auto _ : state) {
        state.PauseTiming();
        s.engine.StepFrame(1.0f / 60);
        state.ResumeTiming();
        x = x > 440 ? 60 : x + 20;
        paint->DrawCircle({x, 256});
        paint->NowTexture()->Apply();  // what a stamp in a new frame does
        if (state.range(0)) DrawSmall(*s.renderer, shown);
    }
    state.counters["uploads"] = s.renderer->LastFrameStats().uploads;
}
BENCHMARK(BM_EraserPaintStamp)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The upload alone, for scale.
void BM_Upload512(benchmark::State& state) {
    Scene s;
    auto tex = Opaque();
    DrawSmall(*s.renderer, tex.get());
    for (auto _ : state) {
        tex->Apply();
        DrawSmall(*s.renderer, tex.get());
    }
}
BENCHMARK(BM_Upload512)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
