/*
 * Turns JSON documents into trees of GameObjects and writes such trees back to JSON; a clone is
 * one followed by the other. Building takes two passes: BuildNode makes the objects and
 * components, expands nested templates and queues component fields in pending, then ApplyFields
 * sets those fields through FieldReader, because a reference may name an object built later. The
 * first object is created inactive and gets its real active flag only after both passes. Problems
 * are collected as text while building goes on, except that a template cycle or a spent object
 * budget discards the tree. FieldWriter produces the forms FieldReader accepts, so the two must
 * change together.
 */
#include "engine/templates/Template.h"

#include <memory>
#include <optional>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/templates/ComponentRegistry.h"

namespace engine {

using json = nlohmann::json;

namespace {

// Objects inside objects, counted through nested templates: building recurses once per level, so
// a deeper tree from a damaged or hostile file would overflow the stack. Real ones stay near ten.
constexpr int kMaxObjectDepth = 256;

// out is written only on success, as in ReadVec2 and ReadVec3, so a caller's earlier value
// survives a wrong one.
bool ReadFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    out = j.get<float>();
    return true;
}

bool ReadVec2(const json& j, Vector2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

// Two numbers are enough and leave z at 0: [4, 5] gives (4, 5, 0). Callers that need another
// default for z must try ReadVec2 first, as ApplyRect does for "scale".
bool ReadVec3(const json& j, Vector3& out) {
    if (!j.is_array() || (j.size() != 2 && j.size() != 3)) return false;
    for (auto& e : j)
        if (!e.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : 0.f};
    return true;
}

// A string goes to the hex parser; an array holds three or four numbers, with alpha 1 when the
// fourth is left out, so [1, 0, 0] is opaque red.
bool ReadColor(const json& j, Color& out) {
    if (j.is_string()) return Color::FromHex(j.get<std::string>().c_str(), out);
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    for (auto& e : j)
        if (!e.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.f};
    return true;
}

// These three write the array forms that ReadVec2, ReadVec3 and ReadColor take back.
json WriteVec2(Vector2 v) { return json::array({v.x, v.y}); }
json WriteVec3(Vector3 v) { return json::array({v.x, v.y, v.z}); }
json WriteColor(Color c) { return json::array({c.r, c.g, c.b, c.a}); }

// "A/B", "#2" picks a child by index (written when siblings share a name).
GameObject* ResolvePath(GameObject* root, const std::string& path) {
    if (!root) return nullptr;
    // Both spellings mean the root itself, which has no segment of its own: paths start at its
    // children.
    if (path.empty() || path == ".") return root;
    Transform* t = root->GetTransform();
    size_t start = 0;
    // The bound is <= so that a trailing slash still yields one last, empty segment: for "A/"
    // start becomes 2, equal to the size, and the lookup goes on to a child with an empty name
    // instead of quietly returning A.
    while (t && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Transform* next = nullptr;
        if (!seg.empty() && seg[0] == '#') {
            // std::stoi throws when no number follows the "#" or when it does not fit an int;
            // either counts as a path that leads nowhere.
            try {
                int idx = std::stoi(seg.substr(1));
                if (idx >= 0 && idx < t->GetChildCount()) next = t->Children()[size_t(idx)];
            } catch (...) {
                next = nullptr;
            }
        } else {
            // The first child with the name wins, which is why PathFrom switches to "#index" as
            // soon as siblings share a name.
            for (Transform* c : t->Children())
                if (c->GetGameObject()->GetName() == seg) {
                    next = c;
                    break;
                }
        }
        // A segment that matched nothing leaves t null, which ends the loop and makes the result
        // null.
        t = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return t ? t->GetGameObject() : nullptr;
}

// Path of `go` from `root`, or nullopt when it is not inside root's tree.
std::optional<std::string> PathFrom(GameObject* root, GameObject* go) {
    // Filled from the object upwards, so the segments are in reverse order and are joined back to
    // front once the root is met.
    std::vector<std::string> segs;
    for (Transform* t = go->GetTransform(); t; t = t->GetParent()) {
        // Tested before anything is added, so the root's own path is empty and its name and
        // siblings play no part. ResolvePath reads that empty path as the root again.
        if (t == root->GetTransform()) {
            std::string p;
            for (auto it = segs.rbegin(); it != segs.rend(); ++it) p += (p.empty() ? "" : "/") + *it;
            return p;
        }
        Transform* parent = t->GetParent();
        if (!parent) break;
        // Counts t itself too, so 1 means the name is unique. With children Lamp, Door, Door the
        // second Door gets the segment "#2", while Lamp keeps its name.
        int same = 0;
        for (Transform* s : parent->Children())
            if (s->GetGameObject()->GetName() == t->GetGameObject()->GetName()) ++same;
        if (same > 1) {
            std::string seg = std::to_string(t->GetSiblingIndex());
            seg.insert(seg.begin(), '#');
            segs.push_back(std::move(seg));
        } else {
            segs.push_back(t->GetGameObject()->GetName());
        }
    }
    return std::nullopt;
}

// The object that reference paths start from. Each document being expanded gets its own Scope, so
// paths written inside a nested template hold wherever it is placed. root is empty until the
// document's first object exists.
struct Scope {
    GameObject* root = nullptr;
};

// One component's field values, waiting for the whole tree to exist. fields points into a template
// document or into Builder::ownedFields, so documents handed out by findTemplate must stay in
// place until ApplyFields has run.
struct Pending {
    Component* component;
    const json* fields;
    Scope* scope;
    std::string where;
    const ComponentType* type;
};

class Builder;

// Sets a component's fields from the JSON object in its Pending. Each overload looks up its own
// name: a missing key leaves the field as it was, and a value of the wrong kind is reported with
// the place it came from. Read and the reference and call overloads are defined after Builder,
// whose members they need.
class FieldReader final : public Reflector {
public:
    FieldReader(Builder& b, const Pending& p) : m_B(b), m_P(p) {}
    void Field(const char* n, bool& v) override { Read(n, [&](const json& j) { return j.is_boolean() ? (v = j.get<bool>(), true) : false; }); }
    void Field(const char* n, int& v) override {
        // is_number_integer looks at how the number was written: 3 passes, 3.0 is a wrong value.
        Read(n, [&](const json& j) { return j.is_number_integer() ? (v = j.get<int>(), true) : false; });
    }
    void Field(const char* n, float& v) override { Read(n, [&](const json& j) { return ReadFloat(j, v); }); }
    void Field(const char* n, std::string& v) override {
        Read(n, [&](const json& j) { return j.is_string() ? (v = j.get<std::string>(), true) : false; });
    }
    void Field(const char* n, Vector2& v) override { Read(n, [&](const json& j) { return ReadVec2(j, v); }); }
    void Field(const char* n, Vector3& v) override { Read(n, [&](const json& j) { return ReadVec3(j, v); }); }
    void Field(const char* n, Color& v) override { Read(n, [&](const json& j) { return ReadColor(j, v); }); }
    void Field(const char* n, Rect& v) override {
        Read(n, [&](const json& j) {
            if (!j.is_array() || j.size() != 4) return false;
            for (auto& e : j)
                if (!e.is_number()) return false;
            v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
            return true;
        });
    }
    // Reads into a fresh vector and moves it over only when all elements fit, so one bad element
    // leaves the old list whole instead of half replaced.
    template <class T, class F>
    void List(const char* n, std::vector<T>& v, F one) {
        Read(n, [&](const json& j) {
            if (!j.is_array()) return false;
            std::vector<T> out(j.size());
            for (size_t i = 0; i < j.size(); ++i)
                if (!one(j[i], out[i])) return false;
            v = std::move(out);
            return true;
        });
    }
    void Field(const char* n, std::vector<int>& v) override {
        List(n, v, [](const json& j, int& o) { return j.is_number_integer() ? (o = j.get<int>(), true) : false; });
    }
    void Field(const char* n, std::vector<float>& v) override { List(n, v, ReadFloat); }
    void Field(const char* n, std::vector<std::string>& v) override {
        List(n, v, [](const json& j, std::string& o) { return j.is_string() ? (o = j.get<std::string>(), true) : false; });
    }
    void Field(const char* n, std::vector<Vector2>& v) override { List(n, v, ReadVec2); }
    void Field(const char* n, std::vector<Vector3>& v) override { List(n, v, ReadVec3); }
    void Field(const char* n, std::vector<Color>& v) override { List(n, v, ReadColor); }
    // Takes whatever JSON is there, null included; the comma expression makes the lambda return
    // true.
    void Field(const char* n, json& v) override { Read(n, [&](const json& j) { return v = j, true; }); }
    // Accepts the index or the name. With names {"Left", "Right"} both 1 and "Right" store 1; 2
    // and "Middle" are reported and v keeps its value.
    void EnumField(const char* n, int& v, const std::vector<std::string>& names) override {
        Read(n, [&](const json& j) {
            if (j.is_number_integer()) {
                int i = j.get<int>();
                if (i < 0 || i >= int(names.size())) return false;
                v = i;
                return true;
            }
            if (!j.is_string()) return false;
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == j.get<std::string>()) {
                    v = int(i);
                    return true;
                }
            return false;
        });
    }
    void RefField(const char* n, RefSlot& s) override;
    void RefListField(const char* n, RefListSlot& s) override;
    void Field(const char* n, CallList& v) override;

private:
    template <class F>
    void Read(const char* n, F parse);
    // A null result has two meanings, told apart by ok: true for a reference that is null on
    // purpose or an asset that was only checked for existence, false for a problem already
    // reported.
    Object* ResolveRef(const RefSlot& s, const json& j, const std::string& where, bool& ok);
    Builder& m_B;
    const Pending& m_P;
};

// State of one build, used once by Run. It keeps ctx by reference, and its pending entries point
// into its scopes and ownedFields, so all of these must live until the fields are applied.
class Builder {
public:
    Builder(const TemplateContext& ctx, std::string source, bool validateOnly)
        : ctx(ctx), source(std::move(source)), validateOnly(validateOnly) {}

    // where grows along the way down, so a message reads like "clone of Menu: root/Exit.rect.size:
    // wrong value 5".
    void Error(const std::string& where, const std::string& what) { errors.push_back(source + ": " + where + ": " + what); }

    // A template met again inside itself would expand without end: refused with the chain of
    // names. The same document by address counts too, so the root, which has no name here, is
    // caught on its first nesting.
    bool EnterNesting(const std::string& name, const json* doc, const std::string& where) {
        for (size_t i = 0; i < nesting.size(); ++i) {
            // An entry matches by document address or by name, but a nameless one only by address.
            // If A is being built, nests B, and B nests A, the entries are the nameless A and B;
            // the first matches by address and the chain reads "A -> B -> A".
            if (nesting[i].doc != doc && (nesting[i].name.empty() || nesting[i].name != name)) continue;
            std::string chain;
            for (size_t k = i; k < nesting.size(); ++k) chain += (nesting[k].name.empty() ? name : nesting[k].name) + " -> ";
            Stop(where, "template cycle: " + chain + name);
            return false;
        }
        // The caller must pop this entry once the nested document is built; one left behind would
        // turn a second, harmless use of the same template into a cycle.
        nesting.push_back({name, doc});
        return true;
    }

    // Acyclic templates can still multiply (each nesting a few others many times over): the
    // budget keeps one instantiation's memory bounded.
    bool CountObject(const std::string& where) {
        // Exactly kMaxObjects objects are allowed; the next one stops the build before it is
        // created. The count never goes down, so it spans all nested templates of one build.
        if (++objects <= Templates::kMaxObjects) return true;
        Stop(where, "the template expands to more than " + std::to_string(Templates::kMaxObjects) +
                        " objects; building stopped");
        return false;
    }

    // For problems that must end the build. BuildNode and ApplyBody test the flag and return
    // early, and Run then destroys what was made so far. Plain Error lets the rest of the document
    // be built and checked.
    void Stop(const std::string& where, const std::string& what) {
        Error(where, what);
        stopped = true;
    }

    // Builds one node and what hangs below it. A node with "template" first builds that document
    // under the same parent and takes over its root, then applies its overrides, then its own
    // keys, so the outermost text has the last word: if an override at "." names the root X and
    // the node itself says Y, it ends up as Y.
    GameObject* BuildNode(const json& node, Transform* parent, Scope* scope, const std::string& where) {
        if (stopped) return nullptr;
        // Tested before the counter rises, so depths 0 to 255 are built. A nested template uses
        // two levels for one object: the node that names it and the root of its document.
        if (objectDepth >= kMaxObjectDepth) {
            Error(where, "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels; the deeper ones are left out");
            return nullptr;
        }
        // Takes the level back on every way out of the function, including the early returns.
        struct Level {
            int& d;
            explicit Level(int& d) : d(++d) {}
            ~Level() { --d; }
        } level(objectDepth);
        if (!node.is_object()) {
            Error(where, "an object node must be a JSON object");
            return nullptr;
        }
        static const std::set<std::string> kKeys = {"name",     "active",   "rect",      "components",
                                                    "children", "template", "overrides", "siblingIndex"};
        // An unknown key is reported but does not keep the rest of the node from being built.
        for (auto& [k, v] : node.items())
            if (!kKeys.count(k)) Error(where, "unknown key \"" + k + "\"");

        GameObject* go = nullptr;
        GameObject* instance = nullptr;
        if (node.contains("template")) {
            const json& tn = node["template"];
            // Null for a value that is not a string, for a context without a lookup, and for a
            // name the lookup does not find; all three are reported below as an unknown template.
            const json* doc = tn.is_string() && ctx.findTemplate ? ctx.findTemplate(tn.get<std::string>()) : nullptr;
            if (!doc) {
                Error(where, "unknown template " + tn.dump());
            } else {
                const std::string& name = tn.get<std::string>();
                if (!EnterNesting(name, doc, where)) return nullptr;
                // Held through unique_ptr so that the address stays the same when scopes grows:
                // pending entries keep it.
                scopes.push_back(std::make_unique<Scope>());
                Scope* inner = scopes.back().get();
                go = BuildNode(*doc, parent, inner, where + "<" + name + ">");
                nesting.pop_back();
                if (stopped) return nullptr;
                instance = go;
            }
        } else if (node.contains("overrides")) {
            Error(where, "\"overrides\" belongs to a node with a \"template\"");
        }
        // Also reached when a template was not found or gave no object. A plain object then stands
        // in for it, so the node's own components and children are still built and checked.
        if (!go) {
            // Only objects really created are counted; a node that took over a template's root
            // adds nothing.
            if (!CountObject(where)) return nullptr;
            std::string name = "GameObject";
            if (node.contains("name") && node["name"].is_string()) name = node["name"].get<std::string>();
            else if (!node.contains("template")) Error(where, "missing \"name\"");
            go = GameObject::Create(name, parent);
            // Parents are made before their children, so the first object created is the root of
            // the whole tree, even when it comes out of a nested template.
            if (!firstRoot) {
                firstRoot = go;
                go->SetActive(false);  // nothing wakes until every reference is in place
            }
        }
        // When a template's root is itself a nested template, one object becomes the root of both
        // scopes. It must be set before the overrides and the body, whose pending fields resolve
        // paths against this scope.
        if (!scope->root) scope->root = go;
        if (instance && node.contains("overrides")) ApplyOverrides(instance, node["overrides"], scope, where);
        ApplyBody(go, node, scope, where);
        return stopped ? nullptr : go;
    }

    // What a node or an override says about an existing object: name, active flag, rect, place
    // among its siblings, added components and children.
    void ApplyBody(GameObject* go, const json& node, Scope* scope, const std::string& where) {
        if (stopped) return;
        if (node.contains("name")) {
            if (node["name"].is_string()) go->SetName(node["name"].get<std::string>());
            else Error(where, "\"name\" must be a string");
        }
        if (node.contains("active")) {
            // The root has to stay inactive until its fields are set, so its flag is only
            // remembered and Instantiate applies it at the end. As the nested document is handled
            // first, the outermost "active" is the one that remains.
            if (!node["active"].is_boolean()) Error(where, "\"active\" must be true or false");
            else if (go == firstRoot) rootActive = node["active"].get<bool>();
            else go->SetActive(node["active"].get<bool>());
        }
        if (node.contains("rect")) ApplyRect(go->GetRectTransform(), node["rect"], where + ".rect");
        // Counted among the siblings built so far: later siblings still come after it.
        if (node.contains("siblingIndex")) {
            if (!node["siblingIndex"].is_number_integer() || node["siblingIndex"].get<int>() < 0)
                Error(where, "\"siblingIndex\" must be a whole number from 0");
            else
                go->GetTransform()->SetSiblingIndex(node["siblingIndex"].get<int>());
        }

        if (node.contains("components")) {
            const json& comps = node["components"];
            if (!comps.is_array()) Error(where, "\"components\" must be an array");
            else
                for (size_t i = 0; i < comps.size(); ++i) AddComponent(go, comps[i], scope, where);
        }
        if (node.contains("children")) {
            const json& kids = node["children"];
            if (!kids.is_array()) Error(where, "\"children\" must be an array");
            else
                for (size_t i = 0; i < kids.size() && !stopped; ++i) {
                    // Only for the messages: a child without a usable name appears as "#" and its
                    // position in the array, such as "root/#3".
                    std::string childName = kids[i].is_object() && kids[i].contains("name") && kids[i]["name"].is_string()
                                                ? kids[i]["name"].get<std::string>()
                                                : "#" + std::to_string(i);
                    BuildNode(kids[i], go->GetTransform(), scope, where + "/" + childName);
                }
        }
    }

    // "overrides": { "Door/DoorClose": { "rect": {...}, "fields": { "Image": {...} }, "children": [...] } }
    // Paths are inside the nested instance; values are written in the outer template, so the
    // references in them are paths of the outer template's scope.
    void ApplyOverrides(GameObject* instance, const json& overrides, Scope* scope, const std::string& where) {
        if (!overrides.is_object()) {
            Error(where, "\"overrides\" must map paths inside the nested template to changes");
            return;
        }
        static const std::set<std::string> kKeys = {"name", "active", "rect", "components", "children", "siblingIndex", "fields"};
        struct Change {
            GameObject* target;
            const json* change;
            std::string at;
        };
        // Every path is found before anything changes, so a renamed or moved object does not
        // hide the paths of the others.
        std::vector<Change> changes;
        // nlohmann::json keeps object keys sorted, so overrides apply in the order of their path
        // text, not in the order of the file.
        for (auto& [path, change] : overrides.items()) {
            std::string at = where + ".overrides[" + path + "]";
            // Searched from the nested instance, which may sit anywhere in the outer tree; a path
            // cannot lead out of it.
            GameObject* target = ResolvePath(instance, path);
            if (!target) {
                Error(at, "no object at this path in the nested template");
                continue;
            }
            if (!change.is_object()) {
                Error(at, "an override must be a JSON object");
                continue;
            }
            for (auto& [k, v] : change.items())
                if (!kKeys.count(k)) Error(at, "unknown key \"" + k + "\"");
            changes.push_back({target, &change, at});
        }
        for (auto& c : changes) {
            // Fields come before the body, so they find a component the object already had and not
            // one that this same override adds.
            if (c.change->contains("fields")) OverrideFields(c.target, c.change->at("fields"), scope, c.at);
            ApplyBody(c.target, *c.change, scope, c.at);
        }
    }

    // "fields": { "Image": { "m_Sprite": "x" } } changes the object's first component of that type.
    void OverrideFields(GameObject* go, const json& byType, Scope* scope, const std::string& where) {
        if (!byType.is_object()) {
            Error(where, "\"fields\" must map component types to field values");
            return;
        }
        for (auto& [typeName, values] : byType.items()) {
            std::string at = where + "[" + typeName + "]";
            const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
            Component* comp = nullptr;
            if (type)
                for (auto& c : go->Components())
                    if (ComponentRegistry::Instance().TypeOf(c.get()) == type) {
                        comp = c.get();
                        break;
                    }
            if (!comp) {
                Error(at, "\"" + go->GetName() + "\" has no " + typeName + " component");
                continue;
            }
            if (!values.is_object()) {
                Error(at, "\"fields\" must be an object");
                continue;
            }
            // After the nested template's own values: fields apply in the order they were met.
            pending.push_back({comp, &values, scope, at, type});
        }
    }

    // Creates the component at once but only queues its fields, so that a reference to a component
    // can already find it while other fields are being set.
    void AddComponent(GameObject* go, const json& c, Scope* scope, const std::string& where) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            Error(where, "a component needs a \"type\" string");
            return;
        }
        std::string typeName = c["type"].get<std::string>();
        std::string at = where + "[" + typeName + "]";
        for (auto& [k, v] : c.items())
            if (k != "type" && k != "enabled" && k != "fields") Error(at, "unknown key \"" + k + "\"");
        const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
        if (!type) {
            Error(at, "unknown component \"" + typeName + "\"");
            return;
        }
        // Types registered without a creator can still be named in call lists, but no component
        // can be made from them.
        if (!type->create) {
            Error(at, "component \"" + typeName + "\" cannot be created (abstract)");
            return;
        }
        Component* comp = go->AddComponentOwned(type->create());
        if (c.contains("enabled")) {
            // Only a Behaviour has the enabled flag, so the key is an error on other components
            // even when its value is a boolean.
            auto* b = dynamic_cast<Behaviour*>(comp);
            if (!c["enabled"].is_boolean() || !b) Error(at, "\"enabled\" must be a boolean on a behaviour");
            else b->SetEnabled(c["enabled"].get<bool>());
        }
        // Static because the pending entry keeps a pointer to it after this function returns.
        static const json kEmpty = json::object();
        const json* fields = c.contains("fields") ? &c["fields"] : &kEmpty;
        if (!fields->is_object()) {
            // The component stays and is still queued with no values of its own, so type defaults
            // and checks on its fields apply as if "fields" were absent.
            Error(at, "\"fields\" must be an object");
            fields = &kEmpty;
        }
        if (!type->templateDefaults.empty()) {
            json merged = type->templateDefaults;
            // The file's values win over the defaults, key by key at the top level only: defaults
            // {"a": 1, "b": [1, 2]} with {"b": [3]} give {"a": 1, "b": [3]}.
            merged.update(*fields);
            // Each merged object is allocated separately, because pending points to it and a
            // growing vector would move objects stored directly.
            ownedFields.push_back(std::make_unique<json>(std::move(merged)));
            fields = ownedFields.back().get();
        }
        pending.push_back({comp, fields, scope, at, type});
    }

    // Sets only the keys that are present. They come in sorted order whatever the file says, so
    // the anchors and the pivot are set before the position and the size comes last.
    void ApplyRect(RectTransform* rt, const json& r, const std::string& where) {
        if (!r.is_object()) {
            Error(where, "must be an object");
            return;
        }
        Vector2 v2;
        Vector3 v3;
        float f;
        for (auto& [k, v] : r.items()) {
            bool ok = true;
            // The comma expression turns the setter call into true, and && skips it when reading
            // failed, so a wrong value never reaches the transform.
            if (k == "anchorMin") ok = ReadVec2(v, v2) && (rt->SetAnchorMin(v2), true);
            else if (k == "anchorMax") ok = ReadVec2(v, v2) && (rt->SetAnchorMax(v2), true);
            else if (k == "pivot") ok = ReadVec2(v, v2) && (rt->SetPivot(v2), true);
            else if (k == "size") ok = ReadVec2(v, v2) && (rt->SetSizeDelta(v2), true);
            else if (k == "pos") ok = ReadVec3(v, v3) && (rt->SetAnchoredPosition3D(v3), true);
            else if (k == "rot") {
                // A single number turns around z: 90 gives (0, 0, 90).
                if (ReadFloat(v, f)) rt->SetLocalEulerAngles({0, 0, f});
                else ok = ReadVec3(v, v3) && (rt->SetLocalEulerAngles(v3), true);
            } else if (k == "scale") {
                // A single number scales all three axes. Two numbers must be tried before
                // ReadVec3, which would fill z with 0: [2, 3] has to give (2, 3, 1), not a
                // flattened object.
                if (ReadFloat(v, f)) rt->SetLocalScale({f, f, f});
                else if (ReadVec2(v, v2)) rt->SetLocalScale({v2.x, v2.y, 1});
                else ok = ReadVec3(v, v3) && (rt->SetLocalScale(v3), true);
            } else {
                Error(where, "unknown key \"" + k + "\"");
                continue;
            }
            if (!ok) Error(where + "." + k, "wrong value " + v.dump());
        }
    }

    // Must run after the whole tree is built, since paths may lead to any object in a scope.
    // Entries are applied in the order they were queued.
    void ApplyFields() {
        for (auto& p : pending) {
            FieldReader reader(*this, p);
            p.type->reflect(p.component, reader);
            // reflect only asks for fields it knows, so misspelled keys would pass unnoticed
            // without this second look from the JSON side.
            for (auto& [k, v] : p.fields->items())
                if (!p.type->FindField(k)) Error(p.where, "unknown field \"" + k + "\"");
        }
    }

    const TemplateContext& ctx;
    std::string source;
    bool validateOnly;
    // Instantiate logs these; Validate returns them to its caller.
    std::vector<std::string> errors;
    std::vector<std::unique_ptr<Scope>> scopes;
    // The order matters: a nested template's own values stand before the overrides that replace
    // them.
    std::vector<Pending> pending;
    std::vector<std::unique_ptr<json>> ownedFields;  // component fields merged with their type's template defaults
    GameObject* firstRoot = nullptr;
    bool rootActive = true;
    struct Nesting {
        std::string name;  // empty for the document being built
        const json* doc;
    };
    std::vector<Nesting> nesting;  // templates being expanded, outermost first
    int objects = 0;
    bool stopped = false;  // a cycle or the object budget: nothing more is built
    int objectDepth = 0;  // BuildNode calls under way
};

template <class F>
void FieldReader::Read(const char* n, F parse) {
    // fields is an object by now: AddComponent and OverrideFields check that before they queue an
    // entry.
    auto it = m_P.fields->find(n);
    if (it == m_P.fields->end()) return;
    if (!parse(*it)) m_B.Error(m_P.where + "." + n, "wrong value " + it->dump());
}

// Turns one JSON value into an object. An {"ext": i} object picks from the context's externals,
// the form WriteRef uses for objects it has no path for. A string is an asset name or a path in
// the scope, depending on the kind of the slot.
Object* FieldReader::ResolveRef(const RefSlot& s, const json& j, const std::string& where, bool& ok) {
    ok = true;
    if (j.is_null()) return nullptr;
    if (j.is_object() && j.contains("ext") && j["ext"].is_number_integer()) {
        int i = j["ext"].get<int>();
        // Indexes run from 0 to one less than the size; with two externals, 2 is already out of
        // range.
        if (i < 0 || i >= int(m_B.ctx.externals.size())) {
            m_B.Error(where, "external reference out of range");
            ok = false;
            return nullptr;
        }
        return m_B.ctx.externals[size_t(i)];
    }
    if (!j.is_string()) {
        m_B.Error(where, "a reference must be a path or name string, got " + j.dump());
        ok = false;
        return nullptr;
    }
    std::string name = j.get<std::string>();
    if (s.kind == RefSlot::Kind::AssetRef) {
        // assetExists is asked only when there is no resolveAsset, so a context can check asset
        // names without loading anything.
        if (m_B.ctx.resolveAsset) {
            if (Object* o = m_B.ctx.resolveAsset(s.type, name)) return o;
        } else if (m_B.ctx.assetExists && m_B.ctx.assetExists(s.type, name)) {
            return nullptr;  // validation: it exists, nothing to point at
        }
        m_B.Error(where, "unknown asset \"" + name + "\"");
        ok = false;
        return nullptr;
    }
    GameObject* go = ResolvePath(m_P.scope->root, name);
    if (!go) {
        m_B.Error(where, "no object at path \"" + name + "\"");
        ok = false;
        return nullptr;
    }
    // The path names an object, but the field may want one of its components; pick returns the
    // part that fits the slot, or null when there is none.
    Object* o = s.pick(go);
    if (!o) {
        m_B.Error(where, "object \"" + name + "\" has no component of the field's type");
        ok = false;
    }
    return o;
}

void FieldReader::RefField(const char* n, RefSlot& s) {
    auto it = m_P.fields->find(n);
    std::string where = m_P.where + "." + n;
    if (s.required && (it == m_P.fields->end() || it->is_null())) {
        m_B.Error(where, "required reference is not set");
        return;
    }
    if (it == m_P.fields->end()) return;
    bool ok;
    Object* o = ResolveRef(s, *it, where, ok);
    // set has the last word on the type. This matters for externals, which are taken by index
    // without any check of what they are.
    if (ok && o && !s.set(o)) m_B.Error(where, "object is not of the field's type");
}

void FieldReader::RefListField(const char* n, RefListSlot& s) {
    auto it = m_P.fields->find(n);
    std::string where = m_P.where + "." + n;
    if (s.element.required && (it == m_P.fields->end() || !it->is_array() || it->empty())) {
        m_B.Error(where, "required references are not set (an empty or missing list)");
        return;
    }
    if (it == m_P.fields->end()) return;
    if (!it->is_array()) {
        m_B.Error(where, "must be an array");
        return;
    }
    // Sized before the elements are resolved and filled by index, so a bad element does not shift
    // the ones after it: in [A, missing, C], C still lands at 2.
    s.resize(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
        bool ok;
        std::string at = where + "[" + std::to_string(i) + "]";
        if (s.element.required && (*it)[i].is_null()) {
            m_B.Error(at, "required reference is not set");
            continue;
        }
        Object* o = ResolveRef(s.element, (*it)[i], at, ok);
        if (ok && o && !s.set(i, o)) m_B.Error(at, "object is not of the field's type");
    }
}

// Reads a list of stored calls. Each one is checked in full, from target and component to method
// and argument, before it is added, so a bad call is reported and left out while the others stay.
void FieldReader::Field(const char* n, CallList& list) {
    auto it = m_P.fields->find(n);
    if (it == m_P.fields->end()) return;
    std::string where = m_P.where + "." + n;
    if (!it->is_array()) {
        m_B.Error(where, "must be an array of calls");
        return;
    }
    // The list in the JSON replaces the calls that were there; it does not add to them.
    list.Persistent().clear();
    for (size_t i = 0; i < it->size(); ++i) {
        const json& c = (*it)[i];
        // Counts positions in the JSON array, which can differ from those in the finished list
        // once a call has been left out.
        std::string at = where + "[" + std::to_string(i) + "]";
        if (!c.is_object() || !c.contains("method") || !c["method"].is_string() || !c.contains("component") ||
            !c["component"].is_string()) {
            m_B.Error(at, "a call needs \"component\" and \"method\" strings");
            continue;
        }
        PersistentCall call;
        call.component = c["component"].get<std::string>();
        call.method = c["method"].get<std::string>();
        GameObject* target = nullptr;
        // Without a "target" the call goes to the root of the scope, which is what the empty path
        // resolves to.
        const json tj = c.contains("target") ? c["target"] : json("");
        if (tj.is_object() && tj.contains("ext") && tj["ext"].is_number_integer()) {
            int e = tj["ext"].get<int>();
            if (e >= 0 && e < int(m_B.ctx.externals.size())) target = dynamic_cast<GameObject*>(m_B.ctx.externals[size_t(e)]);
        } else if (tj.is_string()) {
            target = ResolvePath(m_P.scope->root, tj.get<std::string>());
        }
        if (!target) {
            m_B.Error(at, "no call target at " + tj.dump());
            continue;
        }
        // Names are checked here against the registry, so a misspelled component or method shows
        // up when the template is read, not when the call is made.
        const ComponentType* type = ComponentRegistry::Instance().Find(call.component);
        if (!type) {
            m_B.Error(at, "unknown component \"" + call.component + "\"");
            continue;
        }
        auto m = type->methods.find(call.method);
        if (m == type->methods.end()) {
            m_B.Error(at, "unknown method \"" + call.component + "." + call.method + "\"");
            continue;
        }
        if (m->second.TakesEvent() && !list.PassesPointerEvent()) {
            m_B.Error(at, call.component + "." + call.method + " takes a pointer event: only an event trigger's calls pass one");
            continue;
        }
        bool has = false;
        // The target needs a component of exactly the named type. A type that cannot be created
        // has no instances of its own, so for it any component whose registered type lists the
        // method will do.
        for (auto& comp : target->Components())
            if (std::type_index(typeid(*comp)) == type->type || (type->create == nullptr && ComponentRegistry::Instance().TypeOf(comp.get()) &&
                                                                   ComponentRegistry::Instance().TypeOf(comp.get())->methods.count(call.method)))
                has = true;
        if (!has) {
            m_B.Error(at, "\"" + target->GetName() + "\" has no " + call.component + " component");
            continue;
        }
        // A missing "arg" becomes null, which fits only a method without an argument.
        const json a = c.contains("arg") ? c["arg"] : json();
        CallArg& arg = call.arg;
        bool ok = true;
        // The method's declared kind decides, not the look of the value: 2 fits both Int and
        // Float, 2.5 only Float.
        switch (m->second.arg) {
            case CallArg::Kind::None: ok = a.is_null(); break;
            case CallArg::Kind::Int: ok = a.is_number_integer() && (arg.i = a.get<int>(), true); break;
            case CallArg::Kind::Float: ok = a.is_number() && (arg.f = a.get<float>(), true); break;
            case CallArg::Kind::String: ok = a.is_string() && (arg.s = a.get<std::string>(), true); break;
            case CallArg::Kind::Bool: ok = a.is_boolean() && (arg.b = a.get<bool>(), true); break;
        }
        arg.kind = m->second.arg;
        if (!ok) {
            m_B.Error(at, "argument " + a.dump() + " does not fit " + call.component + "." + call.method);
            continue;
        }
        // Set last, after all checks, so every call that reaches the list has a target.
        call.target = target;
        list.Persistent().push_back(std::move(call));
    }
}

// ---- writing

class FieldWriter final : public Reflector {
public:
    // ext decides how objects without a path are written: with a list they become indexes into it,
    // without one assets go by name and other outside objects become null. The fields land
    // directly in out.
    FieldWriter(GameObject* root, std::vector<Object*>* ext, json& out) : m_Root(root), m_Ext(ext), m_Out(out) {}
    void Field(const char* n, bool& v) override { m_Out[n] = v; }
    void Field(const char* n, int& v) override { m_Out[n] = v; }
    void Field(const char* n, float& v) override { m_Out[n] = v; }
    void Field(const char* n, std::string& v) override { m_Out[n] = v; }
    void Field(const char* n, Vector2& v) override { m_Out[n] = WriteVec2(v); }
    void Field(const char* n, Vector3& v) override { m_Out[n] = WriteVec3(v); }
    void Field(const char* n, Color& v) override { m_Out[n] = WriteColor(v); }
    // x, y, width, height: the order FieldReader takes them back in.
    void Field(const char* n, Rect& v) override { m_Out[n] = json::array({v.x, v.y, v.width, v.height}); }
    void Field(const char* n, std::vector<int>& v) override { m_Out[n] = v; }
    void Field(const char* n, json& v) override { m_Out[n] = v; }
    void Field(const char* n, std::vector<float>& v) override { m_Out[n] = v; }
    void Field(const char* n, std::vector<std::string>& v) override { m_Out[n] = v; }
    void Field(const char* n, std::vector<Vector2>& v) override {
        json a = json::array();
        for (auto& e : v) a.push_back(WriteVec2(e));
        m_Out[n] = a;
    }
    void Field(const char* n, std::vector<Vector3>& v) override {
        json a = json::array();
        for (auto& e : v) a.push_back(WriteVec3(e));
        m_Out[n] = a;
    }
    void Field(const char* n, std::vector<Color>& v) override {
        json a = json::array();
        for (auto& e : v) a.push_back(WriteColor(e));
        m_Out[n] = a;
    }
    void EnumField(const char* n, int& v, const std::vector<std::string>& names) override {
        // Written by name, which EnumField of the reader turns back into the index. A value
        // outside the names has none, so the number itself is written.
        if (v >= 0 && v < int(names.size())) m_Out[n] = names[size_t(v)];
        else m_Out[n] = v;
    }
    void RefField(const char* n, RefSlot& s) override { m_Out[n] = WriteRef(s.kind, s.get()); }
    void RefListField(const char* n, RefListSlot& s) override {
        json a = json::array();
        // Empty slots are written as null, so the others keep their positions when the list is
        // read again.
        for (size_t i = 0; i < s.size(); ++i) a.push_back(WriteRef(s.element.kind, s.get(i)));
        m_Out[n] = a;
    }
    void Field(const char* n, CallList& v) override {
        json a = json::array();
        for (auto& c : v.Persistent()) {
            json j;
            j["target"] = WriteRef(RefSlot::Kind::GameObjectRef, c.target.Get());
            j["component"] = c.component;
            j["method"] = c.method;
            switch (c.arg.kind) {
                // No "arg" key at all, which the reader takes as null and so as no argument.
                case CallArg::Kind::None: break;
                case CallArg::Kind::Int: j["arg"] = c.arg.i; break;
                case CallArg::Kind::Float: j["arg"] = c.arg.f; break;
                case CallArg::Kind::String: j["arg"] = c.arg.s; break;
                case CallArg::Kind::Bool: j["arg"] = c.arg.b; break;
            }
            a.push_back(j);
        }
        m_Out[n] = a;
    }

private:
    // Chooses the form of a reference. Objects and components inside the tree become paths, so a
    // copy points at its own parts; what lies outside goes to the externals, so a copy shares it
    // with the original.
    json WriteRef(RefSlot::Kind kind, Object* o) {
        if (!o) return nullptr;
        if (kind != RefSlot::Kind::AssetRef) {
            GameObject* go = dynamic_cast<GameObject*>(o);
            // A component is written as the path of its object; on reading, the slot's pick finds
            // the component there again.
            if (!go)
                if (auto* c = dynamic_cast<Component*>(o)) go = c->GetGameObject();
            if (go)
                if (auto p = PathFrom(m_Root, go)) return *p;
        } else if (!m_Ext) {
            return o->GetName();
        }
        if (!m_Ext) return nullptr;
        // An object that is already listed keeps its index, so several references to one sprite
        // share a single entry.
        for (size_t i = 0; i < m_Ext->size(); ++i)
            if ((*m_Ext)[i] == o) return json{{"ext", i}};
        m_Ext->push_back(o);
        return json{{"ext", m_Ext->size() - 1}};
    }
    GameObject* m_Root;
    std::vector<Object*>* m_Ext;
    json& m_Out;
};

// Writes go and, by recursion, its children. root stays the same all the way down because paths
// are measured from it. Objects that came from nested templates are written out in full, with no
// "template" key.
json SerializeNode(GameObject* root, GameObject* go, std::vector<Object*>* ext) {
    json node;
    node["name"] = go->GetName();
    // The object's own flag, not whether it is active through its parents.
    node["active"] = go->ActiveSelf();
    RectTransform* rt = go->GetRectTransform();
    node["rect"] = {{"anchorMin", WriteVec2(rt->GetAnchorMin())}, {"anchorMax", WriteVec2(rt->GetAnchorMax())},
                    {"pivot", WriteVec2(rt->GetPivot())},         {"size", WriteVec2(rt->GetSizeDelta())},
                    {"pos", WriteVec3(rt->GetAnchoredPosition3D())}, {"rot", WriteVec3(rt->GetLocalEulerAngles())},
                    {"scale", WriteVec3(rt->GetLocalScale())}};
    json comps = json::array();
    for (auto& c : go->Components()) {
        // The transform is created with the object and its values are in "rect", so as a component
        // it would be stored twice.
        if (dynamic_cast<Transform*>(c.get())) continue;
        const ComponentType* type = ComponentRegistry::Instance().TypeOf(c.get());
        if (!type) {
            Log::Warning(Str("serialize: \"", go->GetName(), "\" has a component of an unregistered type; it is left out"));
            continue;
        }
        json cj;
        cj["type"] = type->name;
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) cj["enabled"] = b->IsEnabled();
        json fields = json::object();
        FieldWriter w(root, ext, fields);
        type->reflect(c.get(), w);
        cj["fields"] = fields;
        comps.push_back(cj);
    }
    node["components"] = comps;
    json kids = json::array();
    // Sibling order becomes array order. BuildNode creates children in that order, which keeps
    // "#index" segments valid after reading.
    for (Transform* child : go->GetTransform()->Children()) kids.push_back(SerializeNode(root, child->GetGameObject(), ext));
    node["children"] = kids;
    return node;
}

// Null when the root is unusable or building stopped; a stopped build leaves nothing behind.
GameObject* Run(Builder& b, const json& doc, Transform* parent) {
    auto scope = std::make_unique<Scope>();
    Scope* s = scope.get();
    b.scopes.push_back(std::move(scope));
    // The document itself goes in first, without a name, so that a template nesting it again is
    // recognised by address.
    b.nesting.push_back({"", &doc});
    GameObject* root = b.BuildNode(doc, parent, s, "root");
    if (b.stopped) {
        // Destroying the first root takes the whole tree with it; clearing the pointer keeps
        // callers from destroying it a second time.
        if (b.firstRoot) Object::DestroyImmediate(b.firstRoot);
        b.firstRoot = nullptr;
        return nullptr;
    }
    if (!root) return nullptr;
    b.ApplyFields();
    return root;
}

}  // namespace

// Problems in the document are logged but do not withhold the result: the caller gets null only
// when there is no usable root or the build was stopped, otherwise a tree in which faulty values
// are left out.
GameObject* Templates::Instantiate(const json& doc, Transform* parent, const TemplateContext& ctx,
                                   const std::string& sourceName) {
    Builder b(ctx, sourceName, false);
    GameObject* root = Run(b, doc, parent);
    for (auto& e : b.errors) Log::Error(e);
    if (!root) return nullptr;
    // The last step on purpose: an active root lets its components wake, and by now their fields
    // and references are set.
    if (b.firstRoot) b.firstRoot->SetActive(b.rootActive);
    return root;
}

// Copies by writing the original to JSON and building from that. The context needs no template or
// asset lookup, because the document has no "template" nodes and assets are stored as externals.
GameObject* Templates::Clone(GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original) return nullptr;
    TemplateContext ctx;
    // Fills the externals that Instantiate reads through the same ctx; the indexes in doc mean
    // nothing without this list.
    json doc = Serialize(original, &ctx.externals);
    GameObject* copy = Instantiate(doc, parent, ctx, "clone of " + original->GetName());
    if (copy && worldPositionStays) {
        // The document holds values relative to the parent, which put the copy elsewhere under a
        // different parent. Position and rotation are therefore taken over again in world space;
        // the scale stays the local one.
        copy->GetTransform()->SetPosition(original->GetTransform()->GetPosition());
        copy->GetTransform()->SetRotation(original->GetTransform()->GetRotation());
    }
    return copy;
}

// A null root gives JSON null. Pass externals when the JSON will be read back with the same list,
// as Clone does; pass null for text that stands alone, with assets by name.
json Templates::Serialize(GameObject* root, std::vector<Object*>* externals) {
    if (!root) return nullptr;
    return SerializeNode(root, root, externals);
}

std::vector<std::string> Templates::Validate(const json& doc, const TemplateContext& ctx, const std::string& sourceName) {
    // Checking builds real objects, which need an engine. A temporary one on a manual clock is
    // made only when none is current, and it is declared first so that it outlives the builder and
    // the tree.
    std::optional<Engine> scratch;
    if (!Engine::TryCurrent()) scratch.emplace(std::make_unique<ManualClock>());
    Builder b(ctx, sourceName, true);
    // Builds the tree without a parent and never applies rootActive, so it stays inactive until it
    // is destroyed. After a stopped build firstRoot is already null and there is nothing left to
    // destroy.
    GameObject* root = Run(b, doc, nullptr);
    // Never woken: nothing of it ran.
    if (b.firstRoot) Object::DestroyImmediate(b.firstRoot);
    (void)root;
    return b.errors;
}

}  // namespace engine
