// Opening the game's real bundles (as the content builder wrote them) and loading every asset once.
// Looks in $QUELT_STREAMING_ASSETS, else in <build>/StreamingAssets beside bench/; when no built
// content is there it says so and runs nothing (build the `content` target first).
#include <SDL2/SDL_filesystem.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Serves twice in the manifest's path: the folder and the bundle file inside it share this name,
// giving AssetBundles/Linux/Linux.
constexpr const char* kPlatform = "Linux";

fs::path StreamingDir() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("QUELT_STREAMING_ASSETS"); env && *env) return env;
    fs::path exe = ".";
    // SDL hands over ownership of the string, hence the SDL_free once it is copied. On null, exe
    // stays "." and the result is ../StreamingAssets, relative to the working directory.
    if (char* base = SDL_GetBasePath()) {
        exe = base;
        SDL_free(base);
    }
    // An executable in /b/bench/ gives /b/bench/../StreamingAssets, which normalises to
    // /b/StreamingAssets.
    return (exe / ".." / "StreamingAssets").lexically_normal();
}

// The manifest bundle first, then every bundle it names.
std::vector<fs::path>& Files() {
    // Filled by FindBundles before the benchmarks run, and only read by them. After a failed
    // search it may hold part of the list, so main returns without using it.
    static std::vector<fs::path> files;
    return files;
}

uint64_t TotalBytes() {
    uint64_t n = 0;
    std::error_code ec;
    for (auto& f : Files()) n += fs::file_size(f, ec);
    return n;
}

// On false, `why` holds the reason that main prints.
bool FindBundles(const fs::path& streaming, std::string& why) {
    fs::path dir = streaming / "AssetBundles" / kPlatform;
    fs::path manifestPath = dir / kPlatform;
    std::error_code ec;
    if (!fs::is_regular_file(manifestPath, ec)) {
        why = "no manifest bundle at " + manifestPath.string();
        return false;
    }
    // `bundle` stays in scope until the loop over the manifest's names has finished.
    auto bundle = AssetBundle::LoadFromFile(manifestPath);
    AssetBundleManifest* manifest = bundle->IsValid() ? bundle->LoadManifest() : nullptr;
    if (!manifest) {
        why = manifestPath.string() + " holds no manifest";
        return false;
    }
    Files().push_back(manifestPath);
    for (const auto& name : manifest->GetAllAssetBundles()) {
        // Names in the manifest carry no extension, so it is added here; the manifest bundle's own
        // file has none.
        fs::path p = dir / (name + bundle_format::kFileExtension);
        if (!fs::is_regular_file(p, ec)) {
            why = "the manifest names " + name + " but " + p.string() + " is missing";
            return false;
        }
        Files().push_back(p);
    }
    return true;
}

void OpenAll(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& f : Files()) {
            auto b = AssetBundle::LoadFromFile(f);
            if (!b->IsValid()) state.SkipWithError("bundle failed to open");
            benchmark::DoNotOptimize(b.get());
        }
    }
    // Throughput counts file sizes on disk: 10 iterations over 3 MB of bundles report 30 MB
    // processed.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TotalBytes()));
}
BENCHMARK(OpenAll)->Unit(benchmark::kMillisecond);

// What the game pays to have everything in memory: open, then decode every PNG, WAV, sprite,
// table and template once.
void OpenAndLoadEverything(benchmark::State& state) {
    size_t assets = 0;
    for (auto _ : state) {
        // Reset per iteration so that the counter shows one pass: 3 iterations over 200 assets
        // report 200, not 600.
        assets = 0;
        for (const auto& f : Files()) {
            auto b = AssetBundle::LoadFromFile(f);
            size_t entries = b->Count();
            std::vector<Object*> loaded = b->LoadAllAssets<Object>();
            // Fewer objects than the bundle has entries means that some did not load.
            if (loaded.size() != entries) state.SkipWithError("an asset failed to load");
            assets += loaded.size();
            benchmark::DoNotOptimize(loaded.data());
        }
    }
    state.counters["assets"] = double(assets);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TotalBytes()));
}
BENCHMARK(OpenAndLoadEverything)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string why;
    fs::path streaming = StreamingDir();
    if (!FindBundles(streaming, why)) {
        std::printf("bench_real_bundles: skipped, %s (build the content target first)\n", why.c_str());
        // Absent content ends with exit code 0, so a run without it does not count as a failure.
        return 0;
    }
    std::printf("bench_real_bundles: %zu bundles, %llu bytes, from %s\n", Files().size(),
                static_cast<unsigned long long>(TotalBytes()), streaming.string().c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
