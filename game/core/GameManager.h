#pragma once
// The one component of the start scene. It loads the five bundles, waits for them frame by frame,
// then brings up the other managers in a fixed order. Its object hosts every manager component.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"

namespace engine { class Reflector; }

namespace quelt {

class GameManager : public engine::Behaviour {
public:
    static GameManager* Instance();

    void Awake() override;
    void OnDestroy() override;
    engine::Routine WaitForLoadAllAssetBundles();
    void Init();
    bool IsInitialised() const { return m_Initialised; }
    void Reflect(engine::Reflector&) {}

private:
    bool m_Initialised = false;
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
