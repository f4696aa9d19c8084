#pragma once
// Every component a template may name is registered here under its type name, with a factory,
// its reflection function and its bindable methods.
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/templates/Reflection.h"

namespace engine {

struct FieldInfo {
    std::string name;
    enum class Kind { Value, Enum, Ref, RefList, Calls } kind = Kind::Value;
    RefSlot::Kind refKind = RefSlot::Kind::ComponentRef;
    std::type_index refType = std::type_index(typeid(void));
    std::vector<std::string> enumNames;
    bool required = false;  // a reference the template must set
};

struct MethodInfo {
    CallArg::Kind arg = CallArg::Kind::None;
    // A call without an event. For a method that takes one it logs and calls nothing.
    MethodInvoker invoke;
    // Set when the method takes the pointer event first.
    EventMethodInvoker invokeWithEvent;
    bool TakesEvent() const { return bool(invokeWithEvent); }
};

struct ComponentType {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::unique_ptr<Component>()> create;  // null for abstract bases
    std::function<void(Component*, Reflector&)> reflect;
    std::vector<FieldInfo> fields;
    std::map<std::string, MethodInfo> methods;
    // Field values a component built from a template starts from (the template's own values win);
    // a component made by code keeps its constructor's values.
    nlohmann::json templateDefaults = nlohmann::json::object();
    const FieldInfo* FindField(const std::string& n) const;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    // T needs a default constructor and `void Reflect(Reflector&)`.
    template <class T>
    void Register(const std::string& name) {
        ComponentType t;
        t.name = name;
        t.type = std::type_index(typeid(T));
        if constexpr (!std::is_abstract_v<T>) t.create = [] { return std::unique_ptr<Component>(new T()); };
        t.reflect = [](Component* c, Reflector& r) { static_cast<T*>(c)->Reflect(r); };
        if constexpr (!std::is_abstract_v<T>) {
            T probe;  // fields and methods are listed by reflecting one throwaway instance
            Describe(t, probe);
        }
        Add(std::move(t));
    }

    // Values must be ones the type's reflection reads (an unknown field shows up in every template).
    void SetTemplateDefaults(const std::string& name, nlohmann::json fields);

    const ComponentType* Find(const std::string& name) const;
    const ComponentType* Find(std::type_index type) const;
    // The most derived registered type of a live component.
    const ComponentType* TypeOf(const Component* c) const;
    std::vector<std::string> Names() const;

private:
    void Describe(ComponentType& t, Component& probe);
    void Add(ComponentType t);
    std::unordered_map<std::string, ComponentType> m_ByName;
    std::unordered_map<std::type_index, std::string> m_ByType;
};

}  // namespace engine
