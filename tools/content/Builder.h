#pragma once
// The content builder: turns the text sources under content/ into the game's asset bundles.
//
//   tables/**/*.json     -> gamedatas  TextAsset "GameData_<stem>"
//   art/**/*.svg         -> textures   Texture "<stem>_tex" (PNG) + Sprite "<stem>"
//   textures/**/*.svg    -> textures   the same (.png files are taken as they are)
//   sounds/**/*.sfx      -> sounds     AudioClip "<stem>" (WAV)
//   templates/**/*.json  -> prefabs    Template "<stem>"
//   others/**            -> others     .json TextAsset, .svg/.png as in textures, anything else Binary
//   the manifest bundle  -> <platform> Manifest "AssetBundleManifest" naming the five bundles
//
// Hidden files and Markdown notes are passed over everywhere.
//
// Pictures may have a sidecar "<stem>.json" beside them: {"scale": 2, "border": [l, b, r, t],
// "pivot": [x, y]}. Scale applies to SVGs only; the border is given at scale 1 and scaled with the
// picture, so changing the scale keeps the nine-slice where it was drawn.
//
// Everything is read, checked and built in memory first; only when every input is sound are the
// bundles written (each atomically, the manifest last). Rasterised pictures and rendered sounds are
// cached by a hash of their source bytes and settings, so a rebuild only redoes what changed.
// Output depends only on the content: the same sources give byte-identical bundles.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace content {

inline constexpr const char* kBundleNames[] = {"gamedatas", "textures", "prefabs", "sounds", "others"};

struct BuildOptions {
    std::filesystem::path contentDir;  // the folder holding tables/, art/, sounds/, ...
    std::filesystem::path outDir;      // the streaming-assets folder; bundles go to AssetBundles/<platform>/
    std::filesystem::path cacheDir;    // rasterised pictures and rendered sounds
    std::string platform = "Linux";
    std::string rsvgConvert = "rsvg-convert";  // looked up in PATH unless it holds a '/'
    // Mixed into every cache key: the builder's main passes a hash of the synthesiser's sources, so
    // a changed synthesiser re-renders every sound.
    std::string toolVersion;
    int jobs = 0;  // worker threads for rasterising and rendering; 0 = one per core
    // The templates of the first window a player sees: the textures bundle lists the pictures they
    // name for its loader to decode as it opens (engine::AssetBundle::kDecodeAheadName).
    std::vector<std::string> firstWindowTemplates = {"UIRoot", "Window_Start"};
};

struct BundleSummary {
    std::string name;
    std::filesystem::path path;
    size_t entries = 0;
    uint64_t bytes = 0;
};

struct BuildResult {
    bool ok = false;
    // "content/templates/Level0.json: root/Door[Image].m_Sprite: unknown asset \"door_clsoed\""
    std::vector<std::string> errors;
    std::vector<std::string> warnings;   // files left out (not of a kind their folder takes)
    std::vector<BundleSummary> bundles;  // the five content bundles, then the manifest bundle
    int cacheHits = 0;                   // pictures and sounds taken from the cache
    int cacheMisses = 0;                 // pictures rasterised and sounds rendered this time
};

// Reads, checks and writes. Template validation uses the component registry as it stands:
// register the engine's and the game's components first.
BuildResult BuildContent(const BuildOptions& options);

// The bundle file of `bundle` under a streaming-assets folder (the manifest bundle has no extension).
std::filesystem::path BundlePath(const std::filesystem::path& streamingDir, const std::string& platform,
                                 const std::string& bundle);

// Runs a program directly (no shell) with its output and errors read into `output`: the exit
// status, or -1 when it could not be started.
int RunTool(const std::vector<std::string>& argv, std::string& output);

// Lower-case hex SHA-256, for cache keys.
std::string Sha256Hex(const void* data, size_t size);

}  // namespace content
