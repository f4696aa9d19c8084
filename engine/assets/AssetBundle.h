#pragma once
// Asset bundles: opened from a file synchronously or on a worker thread, then assets are loaded
// from them by name and type, decoded once and cached. A bundle owns its assets; they live as long
// as it does (hold Ref<T> to them across frames).
//
// Opening never fails with null: a file that cannot be read or fails a check (see BundleFormat.h)
// gives an empty bundle whose IsValid() is false, after one Log::Error line naming the file and
// the problem. Missing names and wrong types give null without a log line; an asset whose bytes
// do not decode (bad PNG, bad JSON, sprite without its texture) gives null after one error line,
// and stays null without further lines. A texture's pixels are decoded when first used (its
// header and layout are checked at load); pixels that fail then log once and show transparent.
//
// Threads: a bundle and its assets belong to the main thread. LoadFromFileAsync reads and checks
// the file on a worker thread; everything that touches objects or the log happens on the main
// thread when the request is polled.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/BundleFormat.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace engine {

class AssetBundleRequest;
class AssetLoadRequest;

// Which entry types load as which class. Binary entries load as TextAsset (raw bytes).
template <class T> struct AssetKind;  // no definition: an unsupported type does not compile
template <> struct AssetKind<TextAsset> {
    static bool Accepts(AssetType t) { return t == AssetType::TextAsset || t == AssetType::Binary; }
};
template <> struct AssetKind<Texture2D> {
    static bool Accepts(AssetType t) { return t == AssetType::Texture; }
};
template <> struct AssetKind<Sprite> {
    static bool Accepts(AssetType t) { return t == AssetType::Sprite; }
};
template <> struct AssetKind<AudioClip> {
    static bool Accepts(AssetType t) { return t == AssetType::AudioClip; }
};
template <> struct AssetKind<TemplateAsset> {
    static bool Accepts(AssetType t) { return t == AssetType::Template; }
};
template <> struct AssetKind<FontAsset> {
    static bool Accepts(AssetType t) { return t == AssetType::Font; }
};
template <> struct AssetKind<AssetBundleManifest> {
    static bool Accepts(AssetType t) { return t == AssetType::Manifest; }
};
template <> struct AssetKind<Object> {  // any asset
    static bool Accepts(AssetType) { return true; }
};

class AssetBundle : public Object {
public:
    ~AssetBundle() override;

    static std::unique_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path);
    // `source` names the bytes in log lines (a path, a download URL).
    static std::unique_ptr<AssetBundle> LoadFromMemory(std::vector<uint8_t> bytes, std::string source);
    // The read and every check run on a worker thread; poll the request once per frame or
    // co_await WaitOn(request) in a routine.
    static std::shared_ptr<AssetBundleRequest> LoadFromFileAsync(const std::filesystem::path& path);

    bool IsValid() const { return m_Valid; }
    const std::string& Source() const { return m_Source; }

    size_t Count() const { return m_Data.entries.size(); }
    std::vector<std::string> AssetNames() const;  // in file order
    bool Contains(const std::string& name) const { return Find(name) >= 0; }
    std::optional<AssetType> TypeOf(const std::string& name) const;

    template <class T>
    T* LoadAsset(const std::string& name) {
        int i = Find(name);
        if (i < 0 || !AssetKind<T>::Accepts(m_Data.entries[size_t(i)].type)) return nullptr;
        return static_cast<T*>(LoadEntry(size_t(i)));
    }

    // Every asset of the type, in file order; those that fail to decode are left out (and logged).
    template <class T>
    std::vector<T*> LoadAllAssets() {
        std::vector<T*> out;
        for (size_t i = 0; i < m_Data.entries.size(); ++i)
            if (AssetKind<T>::Accepts(m_Data.entries[i].type))
                if (Object* o = LoadEntry(i)) out.push_back(static_cast<T*>(o));
        return out;
    }

    // Decodes when first polled (on the main thread), not inside this call.
    template <class T>
    std::shared_ptr<AssetLoadRequest> LoadAssetAsync(const std::string& name);

    // The manifest bundle's main asset: its first Manifest entry; null when there is none.
    AssetBundleManifest* LoadManifest();

    // Assets decoded so far (tests and diagnostics).
    size_t LoadedCount() const;

    // Picture lifetime. Every decode is stamped with a rising number; DecodeMark() is the number
    // the next decode gets, so "decoded since the mark" means what a scope (a level) brought in.
    uint64_t DecodeMark() const { return m_NextStamp; }
    // Frees the decoded sprites and textures stamped at or after `sinceMark` that no handle
    // outside the bundle holds (a Ref<T> anywhere counts, an Image showing the sprite included).
    // Sprites go first, so a texture held only by a freed sprite goes in the same call. A later
    // LoadAsset decodes the asset again. Returns how many assets were freed.
    size_t UnloadUnusedPictures(uint64_t sinceMark = 0);
    // Bytes of decoded texture pixels this bundle holds (RGBA8, width x height x 4 for each texture
    // whose pixels are in memory; a texture decodes on first use, see Texture2D), those decoded
    // ahead and not yet taken included.
    size_t DecodedTextureBytes() const;

    // A text entry of this name lists texture entries, one a line: an asynchronous open decodes
    // them on its worker threads once the bundle has passed its checks, and the textures made
    // from those entries start with their pixels (the pictures a program shows first, ready when
    // it first draws). A name that is no texture here, or a picture that will not decode, is
    // skipped: that texture decodes on first use as any other, and says why then.
    static constexpr const char* kDecodeAheadName = "DecodeAhead";
    // Frees what was decoded ahead and no texture has taken; returns how many pictures.
    size_t DropDecodedAhead();

private:
    friend class AssetBundleRequest;
    AssetBundle(std::string source, bool valid, bundle_format::Parsed data);
    static std::unique_ptr<AssetBundle> Make(std::string source, bool ok, bundle_format::Parsed data,
                                             const std::string& error);
    // The pictures the entry named kDecodeAheadName lists, by entry, decoded (any thread).
    static std::map<size_t, std::vector<Color32>> DecodeAhead(const bundle_format::Parsed& data);
    int Find(const std::string& name) const;
    Object* LoadEntry(size_t index);
    std::unique_ptr<Object> Decode(const bundle_format::Entry& e, std::string& error);

    std::string m_Source;
    bool m_Valid;
    bundle_format::Parsed m_Data;
    std::vector<std::unique_ptr<Object>> m_Assets;  // per entry, once decoded
    std::vector<uint8_t> m_Failed;                  // per entry: decoding failed and was logged
    std::vector<uint64_t> m_Stamp;                  // per entry: when it was decoded (see DecodeMark)
    uint64_t m_NextStamp = 1;
    std::map<size_t, std::vector<Color32>> m_DecodedAhead;  // per texture entry, until its texture takes it
};

// An asynchronous bundle open. Poll from the main thread only.
class AssetBundleRequest : public YieldInstruction {
public:
    explicit AssetBundleRequest(std::filesystem::path path);
    // Asks the worker to stop at its next chunk and joins it.
    ~AssetBundleRequest() override;
    AssetBundleRequest(const AssetBundleRequest&) = delete;
    AssetBundleRequest& operator=(const AssetBundleRequest&) = delete;

    // True once the worker is through; the first true call hands the bundle over and logs any error.
    bool IsDone();
    // 0..1; reaches 1 only once IsDone() has returned true.
    float Progress() const;
    // Null until done, then never null (an invalid bundle on failure) until taken.
    AssetBundle* GetBundle();
    std::unique_ptr<AssetBundle> TakeBundle();
    // Blocks until the worker is through, then as IsDone() (for shutdown paths and tools).
    void Wait();
    const std::filesystem::path& Path() const { return m_Path; }
    // Blocks until no worker of any request is still reading (headless runs call it before each
    // frame, so that a scripted run sees loads end at the same frame every time). False on time-out.
    static bool WaitForWorkers(double timeoutSeconds = 30);
    // Whether requests made from now on decode the pictures their bundle lists to decode ahead
    // (AssetBundle::kDecodeAheadName). Off by default: only a program that draws soon after
    // gains from it (the windowed player turns it on); elsewhere the pixels would only wait.
    static void SetDecodeAhead(bool on);

    bool KeepWaiting() override { return !IsDone(); }

private:
    struct Job {
        std::atomic<bool> done{false};
        std::atomic<bool> cancel{false};
        std::atomic<float> progress{0.f};
        // Written by the worker before `done` is set, read by the main thread after.
        bool ok = false;
        bundle_format::Parsed data;
        std::map<size_t, std::vector<Color32>> decodedAhead;
        std::string error;
    };
    void Finish();

    std::filesystem::path m_Path;
    std::unique_ptr<Job> m_Job;
    std::thread m_Thread;
    bool m_Finished = false;
    std::unique_ptr<AssetBundle> m_Bundle;
};

// An asynchronous asset load: decodes on the main thread at the first poll.
class AssetLoadRequest : public YieldInstruction {
public:
    AssetLoadRequest(AssetBundle* bundle, std::string name, std::function<Object*(AssetBundle&)> load);

    bool IsDone();
    float Progress() const { return m_Done ? 1.f : 0.f; }
    // Null until done, when missing or failed, and once the bundle is gone.
    Object* GetAsset();
    template <class T>
    T* GetAsset() {
        return dynamic_cast<T*>(GetAsset());
    }
    const std::string& Name() const { return m_Name; }

    bool KeepWaiting() override { return !IsDone(); }

private:
    Ref<AssetBundle> m_Bundle;
    std::string m_Name;
    std::function<Object*(AssetBundle&)> m_Load;
    Ref<Object> m_Asset;
    bool m_Done = false;
};

template <class T>
std::shared_ptr<AssetLoadRequest> AssetBundle::LoadAssetAsync(const std::string& name) {
    return std::make_shared<AssetLoadRequest>(this, name, [name](AssetBundle& b) -> Object* { return b.LoadAsset<T>(name); });
}

// Reads a whole file; false with a reason. Stops early when `cancel` turns true. Exposed for tools.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string& error,
                   const std::atomic<bool>* cancel = nullptr, const std::function<void(float)>& progress = {});

}  // namespace engine
