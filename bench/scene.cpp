// One engine frame over a scene of many objects, each with a behaviour that moves its transform.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

struct Drifter : Behaviour {
    float speed = 1;
    void Update() override {
        Transform* t = GetTransform();
        Vector3 p = t->GetLocalPosition();
        p.x += speed * Time::DeltaTime();
        t->SetLocalPosition(p);
    }
};

void BM_StepFrame(benchmark::State& state) {
    Engine engine(std::make_unique<ManualClock>());
    const int count = int(state.range(0));
    const bool nested = state.range(1) != 0;
    Transform* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        // Nested: chains of ten, so world matrices have parents to follow.
        if (nested && i % 10 == 0) parent = nullptr;
        GameObject* go = GameObject::Create("drifter", parent);
        go->AddComponent<Drifter>()->speed = float(i % 7);
        if (nested) parent = go->GetTransform();
    }
    engine.StepFrame(1.0f / 60.0f);  // Start for everyone
    for (auto _ : state) engine.StepFrame(1.0f / 60.0f);
    state.counters["objects"] = double(engine.GetScene().ObjectCount());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StepFrame)->Args({1000, 0})->Args({1000, 1})->Args({10000, 0})->Unit(benchmark::kMicrosecond);

// Creating and destroying objects every frame: the deferred destroy path.
void BM_CreateDestroyPerFrame(benchmark::State& state) {
    Engine engine(std::make_unique<ManualClock>());
    const int count = int(state.range(0));
    for (int i = 0; i < 1000; ++i) GameObject::Create("static")->AddComponent<Drifter>();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            GameObject* go = GameObject::Create("short-lived");
            go->AddComponent<Drifter>();
            Object::Destroy(go);
        }
        engine.StepFrame(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateDestroyPerFrame)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
