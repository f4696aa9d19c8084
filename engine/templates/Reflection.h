#pragma once
// One small reflection function per component class lists its fields and bindable methods:
//
//   void Reflect(Reflector& r) {
//       r.Field("m_DoorClose", m_DoorClose);       // Ref<Image>: a path inside the template
//       r.Field("m_Speed", m_Speed);               // plain values
//       r.Method("Btn_Restart", &ResultWindow::Btn_Restart);
//       r.Method("BallDown", &Level52::BallDown);  // void BallDown(PointerEventData&, int)
//   }
//
// The same function serves the template loader, cloning, and the content builder's validation.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"

namespace engine {

class PointerEventData;

// Argument of a bound method call, as written in a template.
struct CallArg {
    enum class Kind { None, Int, Float, String, Bool };
    Kind kind = Kind::None;
    int i = 0;
    float f = 0;
    std::string s;
    bool b = false;
};

// A method call stored in a template: "on click, call Window_Start.Btn_OpenLevel(3) on object X".
struct PersistentCall {
    Ref<GameObject> target;
    std::string component;  // registered type name
    std::string method;
    CallArg arg;
    void Invoke() const;    // logs and does nothing when the target, component or method is gone
    // A call made for a pointer event (event triggers): a method that takes the event gets it, and
    // a component whose TakesPointerCalls() is false is skipped.
    void Invoke(PointerEventData& event) const;

private:
    void Call(PointerEventData* event) const;
};

// A list of calls: those from the template, then those added by code.
class CallList {
public:
    CallList() = default;
    // The lists of an event trigger: only their template calls may bind methods that take the
    // pointer event.
    static CallList ForPointerEvents() {
        CallList l;
        l.m_PassesPointerEvent = true;
        return l;
    }
    bool PassesPointerEvent() const { return m_PassesPointerEvent; }

    int AddListener(std::function<void()> fn);
    void RemoveListener(int id);
    void RemoveAllListeners() { m_Runtime.clear(); }
    void Invoke() const;
    void Invoke(PointerEventData& event) const;  // template calls with the event, then code's
    std::vector<PersistentCall>& Persistent() { return m_Persistent; }
    const std::vector<PersistentCall>& Persistent() const { return m_Persistent; }
    size_t RuntimeCount() const { return m_Runtime.size(); }

private:
    std::vector<PersistentCall> m_Persistent;
    std::vector<std::pair<int, std::function<void()>>> m_Runtime;
    int m_Next = 1;
    bool m_PassesPointerEvent = false;
};

// A typed reference field, erased: what kind of object it takes and how to read and write it.
struct RefSlot {
    enum class Kind { GameObjectRef, ComponentRef, AssetRef };
    Kind kind;
    std::type_index type;
    const char* typeName;
    std::function<Object*()> get;
    std::function<bool(Object*)> set;           // false when the object is not of the field's type
    std::function<Object*(GameObject*)> pick;   // component refs: the component of that type on an object
    bool required = false;                      // a template must set it (a list: non-empty, no gaps)
};

struct RefListSlot {
    RefSlot element;  // get/set unused; the list functions below are
    std::function<size_t()> size;
    std::function<Object*(size_t)> get;
    std::function<void(size_t)> resize;
    std::function<bool(size_t, Object*)> set;
};

using MethodInvoker = std::function<void(Component*, const CallArg&)>;
// A method that takes the pointer event first, then the call's argument (if any).
using EventMethodInvoker = std::function<void(Component*, PointerEventData&, const CallArg&)>;

namespace detail {
// The kind and the value of a bound method's argument, by its C++ type.
template <class A>
struct MethodArg {
    static_assert(sizeof(A) == 0, "a bound method's argument is int, float, bool or std::string");
};
template <CallArg::Kind K, auto Member>
struct MethodArgOf {
    static constexpr CallArg::Kind kKind = K;
    static const auto& Get(const CallArg& a) { return a.*Member; }
};
template <> struct MethodArg<int> : MethodArgOf<CallArg::Kind::Int, &CallArg::i> {};
template <> struct MethodArg<float> : MethodArgOf<CallArg::Kind::Float, &CallArg::f> {};
template <> struct MethodArg<bool> : MethodArgOf<CallArg::Kind::Bool, &CallArg::b> {};
template <> struct MethodArg<std::string> : MethodArgOf<CallArg::Kind::String, &CallArg::s> {};
}  // namespace detail

class Reflector {
public:
    virtual ~Reflector() = default;
    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, int& v) = 0;
    virtual void Field(const char* name, float& v) = 0;
    virtual void Field(const char* name, std::string& v) = 0;
    virtual void Field(const char* name, Vector2& v) = 0;
    virtual void Field(const char* name, Vector3& v) = 0;
    virtual void Field(const char* name, Color& v) = 0;
    virtual void Field(const char* name, Rect& v) = 0;
    virtual void Field(const char* name, std::vector<int>& v) = 0;
    virtual void Field(const char* name, std::vector<float>& v) = 0;
    virtual void Field(const char* name, std::vector<std::string>& v) = 0;
    virtual void Field(const char* name, std::vector<Vector2>& v) = 0;
    virtual void Field(const char* name, std::vector<Vector3>& v) = 0;
    virtual void Field(const char* name, std::vector<Color>& v) = 0;
    virtual void Field(const char* name, CallList& v) = 0;
    // Structured data a component parses itself (animation clips and the like).
    virtual void Field(const char* name, nlohmann::json& v) = 0;
    virtual void EnumField(const char* name, int& v, const std::vector<std::string>& names) = 0;
    virtual void RefField(const char* name, RefSlot& slot) = 0;
    virtual void RefListField(const char* name, RefListSlot& slot) = 0;
    // Only the registry's method collector cares; everybody else ignores methods.
    virtual void MethodEntry(const char* /*name*/, CallArg::Kind /*arg*/, MethodInvoker /*invoke*/) {}
    virtual void EventMethodEntry(const char* /*name*/, CallArg::Kind /*arg*/, EventMethodInvoker /*invoke*/) {}

    template <class E>
    void Enum(const char* name, E& v, std::initializer_list<const char*> names) {
        static_assert(std::is_enum_v<E>);
        int i = int(v);
        EnumField(name, i, std::vector<std::string>(names.begin(), names.end()));
        v = E(i);
    }

    // A reference the template must set: validation refuses a template that leaves it unset
    // (a list: empty or with an unset entry), so the component needs no null guards for it.
    template <class T>
    void Required(const char* name, Ref<T>& r) {
        AddRef(name, r, true);
    }
    template <class T>
    void Required(const char* name, std::vector<Ref<T>>& v) {
        AddRefList(name, v, true);
    }

    template <class T>
    void Field(const char* name, Ref<T>& r) {
        AddRef(name, r, false);
    }
    template <class T>
    void Field(const char* name, std::vector<Ref<T>>& v) {
        AddRefList(name, v, false);
    }

private:
    template <class T>
    void AddRef(const char* name, Ref<T>& r, bool required) {
        RefSlot s = MakeSlot<T>();
        s.required = required;
        s.get = [&r] { return static_cast<Object*>(r.Get()); };
        s.set = [&r](Object* o) {
            if (!o) {
                r = nullptr;
                return true;
            }
            T* t = dynamic_cast<T*>(o);
            if (!t) return false;
            r = t;
            return true;
        };
        RefField(name, s);
    }

    template <class T>
    void AddRefList(const char* name, std::vector<Ref<T>>& v, bool required) {
        RefListSlot s{MakeSlot<T>(), {}, {}, {}, {}};
        s.element.required = required;
        s.size = [&v] { return v.size(); };
        s.get = [&v](size_t i) { return static_cast<Object*>(v[i].Get()); };
        s.resize = [&v](size_t n) { v.resize(n); };
        s.set = [&v](size_t i, Object* o) {
            if (!o) {
                v[i] = nullptr;
                return true;
            }
            T* t = dynamic_cast<T*>(o);
            if (!t) return false;
            v[i] = t;
            return true;
        };
        RefListField(name, s);
    }

public:
    template <class C>
    void Method(const char* name, void (C::*fn)()) {
        MethodEntry(name, CallArg::Kind::None, [fn](Component* c, const CallArg&) { (static_cast<C*>(c)->*fn)(); });
    }
    template <class C>
    void Method(const char* name, void (C::*fn)(int)) {
        MethodEntry(name, CallArg::Kind::Int, [fn](Component* c, const CallArg& a) { (static_cast<C*>(c)->*fn)(a.i); });
    }
    template <class C>
    void Method(const char* name, void (C::*fn)(float)) {
        MethodEntry(name, CallArg::Kind::Float, [fn](Component* c, const CallArg& a) { (static_cast<C*>(c)->*fn)(a.f); });
    }
    template <class C>
    void Method(const char* name, void (C::*fn)(bool)) {
        MethodEntry(name, CallArg::Kind::Bool, [fn](Component* c, const CallArg& a) { (static_cast<C*>(c)->*fn)(a.b); });
    }
    template <class C>
    void Method(const char* name, void (C::*fn)(std::string)) {
        MethodEntry(name, CallArg::Kind::String,
                    [fn](Component* c, const CallArg& a) { (static_cast<C*>(c)->*fn)(a.s); });
    }
    template <class C>
    void Method(const char* name, void (C::*fn)(const std::string&)) {
        MethodEntry(name, CallArg::Kind::String,
                    [fn](Component* c, const CallArg& a) { (static_cast<C*>(c)->*fn)(a.s); });
    }
    // Handlers bound from event triggers: the event first, then the call's argument.
    template <class C>
    void Method(const char* name, void (C::*fn)(PointerEventData&)) {
        EventMethodEntry(name, CallArg::Kind::None,
                         [fn](Component* c, PointerEventData& e, const CallArg&) { (static_cast<C*>(c)->*fn)(e); });
    }
    template <class C, class A>
    void Method(const char* name, void (C::*fn)(PointerEventData&, A)) {
        using Arg = detail::MethodArg<std::remove_cvref_t<A>>;
        EventMethodEntry(name, Arg::kKind, [fn](Component* c, PointerEventData& e, const CallArg& a) {
            (static_cast<C*>(c)->*fn)(e, Arg::Get(a));
        });
    }

private:
    template <class T>
    static RefSlot MakeSlot() {
        RefSlot s{RefSlot::Kind::AssetRef, std::type_index(typeid(T)), typeid(T).name(), {}, {}, {}};
        if constexpr (std::is_same_v<T, GameObject>) {
            s.kind = RefSlot::Kind::GameObjectRef;
            s.pick = [](GameObject* g) { return static_cast<Object*>(g); };
        } else if constexpr (std::is_base_of_v<Component, T>) {
            s.kind = RefSlot::Kind::ComponentRef;
            s.pick = [](GameObject* g) { return static_cast<Object*>(g->GetComponent<T>()); };
        }
        return s;
    }
};

}  // namespace engine
