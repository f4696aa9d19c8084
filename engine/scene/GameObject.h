/*
 * Defines the node that scenes are built from: an object that owns its components and reaches its
 * parent and children through its transform. Components enter through Attach, which links them to
 * the object, registers behaviours with the scene and wakes them if the object is active. Lookups
 * walk the component list by dynamic cast, downwards through child transforms or upwards through
 * parents, and pass over components marked for destruction. The lookup templates declared in
 * Component are defined at the end, where GameObject is a complete type.
 */
#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    // Creates an active object in the current scene, as the last child of `parent` (or a root).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    ~GameObject() override;

    RectTransform* GetTransform() const { return m_Transform; }
    RectTransform* GetRectTransform() const { return m_Transform; }
    Scene* GetScene() const { return m_Scene; }

    bool ActiveSelf() const { return m_ActiveSelf; }
    // A stored flag, not worked out on call: a child with ActiveSelf true under an inactive parent
    // reads false here.
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    // Null (with an error logged) when the component is refused, e.g. a second transform.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        // The raw pointer is returned only if Attach confirms it: null also means that the
        // component was destroyed during its own Awake.
        return Attach(std::move(c)) ? raw : nullptr;
    }
    Component* AddComponentOwned(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    // The first match in order of attachment wins. T may be a base class or an interface, as the
    // match is a dynamic cast.
    template <class T>
    T* GetComponent() const {
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Unlike the lookups, this includes components already marked for destruction.
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    // Path of names from the root, "Root/Panel/Button".
    std::string GetPath() const;

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    GameObject() = default;
    Component* Attach(std::unique_ptr<Component> component);  // null when refused
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    Scene* m_Scene = nullptr;
    RectTransform* m_Transform = nullptr;
    // Destroyed from back to front, so the transform must stay the first entry to outlive the
    // others.
    std::vector<std::unique_ptr<Component>> m_Components;
    bool m_ActiveSelf = true;
    // Starts false; while it is, Attach adds components without calling Awake.
    bool m_ActiveInHierarchy = false;
    size_t m_SceneIndex = 0;
};

// Depth first, this object before its children. An inactive object cuts off its whole subtree
// unless includeInactive is set.
template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !m_ActiveInHierarchy) return;
    for (auto& c : m_Components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) {
            out.push_back(t);
            if (firstOnly) return;
        }
    for (Transform* child : m_Transform->Children()) {
        child->GetGameObject()->CollectInChildren(out, includeInactive, firstOnly);
        // Passes the first hit up through the recursion, so later siblings are not searched.
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

// Starts at this object itself, then climbs to the root; inactive objects are searched as well.
template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = m_Transform; t; t = t->GetParent())
        if (T* c = t->GetGameObject()->GetComponent<T>()) return c;
    return nullptr;
}

// These three need an attached component, as m_GameObject is used without a null check.
template <class T>
T* Component::GetComponent() const { return m_GameObject->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_GameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const { return m_GameObject->GetComponentInParent<T>(); }

}  // namespace engine
