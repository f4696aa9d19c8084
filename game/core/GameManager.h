#pragma once
// The one component of the start scene. It loads the five bundles, waits for them frame by frame,
// then brings up the other managers in a fixed order. Its object hosts every manager component.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "game/ui/DamagedFilesScreen.h"

namespace engine { class Reflector; }

namespace quelt {

enum class AssetBundleNames;

class GameManager : public engine::Behaviour {
public:
    static GameManager* Instance();

    void Awake() override;
    void OnDestroy() override;
    engine::Routine WaitForLoadAllAssetBundles();
    void Init();
    bool IsInitialised() const { return m_Initialised; }
    // Init found a bundle the game cannot run without unusable and shows the damaged-files notice
    // in place of the game.
    bool IsFilesDamaged() const { return m_FilesDamaged; }
    DamagedFilesScreen* GetDamagedFilesScreen() const { return m_DamagedFilesScreen.Get(); }
    void Reflect(engine::Reflector&) {}

private:
    bool CheckRequiredBundles();
    void ShowDamagedFiles(AssetBundleNames bundle, const std::string& file, const std::string& reason, bool logError);

    bool m_Initialised = false;
    bool m_FilesDamaged = false;
    engine::Ref<DamagedFilesScreen> m_DamagedFilesScreen;
};

// Accessor shared by the manager components: the live instance, or a new one on the
// GameManager's object (a destroyed component counts as missing).
template <class T>
T* HostedInstance(engine::Ref<T>& slot) {
    if (T* t = slot.Get()) return t;
    GameManager* gm = GameManager::Instance();
    if (!gm) return nullptr;
    slot = gm->GetGameObject()->AddComponent<T>();
    return slot.Get();
}

}  // namespace quelt
