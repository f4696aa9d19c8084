#pragma once
// Owns every game object of one world, runs the life cycle and destroys objects at the end of frames.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"

namespace engine {

class Behaviour;

class Scene {
public:
    Scene();
    ~Scene();  // destroys every object, with OnDisable and OnDestroy

    // Destroys every object now, with OnDisable and OnDestroy; objects those hooks create go too.
    // The engine calls it while it is still whole, so that the hooks may use it.
    void DestroyAll();

    GameObject* CreateObject(std::string name, Transform* parent);
    const std::vector<Transform*>& Roots() const { return m_Roots; }
    GameObject* FindByPath(const std::string& path) const;  // "Root/Child/Leaf"
    size_t ObjectCount() const { return m_Objects.size(); }

    void Destroy(Object* object, float delaySeconds = 0);
    void DestroyImmediate(Object* object);

    // Frame phases, called by the frame loop.
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void RunFixedUpdates();
    void RunInvokes(float deltaTime);
    void EndOfFrame();  // deferred destroys, then registry clean-up

    // Called by objects and behaviours.
    void RegisterBehaviour(Behaviour* b);
    void UnregisterBehaviour(Behaviour* b);
    void OnHierarchyActivation(GameObject* root);  // recompute active-in-hierarchy below root
    std::vector<Transform*>& RootsMutable() { return m_Roots; }

    struct InvokeEntry {
        Ref<Behaviour> owner;
        std::string name;
        double remaining = 0;
        float rate = -1;  // < 0: once
        long long frame = 0;  // registered in this frame: the frame's own delta does not count
        std::function<void()> fn;
        bool cancelled = false;
    };
    std::vector<std::unique_ptr<InvokeEntry>>& Invokes() { return m_Invokes; }

    // Hook for subsystems that must drop state when a component dies (tweens, physics, UI caches).
    using DestroyListener = std::function<void(Object*)>;
    int AddDestroyListener(DestroyListener l);
    void RemoveDestroyListener(int id);

private:
    void DestroyNow(Object* object);
    void NotifyDestroy(Object* object);  // OnDestroy (components), then the listeners; each once
    void DestroyObjectTree(GameObject* go);
    void ReleaseObject(GameObject* go);

    std::vector<std::unique_ptr<GameObject>> m_Objects;
    std::vector<Transform*> m_Roots;
    std::vector<Behaviour*> m_Behaviours;  // update order; null slots are compacted at end of frame
    bool m_BehavioursHaveHoles = false;
    struct PendingDestroy {
        Ref<Object> object;
        double dueTime;  // game time; <= the current time means now
        bool immediate;
    };
    std::vector<PendingDestroy> m_PendingDestroy;
    std::vector<std::unique_ptr<InvokeEntry>> m_Invokes;
    std::vector<std::pair<int, DestroyListener>> m_DestroyListeners;
    int m_NextListener = 1;

    friend class Behaviour;
    friend class GameObject;
};

}  // namespace engine
