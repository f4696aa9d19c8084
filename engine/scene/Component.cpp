/*
 * Ties behaviours to what surrounds them: the game object says whether they are active, the scene
 * holds their pending invokes, and the engine's scheduler runs their routines. A behaviour keeps
 * weak references to its routines, so finished ones drop out without telling it. Enabling goes
 * through SetEnabledState, which pairs OnEnable with OnDisable and ends routines on the way out,
 * but leaves invokes alone.
 */
#include "engine/scene/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"

namespace engine {

Component::~Component() = default;

Transform* Component::GetTransform() const { return m_GameObject ? m_GameObject->GetTransform() : nullptr; }
RectTransform* Component::GetRectTransform() const { return m_GameObject ? m_GameObject->GetTransform() : nullptr; }

Behaviour::~Behaviour() {
    // Skipped when no engine is current, as the scheduler belongs to it. The weak list is used
    // because owner handles already read null while a game object is being destroyed.
    if (Engine::TryCurrent()) StopAllRoutines();
    if (m_GameObject && m_GameObject->GetScene()) m_GameObject->GetScene()->UnregisterBehaviour(this);
}

bool Behaviour::IsActiveAndEnabled() const { return m_EnableCalled; }

void Behaviour::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    // On an inactive or dying object the flag is stored and no hook fires.
    if (m_GameObject && m_GameObject->ActiveInHierarchy() && !m_Destroying) SetEnabledState(enabled);
}

// The flag flips before the hook runs, so an OnEnable that disables its own behaviour still gets
// exactly one OnDisable.
void Behaviour::SetEnabledState(bool on) {
    if (on && !m_EnableCalled) {
        m_EnableCalled = true;
        OnEnable();
    } else if (!on && m_EnableCalled) {
        m_EnableCalled = false;
        OnDisable();
        // Comes after OnDisable so that routines started by that hook are stopped too.
        StopAllRoutines();
    }
}

// A disabled behaviour on an active object may still start one. On refusal the coroutine is freed
// unrun with the parameter, and the handle is empty.
RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!m_GameObject || !m_GameObject->ActiveInHierarchy() || m_Destroying) {
        Log::Warning(Str("routine not started: \"", m_GameObject ? m_GameObject->GetName() : "", "\" is inactive"));
        return {};
    }
    std::erase_if(m_Routines, [](auto& w) { return w.expired(); });
    return Engine::Current().GetRoutines().Start(this, std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
    auto s = handle.State().lock();
    if (s && s->owner.Get() == this) Engine::Current().GetRoutines().Stop(s);
}

void Behaviour::StopAllRoutines() {
    // Taken out first: stopping destroys coroutine frames, and destructors of their locals may
    // call back in and change the list.
    auto routines = std::move(m_Routines);
    m_Routines.clear();
    for (auto& w : routines)
        if (auto s = w.lock()) Engine::Current().GetRoutines().Stop(s);
}

int Behaviour::RunningRoutineCount() const {
    int n = 0;
    for (auto& w : m_Routines)
        if (auto s = w.lock(); s && !s->finished) ++n;
    return n;
}

void Behaviour::Invoke(std::string name, float delay, std::function<void()> fn) {
    InvokeRepeating(std::move(name), delay, -1, std::move(fn));
}

// Names need not be unique: two calls with one name leave two entries, and CancelInvoke(name)
// marks both.
void Behaviour::InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn) {
    if (!m_GameObject || !fn) return;
    auto e = std::make_unique<Scene::InvokeEntry>();
    e->owner = this;
    e->name = std::move(name);
    e->remaining = delay;
    e->rate = rate;
    e->frame = Time::FrameCount();
    e->fn = std::move(fn);
    m_GameObject->GetScene()->Invokes().push_back(std::move(e));
}

void Behaviour::CancelInvoke(const std::string& name) {
    if (!m_GameObject) return;
    // Entries are marked, not erased, so the list keeps its shape if a running invoke cancels;
    // IsInvoking therefore skips marked ones.
    for (auto& e : m_GameObject->GetScene()->Invokes())
        if (e->owner.Get() == this && e->name == name) e->cancelled = true;
}

void Behaviour::CancelInvoke() {
    if (!m_GameObject) return;
    for (auto& e : m_GameObject->GetScene()->Invokes())
        if (e->owner.Get() == this) e->cancelled = true;
}

bool Behaviour::IsInvoking(const std::string& name) const {
    if (!m_GameObject) return false;
    for (auto& e : m_GameObject->GetScene()->Invokes())
        if (!e->cancelled && e->owner.Get() == this && e->name == name) return true;
    return false;
}

bool Behaviour::IsInvoking() const {
    if (!m_GameObject) return false;
    for (auto& e : m_GameObject->GetScene()->Invokes())
        if (!e->cancelled && e->owner.Get() == this) return true;
    return false;
}

}  // namespace engine
