#pragma once
// Components live on game objects. Behaviours add an enabled flag, the life-cycle hooks, timed
// routines and invokes; all of them stop when the behaviour goes away.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class GameObject;
class Transform;
class RectTransform;
struct RoutineState;
class RoutineHandle;
class Routine;

class Component : public Object {
public:
    ~Component() override;
    GameObject* GetGameObject() const { return m_GameObject; }
    Transform* GetTransform() const;
    RectTransform* GetRectTransform() const;
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Hooks. Awake runs once, when the object is first active; OnDestroy only after an Awake.
    virtual void Awake() {}
    virtual void OnDestroy() {}

    // Some components (transforms) may not be removed or disabled.
    virtual bool IsBehaviour() const { return false; }

    // Whether calls bound in templates to pointer events (event triggers) reach this component
    // now. A component whose round is over says no, so late taps change nothing.
    virtual bool TakesPointerCalls() const { return true; }

protected:
    friend class GameObject;
    friend class Scene;
    GameObject* m_GameObject = nullptr;
    bool m_Awoken = false;
};

class Behaviour : public Component {
public:
    ~Behaviour() override;
    bool IsBehaviour() const override { return true; }

    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}

    // Timed routines. The routine runs up to its first wait inside this call. They stop when
    // stopped, when this behaviour is disabled or its object deactivated, and when it is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();
    int RunningRoutineCount() const;

    // Invokes run on game time and keep running while disabled; they die with the behaviour.
    void Invoke(std::string name, float delay, std::function<void()> fn);
    void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;
    bool IsInvoking() const;

private:
    friend class GameObject;
    friend class Scene;
    friend class RoutineScheduler;
    void SetEnabledState(bool on);  // fires OnEnable/OnDisable when the effective state changes
    bool m_Enabled = true;
    bool m_EnableCalled = false;  // OnEnable has run without a matching OnDisable
    bool m_Started = false;
    size_t m_UpdateSlot = size_t(-1);  // index in the scene's update order
    std::vector<std::weak_ptr<RoutineState>> m_Routines;
};

}  // namespace engine
