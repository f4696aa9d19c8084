/*
 * Keeps the table of component types and carries out method calls bound by name. Registration runs
 * a probe instance's reflection function through Describer, which fills the type's field list and
 * method map, and the finished entry is then stored by name and indexed by C++ type. A
 * PersistentCall consults this table each time it runs, so an unknown type or method shows up as a
 * log line at call time. CallList combines such calls with listeners added by code and runs the
 * template's calls first.
 */
#include "engine/templates/ComponentRegistry.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Lists names and kinds of fields and collects method invokers.
class Describer final : public Reflector {
public:
    explicit Describer(ComponentType& t) : m_T(t) {}
    void Value(const char* n) { Add({n, FieldInfo::Kind::Value, {}, std::type_index(typeid(void)), {}}); }
    void Field(const char* n, bool&) override { Value(n); }
    void Field(const char* n, int&) override { Value(n); }
    void Field(const char* n, float&) override { Value(n); }
    void Field(const char* n, std::string&) override { Value(n); }
    void Field(const char* n, Vector2&) override { Value(n); }
    void Field(const char* n, Vector3&) override { Value(n); }
    void Field(const char* n, Color&) override { Value(n); }
    void Field(const char* n, Rect&) override { Value(n); }
    void Field(const char* n, std::vector<int>&) override { Value(n); }
    void Field(const char* n, std::vector<float>&) override { Value(n); }
    void Field(const char* n, std::vector<std::string>&) override { Value(n); }
    void Field(const char* n, std::vector<Vector2>&) override { Value(n); }
    void Field(const char* n, std::vector<Vector3>&) override { Value(n); }
    void Field(const char* n, std::vector<Color>&) override { Value(n); }
    void Field(const char* n, nlohmann::json&) override { Value(n); }
    void Field(const char* n, CallList&) override { Add({n, FieldInfo::Kind::Calls, {}, std::type_index(typeid(void)), {}}); }
    void EnumField(const char* n, int&, const std::vector<std::string>& names) override {
        Add({n, FieldInfo::Kind::Enum, {}, std::type_index(typeid(void)), names});
    }
    // Only kind, type and the required flag are copied. The slot's closures refer to the probe's
    // own member, which is gone once Register returns, so they must not be stored.
    void RefField(const char* n, RefSlot& s) override { Add({n, FieldInfo::Kind::Ref, s.kind, s.type, {}, s.required}); }
    void RefListField(const char* n, RefListSlot& s) override {
        Add({n, FieldInfo::Kind::RefList, s.element.kind, s.element.type, {}, s.element.required});
    }
    // Listing a name twice replaces the earlier method, so a derived Reflect that calls its base
    // first can rebind a base name. Fields work the other way: the first listing stays.
    void MethodEntry(const char* n, CallArg::Kind arg, MethodInvoker inv) override {
        m_T.methods[n] = MethodInfo{arg, std::move(inv), {}};
    }
    void EventMethodEntry(const char* n, CallArg::Kind arg, EventMethodInvoker inv) override {
        // Built here and captured by value, because the invoker outlives both this Describer and
        // the ComponentType that m_T refers to.
        std::string what = m_T.name + "." + n;
        MethodInvoker refuse = [what](Component*, const CallArg&) {
            Log::Error(Str("call ", what, ": the method takes a pointer event and none was given"));
        };
        // Storing inv is what makes TakesEvent() true; PersistentCall::Call picks between the two
        // invokers by that test.
        m_T.methods[n] = MethodInfo{arg, std::move(refuse), std::move(inv)};
    }

private:
    void Add(FieldInfo f) {
        if (m_T.FindField(f.name)) {
            Log::Error(Str("component type ", m_T.name, " lists field ", f.name, " twice"));
            return;
        }
        m_T.fields.push_back(std::move(f));
    }
    ComponentType& m_T;
};
}  // namespace

const FieldInfo* ComponentType::FindField(const std::string& n) const {
    // The returned pointer points into the fields vector, so it is valid only until that vector
    // grows or its type is replaced.
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry r;
    return r;
}

void ComponentRegistry::Describe(ComponentType& t, Component& probe) {
    Describer d(t);
    t.reflect(&probe, d);
}

void ComponentRegistry::Add(ComponentType t) {
    // Copied first, since t is moved from below. Adding a name again replaces its whole entry,
    // template defaults included; adding one C++ type under two names leaves the type lookup on
    // the later name.
    std::string name = t.name;
    m_ByType[t.type] = name;
    m_ByName[name] = std::move(t);
}

void ComponentRegistry::SetTemplateDefaults(const std::string& name, nlohmann::json fields) {
    // The type must already be registered. The new map replaces earlier defaults as a whole and is
    // not merged with them.
    auto it = m_ByName.find(name);
    if (it == m_ByName.end() || !fields.is_object()) {
        Log::Error(Str("template defaults for ", name, ": no such component type, or not a field map"));
        return;
    }
    it->second.templateDefaults = std::move(fields);
}

const ComponentType* ComponentRegistry::Find(const std::string& name) const {
    auto it = m_ByName.find(name);
    return it == m_ByName.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
    auto it = m_ByType.find(type);
    return it == m_ByType.end() ? nullptr : Find(it->second);
}

const ComponentType* ComponentRegistry::TypeOf(const Component* c) const {
    // typeid gives the object's dynamic type, and the lookup is exact: a component whose own class
    // is not registered yields null even if its base is.
    return c ? Find(std::type_index(typeid(*c))) : nullptr;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [n, t] : m_ByName) out.push_back(n);
    // The unordered map has no stable order, so sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// ---- calls

void PersistentCall::Invoke() const { Call(nullptr); }

void PersistentCall::Invoke(PointerEventData& event) const { Call(&event); }

void PersistentCall::Call(PointerEventData* event) const {
    GameObject* go = target.Get();
    if (!go) {
        Log::Warning(Str("call ", component, ".", method, ": target object is gone"));
        return;
    }
    const ComponentType* type = ComponentRegistry::Instance().Find(component);
    if (!type) {
        Log::Error(Str("call ", component, ".", method, ": unknown component type"));
        return;
    }
    auto m = type->methods.find(method);
    if (m == type->methods.end()) {
        Log::Error(Str("call ", component, ".", method, ": unknown method"));
        return;
    }
    // Both searches below return straight after run, so a pointer call dropped here also ends the
    // search and logs nothing. With an event but a method that takes none, the plain invoker is
    // used.
    auto run = [&](Component* c, const MethodInfo& info) {
        // A pointer call to a component that takes none now (its round is over) is dropped quietly.
        if (event && !c->TakesPointerCalls()) return;
        if (event && info.TakesEvent()) info.invokeWithEvent(c, *event, arg);
        else info.invoke(c, arg);
    };
    // Exact type first. Returning right after the call also means the loop never resumes over a
    // component list the call may have changed.
    for (auto& c : go->Components())
        if (std::type_index(typeid(*c)) == type->type || ComponentRegistry::Instance().TypeOf(c.get()) == type) {
            run(c.get(), m->second);
            return;
        }
    // A base type named in the template: accept the first component that is one.
    for (auto& c : go->Components()) {
        const ComponentType* t = ComponentRegistry::Instance().TypeOf(c.get());
        if (!t) continue;
        // The test is by method name, argument kind and event use, not by inheritance. The
        // component's own entry is run, because its invoker casts to the right class.
        auto own = t->methods.find(method);
        if (own != t->methods.end() && own->second.arg == m->second.arg &&
            own->second.TakesEvent() == m->second.TakesEvent()) {
            run(c.get(), own->second);
            return;
        }
    }
    Log::Error(Str("call ", component, ".", method, ": \"", go->GetName(), "\" has no such component"));
}

// Ids count up from 1 and are not reused after a removal, so a stale id cannot remove a newer
// listener.
int CallList::AddListener(std::function<void()> fn) {
    int id = m_Next++;
    m_Runtime.emplace_back(id, std::move(fn));
    return id;
}

void CallList::RemoveListener(int id) {
    std::erase_if(m_Runtime, [id](auto& p) { return p.first == id; });
}

void CallList::Invoke() const {
    // Copies: a call may change the list.
    auto persistent = m_Persistent;
    // A listener removed by an earlier call in this round still runs, and one added during it
    // waits for the next Invoke.
    auto runtime = m_Runtime;
    for (auto& p : persistent) p.Invoke();
    for (auto& [id, fn] : runtime) fn();
}

void CallList::Invoke(PointerEventData& event) const {
    auto persistent = m_Persistent;
    auto runtime = m_Runtime;
    for (auto& p : persistent) p.Invoke(event);
    // Code listeners take no arguments, so they run without seeing the event, even when the
    // template calls were dropped.
    for (auto& [id, fn] : runtime) fn();
}

}  // namespace engine
