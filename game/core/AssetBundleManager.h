#pragma once
// Finds the five content bundles, loads them (asynchronously at start-up, or synchronously),
// keeps them for the life of the app, and hands out assets by bundle and name.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace engine { class Reflector; }

namespace quelt {

enum class AssetBundleNames { gamedatas = 0, textures = 1, prefabs = 2, sounds = 3, others = 4 };
constexpr AssetBundleNames kAllAssetBundles[] = {AssetBundleNames::gamedatas, AssetBundleNames::textures,
                                                 AssetBundleNames::prefabs, AssetBundleNames::sounds,
                                                 AssetBundleNames::others};
const char* AssetBundleName(AssetBundleNames n);

// Holder of one loaded bundle; empty when its file failed to open.
struct LoadedAssetBundle {
    explicit LoadedAssetBundle(std::unique_ptr<engine::AssetBundle> bundle) : m_AssetBundle(std::move(bundle)) {}
    std::unique_ptr<engine::AssetBundle> m_AssetBundle;
};

using LoadFinishCallBack = std::function<void(engine::Object* asset)>;

// Something a timed routine can wait on; its progress is GetPrograss().
class LoadOperationBase : public engine::YieldInstruction {
public:
    virtual bool IsDown() = 0;
    virtual float GetPrograss() = 0;
    bool KeepWaiting() override { return !IsDown(); }
};

class LoadAssetOperationBase : public LoadOperationBase {
public:
    virtual engine::Object* GetAsset() = 0;
    template <class T>
    T* GetAsset() {
        return dynamic_cast<T*>(GetAsset());
    }
};

class LoadAssetOperation : public LoadAssetOperationBase {
public:
    explicit LoadAssetOperation(std::shared_ptr<engine::AssetLoadRequest> request, LoadFinishCallBack callBack = nullptr)
        : m_Request(std::move(request)), m_CallBack(std::move(callBack)) {}
    bool IsDown() override;
    float GetPrograss() override;
    engine::Object* GetAsset() override;

private:
    std::shared_ptr<engine::AssetLoadRequest> m_Request;
    LoadFinishCallBack m_CallBack;
};

class AssetBundleManager : public engine::Behaviour {
public:
    static constexpr const char* AssetBundlesFodlerName = "AssetBundles";
    static AssetBundleManager* Instance();

    bool IsLoadAseetBundle() const { return !m_AssetBundleRequests.empty(); }
    static std::string GetPlatformName();
    bool GetLoadedAssetBundle(AssetBundleNames name, LoadedAssetBundle*& loaded);

    void Init();
    // Starts reading and checking every bundle before the game object exists (the desktop player
    // calls it before it makes its window, so the reads overlap the window's set-up).
    // LoadAssetBundleAsync takes over a started read of the same file; DropEarlyLoads ends the
    // ones nothing took over.
    static void StartLoadsEarly();
    static void DropEarlyLoads();
    std::shared_ptr<engine::AssetBundleRequest> LoadAssetBundleAsync(AssetBundleNames name);
    void LoadAssetBundle(AssetBundleNames name);

    // Null when the bundle is not loaded (an error is logged) or holds no such asset (no message).
    template <class T>
    T* LoadAsset(AssetBundleNames name, const std::string& assetName) {
        engine::AssetBundle* b = BundleFor(name, assetName);
        return b ? b->LoadAsset<T>(assetName) : nullptr;
    }
    template <class T>
    std::vector<T*> LoadAllAsset(AssetBundleNames name) {
        engine::AssetBundle* b = BundleForAll(name);
        return b ? b->LoadAllAssets<T>() : std::vector<T*>{};
    }
    std::shared_ptr<LoadAssetOperationBase> LoadAssetAsync(AssetBundleNames name, const std::string& assetName,
                                                           LoadFinishCallBack callBack);

    const std::string& LoadingAssetPath() const { return m_LoadingAssetPath; }
    // The file a bundle is read from (for reports).
    std::string BundlePath(AssetBundleNames name) const;
    engine::AssetBundleManifest* Manifest() const { return m_AssetBundleManifest; }

    // Picture lifetime: a scope (a level) takes PictureMark() before it loads anything; when it
    // ends, ReleaseUnusedPictures(mark) frees the pictures decoded since then that nothing holds
    // any more. The release waits two frames, until the objects destroyed with the scope (and the
    // handles they held) are really gone. Art decoded before the mark stays cached.
    uint64_t PictureMark() const;
    void ReleaseUnusedPictures(uint64_t sinceMark);
    // Decoded texture pixels held by every loaded bundle, in bytes.
    size_t DecodedTextureBytes() const;

    void Update() override;
    void Reflect(engine::Reflector&) {}

private:
    engine::AssetBundle* BundleFor(AssetBundleNames name, const std::string& assetName);
    engine::AssetBundle* BundleForAll(AssetBundleNames name);
    static std::string LoadingFolder();

    std::string m_LoadingAssetPath;
    std::unique_ptr<engine::AssetBundle> m_ManifestBundle;
    engine::AssetBundleManifest* m_AssetBundleManifest = nullptr;
    std::map<AssetBundleNames, std::unique_ptr<LoadedAssetBundle>> m_LoadedAssetBundles;
    std::map<AssetBundleNames, std::shared_ptr<engine::AssetBundleRequest>> m_AssetBundleRequests;
    static constexpr uint64_t kNoRelease = UINT64_MAX;
    uint64_t m_ReleaseSince = kNoRelease;  // the lowest mark asked to be released
    // The frame count when it was asked. An object destroyed inside a frame goes at that frame's
    // end, one destroyed between frames at the end of the next: two frames on, both are gone.
    long long m_ReleaseAfterFrame = 0;
};

}  // namespace quelt
