#include "engine/scene/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Engine::Current().GetScene().CreateObject(std::move(name), parent);
}

GameObject::~GameObject() {
    // Handles read null from here on, also from hooks that run while the components go one by one.
    Life()->object = nullptr;
    for (auto& c : m_Components) c->Life()->object = nullptr;
    // Transform last: other components may still read it while they go.
    while (!m_Components.empty()) m_Components.pop_back();
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    if (m_Scene) m_Scene->OnHierarchyActivation(this);
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    if (!c) {
        Log::Error(Str("AddComponent: null component for \"", m_Name, "\""));
        return nullptr;
    }
    if (m_Transform && dynamic_cast<Transform*>(c)) {
        Log::Error(Str("AddComponent: \"", m_Name, "\" already has a transform"));
        return nullptr;
    }
    c->m_GameObject = this;
    m_Components.push_back(std::move(component));
    auto* b = dynamic_cast<Behaviour*>(c);
    if (b && m_Scene) m_Scene->RegisterBehaviour(b);
    Ref<Component> cref(c);
    if (m_ActiveInHierarchy && !m_Destroying) {
        c->m_Awoken = true;
        c->Awake();
        // Awake may have destroyed or deactivated its own object.
        if (b && cref && b->m_Enabled && !b->m_Destroying && b->m_GameObject->m_ActiveInHierarchy) b->SetEnabledState(true);
    }
    return cref.Get();
}

std::string GameObject::GetPath() const {
    std::string path = m_Name;
    for (Transform* t = m_Transform->GetParent(); t; t = t->GetParent()) path = t->GetGameObject()->GetName() + "/" + path;
    return path;
}

}  // namespace engine
