/*
 * Connects the player's start-up hooks to the game's bundle loader and manager, and creates the
 * object the game grows from.
 */
#include "app/scenes/StartScenes.h"
#include "engine/runtime/Player.h"
#include "engine/scene/GameObject.h"
#include "engine/templates/EngineComponents.h"
#include "game/GameComponents.h"
#include "game/core/AssetBundleManager.h"
#include "game/core/GameManager.h"

namespace app {

void BuildGameStartScene(engine::Player&) {
    engine::RegisterEngineComponents();
    quelt::RegisterGameComponents();
    engine::GameObject* go = engine::GameObject::Create("GameManager");
    go->AddComponent<quelt::GameManager>();
}

void StartEarlyGameLoads() { quelt::AssetBundleManager::StartLoadsEarly(); }

void DropEarlyGameLoads() { quelt::AssetBundleManager::DropEarlyLoads(); }

bool GameStartShown() {
    quelt::GameManager* gm = quelt::GameManager::Instance();
    // Also false while there is no manager yet, so it can be asked before the scene is built.
    return gm && gm->IsInitialised();
}

}  // namespace app
