// Opening the game's bundles and loading every asset once. Real content is built later by the
// content builder; until then the set-up writes five bundles of representative size and mix (and
// the platform manifest bundle) into a temporary folder.
#include <benchmark/benchmark.h>

#include "engine/audio/AudioClip.h"
#include <stb_image_write.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// The order matters: Content pairs these names with its writers by index, and a bundle's place in
// Content::files is its place here plus one.
const std::vector<std::string> kBundles = {"gamedatas", "textures", "prefabs", "sounds", "others"};
constexpr const char* kPlatform = "Linux";

// Encodes a generated RGBA picture as PNG in memory. The same size and seed give the same pixels,
// so runs stay comparable, while different seeds vary the colour and the grain.
std::vector<uint8_t> Png(int w, int h, int seed) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    uint32_t noise = uint32_t(seed) * 2654435761u + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps by definition, so the sequence is repeatable; only its
            // high bits are used for the grain.
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // Flat shapes with soft edges and a little grain, as drawn UI art is.
            bool inside = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < (w / 3) * (w / 3);
            // At 256 x 256 the shape is a circle of radius 85 and the surroundings are gradients
            // that just fit a byte: red ends at 255, and alpha at (255 + 255) / 2 = 255.
            p[0] = uint8_t(inside ? 200 + seed % 50 : x);
            p[1] = uint8_t(inside ? 80 : y);
            // The cast keeps the low byte: seed 7 gives 280, stored as 24 before the grain of 0 to
            // 7 is added.
            p[2] = uint8_t((seed * 40) + int((noise >> 24) & 7));
            p[3] = uint8_t(inside ? 255 : (x + y) / 2);
        }
    std::vector<uint8_t> out;
    // The library takes a plain function pointer, so the lambda captures nothing and receives the
    // output vector through ctx. It appends a copy, which also works if the data comes in several
    // pieces.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* o = static_cast<std::vector<uint8_t>*>(ctx);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

std::vector<uint8_t> Wav(int channels, int rate, double seconds, double hz) {
    // Frames count once per channel set: 0.5 seconds at 22050 make 11025 frames, and in stereo
    // each frame adds two equal samples, interleaved.
    size_t frames = size_t(rate * seconds);
    std::vector<int16_t> pcm;
    pcm.reserve(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) pcm.push_back(int16_t(12000 * std::sin(2 * 3.14159265 * hz * double(i) / rate)));
    return engine::EncodeWav16(channels, rate, pcm);
}

// Builds a flat prefab of twelve images as JSON. The modulo keeps sprite names within icon0 to
// icon63, the ones Content writes: prefab 60 with c = 5 names icon1.
std::string Template(int i) {
    std::string s = "{\"name\":\"Prefab" + std::to_string(i) + "\",\"components\":[";
    for (int c = 0; c < 12; ++c) {
        if (c) s += ",";
        s += "{\"type\":\"Image\",\"sprite\":\"icon" + std::to_string((i + c) % 64) +
             "\",\"color\":\"#ffcc00\",\"rect\":{\"x\":" + std::to_string(c * 10) + ",\"y\":4,\"w\":120,\"h\":48}}";
    }
    return s + "],\"children\":[]}";
}

// The seed goes into each key, so tables differ: Content uses 0 to 19 for tables and 101 to 161
// for levels, and no key repeats between them.
std::string Table(int rows, int seed) {
    std::string s = "id,key,en,fr,de,ja\n";
    for (int r = 0; r < rows; ++r)
        s += std::to_string(r) + ",text_" + std::to_string(seed) + "_" + std::to_string(r) +
             ",Tap to continue,Touchez pour continuer,Tippen zum Fortfahren,\xE3\x82\xBF\xE3\x83\x83\xE3\x83\x97\n";
    return s;
}

// The generated content folder: AssetBundles/<platform>/<bundle>.quelt3d plus the manifest bundle.
struct Content {
    // Remains empty if the temporary folder could not be made, which tells the destructor there is
    // nothing to delete.
    std::filesystem::path root;
    std::vector<std::filesystem::path> files;  // the manifest bundle first, then the five in order
    // Total over all six bundles, manifest included: 1 + 81 + 128 + 120 + 26 + 10 = 366.
    // OpenAndLoadEverything checks its own count against it.
    size_t assetCount = 0;

    Content() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quelt-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable string, and tmpl then holds
        // the real folder name.
        if (!::mkdtemp(tmpl.data())) return;
        root = tmpl;
        auto dir = root / "AssetBundles" / kPlatform;

        BundleWriter gamedatas;
        for (int i = 0; i < 20; ++i) gamedatas.Add("table" + std::to_string(i), AssetType::TextAsset, Table(60, i));
        for (int i = 1; i <= 61; ++i)
            gamedatas.Add("level" + std::to_string(i), AssetType::TextAsset, Table(12, 100 + i));

        BundleWriter textures;
        for (int i = 0; i < 64; ++i) {
            std::string tex = "atlas" + std::to_string(i);
            textures.Add(tex, AssetType::Texture, Png(256, 256, i));
            Sprite::Description d;
            // The sprite refers to its texture by name, so the name must match the one added just
            // above. Its rectangle covers a quarter of the picture.
            d.texture = tex;
            d.hasRect = true;
            d.rect = {0, 0, 128, 128};
            d.border = {8, 8, 8, 8};
            textures.Add("icon" + std::to_string(i), AssetType::Sprite, Sprite::DescriptionToJson(d));
        }

        BundleWriter prefabs;
        for (int i = 0; i < 120; ++i) prefabs.Add("prefab" + std::to_string(i), AssetType::Template, Template(i));

        BundleWriter sounds;
        for (int i = 0; i < 24; ++i)
            sounds.Add("sfx" + std::to_string(i), AssetType::AudioClip, Wav(1, 22050, 0.5, 220 + 20 * i));
        for (int i = 0; i < 2; ++i)
            sounds.Add("music" + std::to_string(i), AssetType::AudioClip, Wav(2, 44100, 3.0, 110 + 55 * i));

        BundleWriter others;
        for (int i = 0; i < 2; ++i) {
            std::string font(256 * 1024, '\0');
            // The explicit length is needed because the literal starts with a zero byte; without
            // it the string would be empty.
            font.replace(0, 4, std::string("\0\1\0\0", 4));
            // Starts at 12, leaving bytes 4 to 11 zero. Adding i shifts the pattern so that the
            // two fonts differ.
            for (size_t k = 12; k < font.size(); ++k) font[k] = char((k * 31 + size_t(i)) & 0xFF);
            others.Add("font" + std::to_string(i), AssetType::Font, font);
        }
        for (int i = 0; i < 8; ++i) others.Add("data" + std::to_string(i), AssetType::Binary, std::string(16 * 1024, char(i)));

        BundleWriter manifest;
        manifest.Add(AssetBundleManifest::kAssetName, AssetType::Manifest, AssetBundleManifest("m", kBundles).ToJson());
        files.push_back(dir / kPlatform);
        manifest.WriteFile(files.back());
        // Must stay in the order of kBundles, since the loop below uses one index for both the
        // file name and the writer.
        BundleWriter* writers[] = {&gamedatas, &textures, &prefabs, &sounds, &others};
        assetCount = manifest.Count();
        for (size_t i = 0; i < kBundles.size(); ++i) {
            files.push_back(dir / (kBundles[i] + bundle_format::kFileExtension));
            writers[i]->WriteFile(files.back());
            assetCount += writers[i]->Count();
        }
    }
    // Runs at program exit, as the only instance is a static. The error_code form keeps a failed
    // removal from throwing out of a destructor.
    ~Content() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    // Counts bytes on disk, so the throughput figures refer to the bundle files and not to the
    // decoded assets.
    uint64_t TotalBytes() const {
        uint64_t n = 0;
        std::error_code ec;
        for (auto& f : files) n += std::filesystem::file_size(f, ec);
        return n;
    }
};

// Written on the first call and shared by all benchmarks. Each one fetches it before its timing
// loop, so generating the files is not measured.
const Content& GetContent() {
    static Content content;
    return content;
}

void OpenAll(benchmark::State& state) {
    const Content& c = GetContent();
    for (auto _ : state) {
        for (const auto& f : c.files) {
            // The bundle is released at the end of each pass, so closing it is part of the
            // measured time.
            auto b = AssetBundle::LoadFromFile(f);
            if (!b->IsValid()) state.SkipWithError("bundle failed to open");
            benchmark::DoNotOptimize(b.get());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.TotalBytes()));
}
BENCHMARK(OpenAll)->Unit(benchmark::kMillisecond);

// All six at once on worker threads, polled as the game's loader polls once a frame.
void OpenAllAsync(benchmark::State& state) {
    const Content& c = GetContent();
    for (auto _ : state) {
        std::vector<std::shared_ptr<AssetBundleRequest>> requests;
        // Every request is started before the first is waited for; waiting inside this loop would
        // turn it back into one load after another.
        for (const auto& f : c.files) requests.push_back(AssetBundle::LoadFromFileAsync(f));
        for (auto& r : requests) {
            while (!r->IsDone()) std::this_thread::yield();
            if (!r->GetBundle()->IsValid()) state.SkipWithError("bundle failed to open");
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.TotalBytes()));
}
// Wall-clock time is used because the work happens on other threads, which the main thread's CPU
// time would leave out.
BENCHMARK(OpenAllAsync)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the game's start-up does: open every bundle and load each asset once.
void OpenAndLoadEverything(benchmark::State& state) {
    const Content& c = GetContent();
    for (auto _ : state) {
        size_t assets = 0;
        for (const auto& f : c.files) {
            auto b = AssetBundle::LoadFromFile(f);
            // Each bundle goes away before the next one opens, so only the count of loaded assets
            // is carried over to the check.
            assets += b->LoadAllAssets<Object>().size();
        }
        if (assets != c.assetCount) state.SkipWithError("an asset failed to load");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.assetCount));
}
BENCHMARK(OpenAndLoadEverything)->Unit(benchmark::kMillisecond);

// The largest share of the start-up: 64 textures of 256 x 256 from PNG to RGBA8.
void DecodeTextures(benchmark::State& state) {
    // Index 2 is the textures bundle: the manifest is 0 and gamedatas 1.
    const auto& path = GetContent().files[2];
    for (auto _ : state) {
        state.PauseTiming();
        // A newly opened bundle each time means no texture decoded in an earlier iteration can be
        // reused. Opening and releasing it happen with the clock paused.
        auto fresh = AssetBundle::LoadFromFile(path);
        state.ResumeTiming();
        benchmark::DoNotOptimize(fresh->LoadAllAssets<Texture2D>().size());
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    // The 64 is the number of atlases Content writes; change the two together.
    state.SetItemsProcessed(int64_t(state.iterations()) * 64);
}
BENCHMARK(DecodeTextures)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main, which has to be at global scope, hence its place after the unnamed namespace.
BENCHMARK_MAIN();
