/*
 * Loads the content bundles and serves assets from them. A read may start before the manager
 * exists; LoadAssetBundleAsync adopts it or starts a new one and keeps it in
 * m_AssetBundleRequests, and Update moves finished requests to m_LoadedAssetBundles, where lookups
 * search. LoadAssetBundle skips the request stage and stores its bundle at once. Init must run
 * before either load, since it sets the folder that bundle paths are built from. Update also
 * carries out the delayed release of pictures.
 */
#include "game/core/AssetBundleManager.h"

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "game/core/GameManager.h"

namespace quelt {

using engine::Log;
using engine::Str;

namespace {
engine::Ref<AssetBundleManager> g_Instance;
// Reads started by StartLoadsEarly that no manager has taken over yet. Main thread only.
std::map<AssetBundleNames, std::shared_ptr<engine::AssetBundleRequest>> g_EarlyLoads;
}

const char* AssetBundleName(AssetBundleNames n) {
    switch (n) {
        case AssetBundleNames::gamedatas: return "gamedatas";
        case AssetBundleNames::textures: return "textures";
        case AssetBundleNames::prefabs: return "prefabs";
        case AssetBundleNames::sounds: return "sounds";
        case AssetBundleNames::others: return "others";
    }
    return "";
}

bool LoadAssetOperation::IsDown() {
    if (!m_Request || !m_Request->IsDone()) return false;
    // The callback is run by this poll and not by the load itself, so it fires only when
    // something, such as KeepWaiting, asks.
    if (m_CallBack) m_CallBack(m_Request->GetAsset());
    return true;
}

float LoadAssetOperation::GetPrograss() { return m_Request ? m_Request->Progress() : 0.f; }

// Null until the request is done, so a null result alone does not mean that the load failed.
engine::Object* LoadAssetOperation::GetAsset() { return m_Request && m_Request->IsDone() ? m_Request->GetAsset() : nullptr; }

AssetBundleManager* AssetBundleManager::Instance() { return HostedInstance(g_Instance); }

std::string AssetBundleManager::GetPlatformName() { return engine::Application::PlatformName(); }

std::string AssetBundleManager::LoadingFolder() {
    // Gives "<streaming assets>/AssetBundles/<platform>/". The closing slash matters because
    // callers append the file name by plain concatenation.
    return engine::FileSystem::Join(engine::FileSystem::Join(engine::Application::StreamingAssetsPath(), AssetBundlesFodlerName),
                                    GetPlatformName()) + "/";
}

void AssetBundleManager::StartLoadsEarly() {
    // Worked out afresh, because m_LoadingAssetPath belongs to a manager that may not exist yet.
    std::string folder = LoadingFolder();
    for (AssetBundleNames n : kAllAssetBundles)
        if (!g_EarlyLoads.count(n))
            g_EarlyLoads[n] = engine::AssetBundle::LoadFromFileAsync(folder + AssetBundleName(n) + ".quelt3d");
}

void AssetBundleManager::DropEarlyLoads() { g_EarlyLoads.clear(); }

void AssetBundleManager::Init() {
    std::string platform = GetPlatformName();
    m_LoadingAssetPath = LoadingFolder();
    // The manifest bundle carries the platform's name, like its folder, and has no extension. This
    // read is synchronous.
    m_ManifestBundle = engine::AssetBundle::LoadFromFile(m_LoadingAssetPath + platform);
    // A manifest that cannot be opened leaves a null pointer and does not stop the bundle loads,
    // which use only the folder and the bundle name.
    m_AssetBundleManifest = m_ManifestBundle && m_ManifestBundle->IsValid() ? m_ManifestBundle->LoadManifest() : nullptr;
}

std::string AssetBundleManager::BundlePath(AssetBundleNames name) const {
    return m_LoadingAssetPath + AssetBundleName(name) + ".quelt3d";
}

bool AssetBundleManager::GetLoadedAssetBundle(AssetBundleNames name, LoadedAssetBundle*& loaded) {
    auto it = m_LoadedAssetBundles.find(name);
    loaded = it == m_LoadedAssetBundles.end() ? nullptr : it->second.get();
    return loaded != nullptr;
}

std::shared_ptr<engine::AssetBundleRequest> AssetBundleManager::LoadAssetBundleAsync(AssetBundleNames name) {
    // Null here means the bundle is already loaded and there is nothing to wait for.
    if (m_LoadedAssetBundles.count(name)) return nullptr;
    // A second caller shares the pending request, so the file is not read twice.
    if (auto it = m_AssetBundleRequests.find(name); it != m_AssetBundleRequests.end()) return it->second;
    std::shared_ptr<engine::AssetBundleRequest> request;
    if (auto it = g_EarlyLoads.find(name); it != g_EarlyLoads.end()) {
        // Taken over only when it reads the file this manager would (the folder may have moved).
        if (it->second->Path() == std::filesystem::path(BundlePath(name))) request = std::move(it->second);
        // Erased whether or not it was adopted: a read of another path is given up here and a new
        // one starts below.
        g_EarlyLoads.erase(it);
    }
    if (!request) request = engine::AssetBundle::LoadFromFileAsync(BundlePath(name));
    m_AssetBundleRequests[name] = request;
    return request;
}

void AssetBundleManager::LoadAssetBundle(AssetBundleNames name) {
    // A pending asynchronous read also ends the call, so the bundle may still be unavailable on
    // return. Loading it here as well would let Update replace the stored bundle while its assets
    // are in use.
    if (m_LoadedAssetBundles.count(name) || m_AssetBundleRequests.count(name)) return;
    m_LoadedAssetBundles[name] = std::make_unique<LoadedAssetBundle>(engine::AssetBundle::LoadFromFile(BundlePath(name)));
}

uint64_t AssetBundleManager::PictureMark() const {
    auto it = m_LoadedAssetBundles.find(AssetBundleNames::textures);
    engine::AssetBundle* b = it == m_LoadedAssetBundles.end() ? nullptr : it->second->m_AssetBundle.get();
    // Zero, the lowest possible mark, when the textures bundle is not loaded.
    return b ? b->DecodeMark() : 0;
}

void AssetBundleManager::ReleaseUnusedPictures(uint64_t sinceMark) {
    // Requests made before the release runs are merged: marks 40 and 25 leave 25, which covers
    // both. The idle value kNoRelease is the largest uint64_t, so the first mark always replaces
    // it.
    m_ReleaseSince = std::min(m_ReleaseSince, sinceMark);
    // Each new request restarts the two-frame wait for the merged release.
    m_ReleaseAfterFrame = engine::Time::FrameCount();
}

size_t AssetBundleManager::DecodedTextureBytes() const {
    size_t bytes = 0;
    for (const auto& [name, loaded] : m_LoadedAssetBundles)
        if (loaded->m_AssetBundle) bytes += loaded->m_AssetBundle->DecodedTextureBytes();
    if (m_ManifestBundle) bytes += m_ManifestBundle->DecodedTextureBytes();
    return bytes;
}

void AssetBundleManager::Update() {
    // A release asked for at frame count 100 runs in the first Update that sees 102 or more.
    if (m_ReleaseSince != kNoRelease && engine::Time::FrameCount() >= m_ReleaseAfterFrame + 2) {
        // Level art lives in the textures bundle; the marks are that bundle's.
        auto it = m_LoadedAssetBundles.find(AssetBundleNames::textures);
        if (it != m_LoadedAssetBundles.end() && it->second->m_AssetBundle)
            it->second->m_AssetBundle->UnloadUnusedPictures(m_ReleaseSince);
        // Cleared even when the textures bundle is not loaded, so the request is dropped and not
        // kept for later.
        m_ReleaseSince = kNoRelease;
    }
    std::vector<AssetBundleNames> done;
    // Names are collected first and erased afterwards, because erasing an entry inside this loop
    // would invalidate its iterator. Until this step runs, lookups do not find a finished bundle
    // and IsLoadAseetBundle stays true.
    for (auto& [name, request] : m_AssetBundleRequests)
        if (request->IsDone()) {
            m_LoadedAssetBundles[name] = std::make_unique<LoadedAssetBundle>(request->TakeBundle());
            done.push_back(name);
        }
    for (AssetBundleNames n : done) m_AssetBundleRequests.erase(n);
}

engine::AssetBundle* AssetBundleManager::BundleFor(AssetBundleNames name, const std::string& assetName) {
    LoadedAssetBundle* loaded;
    if (!GetLoadedAssetBundle(name, loaded)) {
        Log::Error(Str("There is no asset with name \"", assetName, "\" in loadedAssetBundle ", AssetBundleName(name)));
        return nullptr;
    }
    // A bundle whose file failed to open counts as loaded and holds nothing.
    return loaded->m_AssetBundle && loaded->m_AssetBundle->IsValid() ? loaded->m_AssetBundle.get() : nullptr;
}

engine::AssetBundle* AssetBundleManager::BundleForAll(AssetBundleNames name) {
    LoadedAssetBundle* loaded;
    if (!GetLoadedAssetBundle(name, loaded)) {
        Log::Error(Str("There is no asset with name\" in ", AssetBundleName(name)));
        return nullptr;
    }
    return loaded->m_AssetBundle && loaded->m_AssetBundle->IsValid() ? loaded->m_AssetBundle.get() : nullptr;
}

std::shared_ptr<LoadAssetOperationBase> AssetBundleManager::LoadAssetAsync(AssetBundleNames name,
                                                                           const std::string& assetName,
                                                                           LoadFinishCallBack callBack) {
    LoadedAssetBundle* loaded;
    // Unlike LoadAsset, this logs nothing when the bundle is not loaded. The caller gets null and
    // the callback never runs, so the result must be checked before waiting on it.
    if (!GetLoadedAssetBundle(name, loaded) || !loaded->m_AssetBundle || !loaded->m_AssetBundle->IsValid()) return nullptr;
    // Requested as a plain Object; GetAsset<T> narrows it later and gives null if the type does
    // not match.
    return std::make_shared<LoadAssetOperation>(loaded->m_AssetBundle->LoadAssetAsync<engine::Object>(assetName),
                                                std::move(callBack));
}

}  // namespace quelt
