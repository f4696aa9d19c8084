#include "game/core/GameManager.h"

#include "engine/core/Log.h"

namespace quelt {

namespace {
engine::Ref<GameManager> g_Instance;
}

GameManager* GameManager::Instance() { return g_Instance.Get(); }

void GameManager::Awake() { g_Instance = this; }

void GameManager::OnDestroy() {
    if (g_Instance.Get() == this) g_Instance = nullptr;
}

engine::Routine GameManager::WaitForLoadAllAssetBundles() { co_return; }

void GameManager::Init() { m_Initialised = true; }

}  // namespace quelt
