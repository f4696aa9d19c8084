#include "engine/physics2d/PhysicsWorld2D.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics2d/Box2DConvert.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/ContactListener2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/GameObject.h"

namespace engine {

using namespace physics2d_detail;

namespace {
// The live worlds. An entry goes with its world, which goes when its engine drops the fixed step
// hook owning it; so a later engine at the same address never finds a stale world. Never freed:
// a world may outlive static destruction order.
std::vector<std::pair<Engine*, PhysicsWorld2D*>>& Worlds() {
    static auto* worlds = new std::vector<std::pair<Engine*, PhysicsWorld2D*>>();
    return *worlds;
}

int Depth(const Transform* t) {
    int d = 0;
    for (; t; t = t->GetParent()) ++d;
    return d;
}

// RAII for the delivery hold.
struct Hold {
    explicit Hold(int& h) : count(h) { ++count; }
    ~Hold() { --count; }
    int& count;
};
}  // namespace

PhysicsWorld2D& PhysicsWorld2D::Get() {
    Engine& engine = Engine::Current();
    for (auto& [e, w] : Worlds())
        if (e == &engine) return *w;
    std::shared_ptr<PhysicsWorld2D> world(new PhysicsWorld2D(engine));
    Worlds().emplace_back(&engine, world.get());
    // The hook owns the world. The engine frees its hooks after its scene, so every body and
    // collider has let go of Box2D by the time the world goes.
    engine.AddEngineHook(FramePhase::FixedStep, [world] { world->FixedStep(); });
    return *world;
}

PhysicsWorld2D* PhysicsWorld2D::TryGet() {
    Engine* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    for (auto& [e, w] : Worlds())
        if (e == engine) return w;
    return nullptr;
}

PhysicsWorld2D::PhysicsWorld2D(Engine& engine)
    : m_Engine(&engine), m_World(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))) {
    m_World->SetAllowSleeping(false);
}

PhysicsWorld2D::~PhysicsWorld2D() {
    // Components normally let go first; any left must not touch the freed Box2D objects.
    for (auto& r : m_Bodies)
        if (Rigidbody2D* b = r.Get()) {
            b->m_Body = nullptr;
            b->m_World = nullptr;
        }
    for (auto& r : m_Colliders)
        if (Collider2D* c = r.Get()) {
            c->m_Fixture = nullptr;
            c->m_OwnBody = nullptr;
            c->m_World = nullptr;
        }
    std::erase_if(Worlds(), [this](auto& p) { return p.second == this; });
}

void PhysicsWorld2D::SetGravity(Vector2 g) {
    m_World->SetGravity(b2Vec2(g.x, g.y));
    for (b2Body* b = m_World->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

Vector2 PhysicsWorld2D::GetGravity() const {
    b2Vec2 g = m_World->GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld2D::SetIterations(int velocityIterations, int positionIterations) {
    if (velocityIterations < 1 || positionIterations < 1) {
        Log::Warning(Str("PhysicsWorld2D: iterations must be at least 1, got ", velocityIterations, " and ",
                         positionIterations));
        return;
    }
    m_VelocityIterations = velocityIterations;
    m_PositionIterations = positionIterations;
}

void PhysicsWorld2D::SetAllowSleeping(bool allow) { m_World->SetAllowSleeping(allow); }

bool PhysicsWorld2D::IsTouching(const Collider2D* a, const Collider2D* b) const {
    if (!a || !b) return false;
    int ia = a->GetInstanceID(), ib = b->GetInstanceID();
    return m_Pairs.count(ia < ib ? PairKey{ia, ib} : PairKey{ib, ia}) > 0;
}

int PhysicsWorld2D::BodyCount() const { return m_World->GetBodyCount(); }

void PhysicsWorld2D::Register(Rigidbody2D* body) {
    if (std::find(m_Bodies.begin(), m_Bodies.end(), body) == m_Bodies.end()) m_Bodies.emplace_back(body);
}

void PhysicsWorld2D::Register(Collider2D* collider) {
    if (std::find(m_Colliders.begin(), m_Colliders.end(), collider) == m_Colliders.end())
        m_Colliders.emplace_back(collider);
}

void PhysicsWorld2D::Sync() {
    {
        Hold hold(m_Hold);
        std::erase_if(m_Bodies, [](const Ref<Rigidbody2D>& r) { return !r; });
        std::erase_if(m_Colliders, [](const Ref<Collider2D>& r) { return !r; });
        // Nothing below runs game code (events only queue), so the lists stay as they are.
        for (size_t i = 0; i < m_Bodies.size(); ++i) {
            Rigidbody2D* rb = m_Bodies[i].Get();
            if (!rb) continue;
            if (rb->WantsBody() && !rb->m_Body) rb->CreateBody();
            else if (!rb->WantsBody() && rb->m_Body) rb->DestroyBody();
            if (rb->m_Body) rb->SyncPose();
        }
        for (size_t i = 0; i < m_Colliders.size(); ++i)
            if (Collider2D* c = m_Colliders[i].Get()) c->SyncToWorld();
        for (size_t i = 0; i < m_Bodies.size(); ++i)
            if (Rigidbody2D* rb = m_Bodies[i].Get()) rb->ApplyMassOverride();
    }
    DeliverPending();
}

void PhysicsWorld2D::FixedStep() {
    float dt = m_Engine->GetTime().fixedDeltaTime;
    if (dt <= 0) return;
    {
        Hold hold(m_Hold);
        Sync();
        for (auto& r : m_Bodies)
            if (Rigidbody2D* rb = r.Get(); rb && rb->m_Body) rb->BeginMoves(dt);
        m_World->Step(dt, m_VelocityIterations, m_PositionIterations);
        ++m_StepCount;
        for (auto& r : m_Bodies)
            if (Rigidbody2D* rb = r.Get(); rb && rb->m_Body) rb->EndMoves();
        WriteBack();
        CollectContacts();
    }
    DeliverPending();
}

void PhysicsWorld2D::WriteBack() {
    // Parents first: a nested body then writes its own pose after its parent moved it.
    std::vector<std::pair<int, Rigidbody2D*>> order;
    for (auto& r : m_Bodies)
        if (Rigidbody2D* rb = r.Get(); rb && rb->m_Body && rb->m_Type != BodyType2D::Static)
            order.emplace_back(Depth(rb->GetTransform()), rb);
    std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [depth, rb] : order) rb->WritePose();
}

void PhysicsWorld2D::CollectContacts() {
    for (auto& [key, pair] : m_Pairs) pair.seen = false;
    std::vector<Event> enters;
    for (b2Contact* c = m_World->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching()) continue;
        Collider2D* a = ColliderOf(c->GetFixtureA());
        Collider2D* b = ColliderOf(c->GetFixtureB());
        if (!a || !b || a == b) continue;
        if (a->GetInstanceID() > b->GetInstanceID()) std::swap(a, b);
        PairKey key{a->GetInstanceID(), b->GetInstanceID()};
        auto it = m_Pairs.find(key);
        if (it != m_Pairs.end()) {
            // Touching before and now: whatever switched in between is not an event.
            it->second.seen = true;
            continue;
        }
        ContactKind kind = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor() ? ContactKind::Trigger
                                                                                          : ContactKind::Collision;
        m_Pairs.emplace(key, PairState{a, b, kind, true});
        enters.push_back({kind, true, a, b});
    }
    // Exits before enters: something moving from one zone into the next leaves before it arrives.
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();) {
        PairState& p = it->second;
        if (p.seen && p.a && p.b) {
            ++it;
            continue;
        }
        if (p.a && p.b) m_Queue.push_back({p.kind, false, p.a, p.b});
        it = m_Pairs.erase(it);
    }
    for (auto& e : enters) m_Queue.push_back(std::move(e));
}

void PhysicsWorld2D::EndPairsOf(Collider2D* collider, bool report) {
    int id = collider->GetInstanceID();
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();) {
        if (it->first.first != id && it->first.second != id) {
            ++it;
            continue;
        }
        PairState& p = it->second;
        if (report && p.a && p.b) m_Queue.push_back({p.kind, false, p.a, p.b});
        it = m_Pairs.erase(it);
    }
}

void PhysicsWorld2D::DeliverPending() {
    if (m_Hold > 0) return;
    Hold hold(m_Hold);
    while (m_QueueHead < m_Queue.size()) {
        Event e = m_Queue[m_QueueHead++];  // a copy: callbacks may queue more
        Deliver(e);
    }
    m_Queue.clear();
    m_QueueHead = 0;
}

void PhysicsWorld2D::Deliver(const Event& e) {
    Collider2D* a = e.a.Get();
    Collider2D* b = e.b.Get();
    if (!a || !b) return;
    DeliverTo(a, b, e);
    a = e.a.Get();
    b = e.b.Get();
    if (!a || !b) return;
    DeliverTo(b, a, e);
}

void PhysicsWorld2D::DeliverTo(Collider2D* self, Collider2D* other, const Event& e) {
    std::vector<Ref<Behaviour>> receivers;
    auto collect = [&](GameObject* go) {
        for (auto& c : go->Components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) receivers.emplace_back(b);
    };
    GameObject* own = self->GetGameObject();
    if (!own) return;
    collect(own);
    if (Rigidbody2D* rb = self->GetAttachedRigidbody(); rb && rb->GetGameObject() != own) collect(rb->GetGameObject());

    Ref<Collider2D> otherRef(other);
    for (auto& r : receivers) {
        Collider2D* o = otherRef.Get();
        if (!o) return;
        Behaviour* b = r.Get();
        // Objects being deactivated or destroyed are inactive as a whole before their behaviours
        // hear OnDisable one by one: none of them hears, whatever the component order.
        if (!b || !b->IsActiveAndEnabled() || !b->GetGameObject()->ActiveInHierarchy()) continue;
        if (e.kind == ContactKind::Trigger) {
            if (auto* l = dynamic_cast<TriggerListener2D*>(b)) e.enter ? l->OnTriggerEnter2D(o) : l->OnTriggerExit2D(o);
        } else if (auto* l = dynamic_cast<CollisionListener2D*>(b)) {
            e.enter ? l->OnCollisionEnter2D(o) : l->OnCollisionExit2D(o);
        }
    }
}

void PhysicsWorld2D::WakeAround(b2Body* body) {
    // Only matters with sleeping on: a sleeping body never rechecks its contacts with a static one.
    if (!body || !m_World->GetAllowSleeping()) return;
    struct Waker : b2QueryCallback {
        b2Body* self;
        bool ReportFixture(b2Fixture* f) override {
            if (f->GetBody() != self) f->GetBody()->SetAwake(true);
            return true;
        }
    } waker;
    waker.self = body;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) m_World->QueryAABB(&waker, f->GetAABB(i));
}

}  // namespace engine
