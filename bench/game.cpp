// The game's start-up (player creation to the end of Init, with the real bundles of the build) and
// the per-frame save: its cost to the frame and to the disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/runtime/Player.h"
#include "engine/scene/GameObject.h"
#include "engine/templates/EngineComponents.h"
#include "game/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveCodec.h"

namespace fs = std::filesystem;

namespace {

fs::path TempData(const char* what) {
    fs::path p = fs::temp_directory_path() / (std::string("quelt-bench-") + what + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void BM_StartupToInit(benchmark::State& state) {
    fs::path streaming = fs::path(QUELT_BUILD_DIR) / "StreamingAssets";
    if (!fs::exists(streaming / "AssetBundles" / "Linux" / "sounds.quelt3d")) {
        state.SkipWithError("no content bundles in the build folder: build the `content` target first");
        return;
    }
    fs::path data = TempData("startup");
    engine::Log::SetEcho(false);
    engine::RegisterEngineComponents();
    quelt::RegisterGameComponents();
    for (auto _ : state) {
        engine::PlayerOptions o;  // a new player's engine has an empty data store
        o.headless = true;
        o.settings.streamingAssetsPath = streaming.string();
        o.settings.persistentDataPath = data.string();
        engine::Player player(o);
        auto* gm = engine::GameObject::Create("GameManager")->AddComponent<quelt::GameManager>();
        while (!gm->IsInitialised()) player.Frame();
    }
    fs::remove_all(data);
}
BENCHMARK(BM_StartupToInit)->Unit(benchmark::kMillisecond);

// A save file of `keys` entries of `valueSize` characters, changed and saved once per iteration:
// with `toDisk` each iteration waits until the writer thread has it on disk (encoding, temporary
// file, two flushes, rename); without, only the frame's part is timed, the hand-over to the writer.
void TimeSaves(benchmark::State& state, const char* folder, int keys, size_t valueSize, bool toDisk) {
    fs::path data = TempData(folder);
    engine::EngineSettings settings;
    settings.persistentDataPath = data.string();
    {
        engine::Engine engine(nullptr, settings);
        quelt::GameDataManager::InitSerializeData({"GameGlobal"});
        for (int i = 0; i < keys; ++i)
            quelt::GameDataManager::SetSerializeData("GameGlobal", "Key" + std::to_string(i),
                                                     valueSize ? std::string(valueSize, 'v') : std::to_string(i));
        int n = 0;
        for (auto _ : state) {
            quelt::GameDataManager::SetSerializeData("GameGlobal", "PassCount", std::to_string(++n));
            if (toDisk)
                quelt::GameDataManager::FlushSaves();
            else
                quelt::GameDataManager::SaveChanged();
        }
    }  // the engine's end writes the last snapshot
    fs::remove_all(data);
}

// The usual save (200 short keys): the frame's share, and the writer's work until it is on disk.
void BM_SaveOf200Keys(benchmark::State& state) { TimeSaves(state, "save", 200, 0, false); }
BENCHMARK(BM_SaveOf200Keys)->Unit(benchmark::kMicrosecond);
void BM_SaveOf200KeysToDisk(benchmark::State& state) { TimeSaves(state, "save-disk", 200, 0, true); }
BENCHMARK(BM_SaveOf200KeysToDisk)->Unit(benchmark::kMicrosecond);

// The frame's share of saving a 50 MB file (5,000 keys of 10 kB): the copy handed to the writer.
void BM_SaveOfA50MBFile(benchmark::State& state) { TimeSaves(state, "save-large", 5000, 10000, false); }
BENCHMARK(BM_SaveOfA50MBFile)->Unit(benchmark::kMillisecond);

// The same save without the disk: what the frame spends before the file system's flush.
void BM_SaveEncodeOf200Keys(benchmark::State& state) {
    quelt::GameDataMap map;
    for (int i = 0; i < 200; ++i) map.GetOrAdd("Level" + std::to_string(i) + "Death").Data = {std::to_string(i)};
    for (auto _ : state) benchmark::DoNotOptimize(quelt::EncodeSaveFile(quelt::SaveJson(map)));
}
BENCHMARK(BM_SaveEncodeOf200Keys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
