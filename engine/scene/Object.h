#pragma once
// Base of everything in a scene, and the weak handle that reads as null once its object is gone.
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

// Shared between an object and every handle to it; cleared when the object is really destroyed.
struct LifeToken {
    Object* object = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& GetName() const { return m_Name; }
    virtual void SetName(std::string name) { m_Name = std::move(name); }
    int GetInstanceID() const { return m_InstanceId; }
    const std::shared_ptr<LifeToken>& Life() const { return m_Life; }

    // Marked for destruction at the end of this frame; still usable until then.
    bool IsDestroying() const { return m_Destroying; }

    // Deferred destroy of a game object (with its children) or of a component.
    static void Destroy(Object* object);
    static void Destroy(Object* object, float delaySeconds);
    static void DestroyImmediate(Object* object);

protected:
    std::string m_Name;
    bool m_Destroying = false;
    // Each runs once even when a hook destroys the object again from inside its own destroy.
    bool m_DestroyNotified = false;  // OnDestroy has been called
    bool m_DestroyHeard = false;     // the scene's destroy listeners have been told

private:
    friend class Scene;
    std::shared_ptr<LifeToken> m_Life;
    int m_InstanceId;
};

// Weak handle: use it for every reference that may outlive its object.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT
    Ref(T* object) {         // NOLINT: handles are made from pointers everywhere
        if (object) m_Life = static_cast<const Object*>(object)->Life();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}  // NOLINT

    T* Get() const { return m_Life && m_Life->object ? static_cast<T*>(m_Life->object) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() { m_Life.reset(); }

private:
    std::shared_ptr<LifeToken> m_Life;
};

// A dynamic cast through a handle: null when the object is gone or not a U.
template <class U, class T>
U* As(const Ref<T>& r) {
    return dynamic_cast<U*>(r.Get());
}

// The same as a handle (base to derived): an empty handle when the object is gone or not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.Get()));
}

}  // namespace engine
