// One TweenManager::Update over 10,000 live tweens: plain floats through a getter and setter, and
// local-position tweens on transforms. Endless yoyo loops keep every tween alive for the whole run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

constexpr int kTweens = 10000;
// Every update advances by the same sixtieth of a second, whatever the real time taken, so runs do
// equal work.
constexpr float kFrame = 1.0f / 60.0f;

void BM_UpdateFloatTweens(benchmark::State& state) {
    Engine e(std::make_unique<ManualClock>());
    std::vector<float> values(kTweens, 0.f);
    for (int i = 0; i < kTweens; ++i) {
        // The tween keeps this pointer, so `values` must not grow after this; it has its full size
        // from the start.
        float* v = &values[size_t(i)];
        // The mixed values, 0.5 to 1.7 in steps of 0.1 for the last one, keep the tweens from all
        // moving in step.
        Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.f + float(i % 7), 0.5f + float(i % 13) * 0.1f)
            .SetLoops(-1, LoopType::Yoyo);
    }
    TweenManager& tweens = e.GetTweens();
    // One update outside the loop keeps any first-update work out of the timing.
    tweens.Update(kFrame, kFrame);
    for (auto _ : state) {
        tweens.Update(kFrame, kFrame);
        // Makes the written floats count as used, so the compiler cannot drop the work.
        benchmark::DoNotOptimize(values.data());
    }
    // Read after the loop, so it shows how many tweens were still active at the end.
    state.counters["tweens"] = double(tweens.ActiveCount());
}
BENCHMARK(BM_UpdateFloatTweens)->Unit(benchmark::kMicrosecond);

void BM_UpdateTransformTweens(benchmark::State& state) {
    Engine e(std::make_unique<ManualClock>());
    for (int i = 0; i < kTweens; ++i) {
        GameObject* go = GameObject::Create("T");
        Tweens::LocalMove(go->GetTransform(), {float(i % 100), float(i % 37), 0}, 1.f + float(i % 5) * 0.2f)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
    }
    TweenManager& tweens = e.GetTweens();
    tweens.Update(kFrame, kFrame);
    for (auto _ : state) tweens.Update(kFrame, kFrame);
    state.counters["tweens"] = double(tweens.ActiveCount());
}
BENCHMARK(BM_UpdateTransformTweens)->Unit(benchmark::kMicrosecond);

// The same tweens grouped in 1,000 sequences of ten, for the cost of the timeline walk.
void BM_UpdateSequences(benchmark::State& state) {
    Engine e(std::make_unique<ManualClock>());
    std::vector<float> values(kTweens, 0.f);
    for (int s = 0; s < kTweens / 10; ++s) {
        Sequence seq = Tweens::NewSequence();
        for (int i = 0; i < 10; ++i) {
            // Each tween gets its own float: sequence 3, tween 4 writes values[34].
            float* v = &values[size_t(s * 10 + i)];
            // Appended tweens run one after another, so a sequence plays one of its ten at a time.
            seq.Append(Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 0.1f));
        }
        seq.SetLoops(-1, LoopType::Yoyo);
    }
    TweenManager& tweens = e.GetTweens();
    tweens.Update(kFrame, kFrame);
    for (auto _ : state) {
        tweens.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["sequences"] = double(tweens.ActiveCount());
}
BENCHMARK(BM_UpdateSequences)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
