/*
 * Gives each object its id and the life token its handles share, and passes destroy requests to
 * the scene concerned.
 */
#include "engine/scene/Object.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
int g_NextInstanceId = 1;

// Objects that are neither game objects nor attached components fall back to the current engine's
// scene. With a null result, the destroy calls do nothing.
Scene* SceneOf(Object* o) {
    if (auto* go = dynamic_cast<GameObject*>(o)) return go->GetScene();
    if (auto* c = dynamic_cast<Component*>(o); c && c->GetGameObject()) return c->GetGameObject()->GetScene();
    Engine* e = Engine::TryCurrent();
    return e ? &e->GetScene() : nullptr;
}
}  // namespace

Object::Object() : m_Life(std::make_shared<LifeToken>()), m_InstanceId(g_NextInstanceId++) { m_Life->object = this; }

// Handles keep the token itself alive, so they can still read this null afterwards.
Object::~Object() { m_Life->object = nullptr; }

void Object::Destroy(Object* object) { Destroy(object, 0); }

void Object::Destroy(Object* object, float delaySeconds) {
    if (!object) return;
    if (Scene* s = SceneOf(object)) s->Destroy(object, delaySeconds);
}

void Object::DestroyImmediate(Object* object) {
    if (!object) return;
    if (Scene* s = SceneOf(object)) s->DestroyImmediate(object);
}

}  // namespace engine
