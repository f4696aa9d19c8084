#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Component.h"

namespace engine {

namespace {
// Pre-order list of the objects below `root` (itself included) whose active-in-hierarchy follows
// from root's: children that are inactive themselves stay inactive and are not walked.
void CollectActivationTree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->GetTransform()->Children())
        if (child->GetGameObject()->ActiveSelf()) CollectActivationTree(child->GetGameObject(), out);
}

void CollectTree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->GetTransform()->Children()) CollectTree(child->GetGameObject(), out);
}
}  // namespace

Scene::Scene() = default;

Scene::~Scene() { DestroyAll(); }

void Scene::DestroyAll() {
    // Roots and their trees, with the usual disable and destroy calls. Hooks may create objects;
    // a few rounds take those too, and a hook that keeps creating cannot hold teardown forever.
    for (int round = 0; round < 8 && !m_Roots.empty(); ++round) {
        std::vector<Ref<GameObject>> roots;
        for (Transform* r : m_Roots) roots.emplace_back(r->GetGameObject());
        for (auto& r : roots)
            if (GameObject* go = r.Get()) DestroyNow(go);
    }
    if (!m_Roots.empty()) Log::Error("scene teardown: destroy hooks kept creating objects; the rest are freed without hooks");
    m_PendingDestroy.clear();
    m_Roots.clear();
    m_Objects.clear();
    m_Behaviours.clear();
    m_BehavioursHaveHoles = false;
    m_Invokes.clear();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject());
    GameObject* raw = go.get();
    raw->m_Name = std::move(name);
    raw->m_Scene = this;
    raw->m_SceneIndex = m_Objects.size();
    m_Objects.push_back(std::move(go));
    auto t = std::make_unique<RectTransform>();
    RectTransform* tr = t.get();
    t->m_GameObject = raw;
    t->m_Awoken = true;
    raw->m_Components.push_back(std::move(t));
    raw->m_Transform = tr;
    if (parent) {
        tr->m_Parent = parent;
        parent->m_Children.push_back(tr);
        raw->m_ActiveInHierarchy = parent->GetGameObject()->ActiveInHierarchy();
    } else {
        m_Roots.push_back(tr);
        raw->m_ActiveInHierarchy = true;
    }
    return raw;
}

GameObject* Scene::FindByPath(const std::string& path) const {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (Transform* r : m_Roots) {
        if (r->GetGameObject()->GetName() != first) continue;
        if (slash == std::string::npos) return r->GetGameObject();
        if (Transform* t = r->Find(path.substr(slash + 1))) return t->GetGameObject();
    }
    return nullptr;
}

void Scene::RegisterBehaviour(Behaviour* b) {
    b->m_UpdateSlot = m_Behaviours.size();
    m_Behaviours.push_back(b);
}

void Scene::UnregisterBehaviour(Behaviour* b) {
    if (b->m_UpdateSlot < m_Behaviours.size() && m_Behaviours[b->m_UpdateSlot] == b) {
        m_Behaviours[b->m_UpdateSlot] = nullptr;
        m_BehavioursHaveHoles = true;
    }
    b->m_UpdateSlot = size_t(-1);
}

void Scene::OnHierarchyActivation(GameObject* root) {
    Transform* parent = root->GetTransform()->GetParent();
    bool parentActive = parent ? parent->GetGameObject()->ActiveInHierarchy() : true;
    bool nowActive = parentActive && root->ActiveSelf() && !root->IsDestroying();
    if (nowActive == root->ActiveInHierarchy()) return;

    std::vector<GameObject*> tree;
    CollectActivationTree(root, tree);
    std::vector<Ref<GameObject>> refs(tree.begin(), tree.end());
    for (GameObject* go : tree) go->m_ActiveInHierarchy = nowActive;

    for (auto& ref : refs) {
        GameObject* go = ref.Get();
        // A hook earlier in the walk may have destroyed or switched this object.
        if (!go || go->ActiveInHierarchy() != nowActive) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : go->Components()) comps.emplace_back(c.get());
        for (auto& cref : comps) {
            Component* c = cref.Get();
            if (!c || go->ActiveInHierarchy() != nowActive) continue;
            auto* b = dynamic_cast<Behaviour*>(c);
            if (nowActive) {
                if (!c->m_Awoken) {
                    c->m_Awoken = true;
                    c->Awake();
                }
                if (b && cref && b->IsEnabled() && go->ActiveInHierarchy()) b->SetEnabledState(true);
            } else if (b) {
                b->SetEnabledState(false);
            }
        }
    }
}

void Scene::Destroy(Object* object, float delaySeconds) {
    if (!object || object->m_Destroying) return;
    if (auto* c = dynamic_cast<Component*>(object); c && dynamic_cast<Transform*>(c)) {
        Log::Error("Destroy: a transform cannot be removed from its object");
        return;
    }
    // A delayed destroy counts from now: this frame's delta, already in the game time, does not count.
    bool immediate = !(delaySeconds > 0);
    if (immediate) object->m_Destroying = true;
    m_PendingDestroy.push_back({Ref<Object>(object), immediate ? 0.0 : Time::GameTime() + delaySeconds, immediate});
}

void Scene::DestroyImmediate(Object* object) {
    if (!object) return;
    if (auto* c = dynamic_cast<Component*>(object); c && dynamic_cast<Transform*>(c)) {
        Log::Error("DestroyImmediate: a transform cannot be removed from its object");
        return;
    }
    DestroyNow(object);
}

void Scene::EndOfFrame() {
    // Frame deltas are floats summed in doubles: a delay is due when its time is reached up to this.
    constexpr double kTimeSlack = 1e-5;
    double now = Time::GameTime();
    for (auto& p : m_PendingDestroy)
        if (!p.immediate && p.dueTime <= now + kTimeSlack) {
            p.immediate = true;
            if (p.object) p.object->m_Destroying = true;
        }
    // OnDestroy may destroy more; those go in this same end of frame, a few rounds deep.
    for (int pass = 0; pass < 16; ++pass) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& p : m_PendingDestroy) (p.immediate ? due : later).push_back(std::move(p));
        m_PendingDestroy = std::move(later);
        if (due.empty()) break;
        for (auto& p : due)
            if (Object* o = p.object.Get()) DestroyNow(o);
    }
    std::erase_if(m_PendingDestroy, [](const PendingDestroy& p) { return !p.object; });

    if (m_BehavioursHaveHoles) {
        std::erase(m_Behaviours, nullptr);
        for (size_t i = 0; i < m_Behaviours.size(); ++i) m_Behaviours[i]->m_UpdateSlot = i;
        m_BehavioursHaveHoles = false;
    }
    std::erase_if(m_Invokes, [](const std::unique_ptr<InvokeEntry>& e) { return e->cancelled || !e->owner; });
}

void Scene::DestroyNow(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyObjectTree(go);
        return;
    }
    auto* c = dynamic_cast<Component*>(object);
    if (!c || !c->m_GameObject) return;
    if (c->m_DestroyNotified) return;  // already going (a hook destroyed it again)
    Ref<Component> ref(c);
    c->m_Destroying = true;
    if (auto* b = dynamic_cast<Behaviour*>(c)) b->SetEnabledState(false);
    if (!ref || c->m_DestroyNotified) return;
    NotifyDestroy(c);
    if (!ref) return;
    if (auto* b = dynamic_cast<Behaviour*>(c)) UnregisterBehaviour(b);
    auto& comps = c->m_GameObject->m_Components;
    auto it = std::find_if(comps.begin(), comps.end(), [c](auto& u) { return u.get() == c; });
    if (it != comps.end()) {
        c->Life()->object = nullptr;  // handles are null while its destructor runs
        comps.erase(it);
    }
}

void Scene::NotifyDestroy(Object* o) {
    Ref<Object> ref(o);
    o->m_Destroying = true;
    if (!o->m_DestroyNotified) {
        o->m_DestroyNotified = true;
        if (auto* c = dynamic_cast<Component*>(o); c && c->m_Awoken) c->OnDestroy();
    }
    // Told even when OnDestroy is still running further up the stack and a nested destroy is
    // about to free the object: the subsystems must hear of every object once.
    if (ref && !o->m_DestroyHeard) {
        o->m_DestroyHeard = true;
        for (auto& [id, l] : std::vector(m_DestroyListeners)) {
            if (!ref) break;
            l(o);
        }
    }
}

void Scene::DestroyObjectTree(GameObject* root) {
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    std::vector<Ref<GameObject>> refs(tree.begin(), tree.end());
    for (GameObject* go : tree) go->m_Destroying = true;

    // Disable everything that was live, then OnDestroy for everything that woke. Behaviours are
    // looked at one by one even under an inactive root: one destroyed from a hook in the middle of
    // a deactivation walk is already flagged inactive but has not had its OnDisable yet.
    for (auto& r : refs)
        if (GameObject* go = r.Get()) go->m_ActiveInHierarchy = false;
    for (auto& r : refs) {
        GameObject* go = r.Get();
        if (!go) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : go->Components()) comps.emplace_back(c.get());
        for (auto& cr : comps)
            if (auto* b = dynamic_cast<Behaviour*>(cr.Get())) b->SetEnabledState(false);
    }
    for (auto& r : refs) {
        GameObject* go = r.Get();
        if (!go) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : go->Components()) comps.emplace_back(c.get());
        for (auto& cr : comps)
            if (Component* c = cr.Get()) NotifyDestroy(c);
        if (r) NotifyDestroy(go);
    }

    // Detach the tree's root, then free every object of the tree.
    if (GameObject* go = refs.front().Get()) {
        Transform* t = go->GetTransform();
        auto& siblings = t->m_Parent ? t->m_Parent->m_Children : m_Roots;
        std::erase(siblings, t);
        if (t->m_Parent) static_cast<RectTransform*>(t->m_Parent)->RectChanged();
        t->m_Parent = nullptr;
    }
    // Free what is below root now; objects made under it by the hooks go too (unawoken, they had
    // no hooks to run).
    std::vector<GameObject*> still;
    if (GameObject* go = refs.front().Get()) CollectTree(go, still);
    for (GameObject* go : still) go->m_Transform->m_Children.clear();
    for (GameObject* go : still) ReleaseObject(go);
    // A hook may have moved part of the tree elsewhere: it was told it is going, so it goes.
    for (auto& r : refs)
        if (GameObject* go = r.Get()) DestroyObjectTree(go);
}

void Scene::ReleaseObject(GameObject* go) {
    for (auto& c : go->m_Components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) UnregisterBehaviour(b);
    size_t idx = go->m_SceneIndex;
    if (idx >= m_Objects.size() || m_Objects[idx].get() != go) return;
    std::unique_ptr<GameObject> owned = std::move(m_Objects[idx]);
    if (idx != m_Objects.size() - 1) {
        m_Objects[idx] = std::move(m_Objects.back());
        m_Objects[idx]->m_SceneIndex = idx;
    }
    m_Objects.pop_back();
    owned.reset();
}

void Scene::RunStarts() {
    size_t n = m_Behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = m_Behaviours[i];
        if (b && !b->m_Started && b->m_EnableCalled) {
            b->m_Started = true;
            b->Start();
        }
    }
}

void Scene::RunUpdates() {
    size_t n = m_Behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = m_Behaviours[i];
        if (b && b->m_Started && b->m_EnableCalled) b->Update();
    }
}

void Scene::RunLateUpdates() {
    size_t n = m_Behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = m_Behaviours[i];
        if (b && b->m_Started && b->m_EnableCalled) b->LateUpdate();
    }
}

void Scene::RunFixedUpdates() {
    size_t n = m_Behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = m_Behaviours[i];
        if (b && b->m_Started && b->m_EnableCalled) b->FixedUpdate();
    }
}

void Scene::RunInvokes(float deltaTime) {
    long long frame = Time::FrameCount();
    size_t n = m_Invokes.size();
    for (size_t i = 0; i < n; ++i) {
        InvokeEntry* e = m_Invokes[i].get();
        if (e->cancelled || !e->owner) {
            e->cancelled = true;
            continue;
        }
        if (e->frame != frame) e->remaining -= deltaTime;
        if (e->remaining > 1e-6) continue;
        if (e->rate < 0) {
            e->cancelled = true;
        } else {
            e->remaining += std::max(e->rate, 1e-4f);
        }
        auto fn = e->fn;  // the entry may go while it runs
        fn();
    }
}

int Scene::AddDestroyListener(DestroyListener l) {
    int id = m_NextListener++;
    m_DestroyListeners.emplace_back(id, std::move(l));
    return id;
}

void Scene::RemoveDestroyListener(int id) {
    std::erase_if(m_DestroyListeners, [id](auto& p) { return p.first == id; });
}

}  // namespace engine
