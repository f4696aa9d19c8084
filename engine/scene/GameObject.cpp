#include "engine/scene/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Engine::Current().GetScene().CreateObject(std::move(name), parent);
}

GameObject::~GameObject() {
    // Transform last: other components may still read it while they go.
    while (!m_Components.empty()) m_Components.pop_back();
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    if (m_Scene) m_Scene->OnHierarchyActivation(this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->m_GameObject = this;
    if (m_Transform && dynamic_cast<Transform*>(c)) {
        Log::Error(Str("AddComponent: \"", m_Name, "\" already has a transform"));
        return;
    }
    m_Components.push_back(std::move(component));
    auto* b = dynamic_cast<Behaviour*>(c);
    if (b && m_Scene) m_Scene->RegisterBehaviour(b);
    if (m_ActiveInHierarchy && !m_Destroying) {
        c->m_Awoken = true;
        c->Awake();
        if (b && b->m_Enabled && !b->m_Destroying && b->m_GameObject->m_ActiveInHierarchy) b->SetEnabledState(true);
    }
}

std::string GameObject::GetPath() const {
    std::string path = m_Name;
    for (Transform* t = m_Transform->GetParent(); t; t = t->GetParent()) path = t->GetGameObject()->GetName() + "/" + path;
    return path;
}

}  // namespace engine
