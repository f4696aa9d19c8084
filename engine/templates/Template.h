#pragma once
// Object templates: a JSON tree of objects, each with a name, an active flag, a rect transform and
// components with field values.
//
//   { "name": "Door", "active": true,
//     "rect": { "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
//               "size": [400, 600], "pos": [0, 300], "rot": 0, "scale": [1, 1] },
//     "components": [ { "type": "Image", "enabled": true,
//                       "fields": { "m_Color": "#ffffffff", "m_Sprite": "door_closed",
//                                   "m_Target": "Frame/Leaf",
//                                   "m_OnClick": [ { "target": "", "component": "Level0",
//                                                    "method": "Btn_Open", "arg": 2 } ] } } ],
//     "children": [ ... ],
//     "siblingIndex": 2,             // optional: its place among the siblings built before it
//     "template": "Other",           // optional: this node is an instance of another template
//     "overrides": { "Door/DoorClose": { "rect": { "pos": [0, 70] },
//                                        "fields": { "Image": { "m_Sprite": "door_red" } },
//                                        "children": [ ... ] } } }
//
// Object references are paths from the template's root ("" is the root, "A/B" a grandchild);
// a component reference names the object, the field's type picks the component. Asset references
// are names, resolved by the caller (sprites from the textures bundle and so on). A nested
// template keeps its own path scope; the outer node may override its name, active flag and rect,
// add components and add children. "overrides" does the same to objects inside the instance
// (paths from the instance's root; "fields" changes values of the object's first component of
// each named type). Paths of the outer template may go through the instance ("Room/Door"), and
// so may references written in the overrides, which are paths of the outer template.
//
// A template may not nest itself, directly or through others (an override's children included):
// the cycle is refused with its chain of names ("template cycle: A -> B -> A") and nothing of it
// is built. One instantiation builds at most Templates::kMaxObjects objects; past that it stops
// and builds nothing.
//
// A component built from a template starts from its type's template defaults (an Image takes no
// touches unless the template says "m_RaycastTarget": true); see ComponentType::templateDefaults.
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"

namespace engine {

struct TemplateContext {
    // Asset lookup by field type and name; null result = missing asset.
    std::function<Object*(std::type_index type, const std::string& name)> resolveAsset;
    // For validation without real assets: answers whether the asset exists.
    std::function<bool(std::type_index type, const std::string& name)> assetExists;
    // Nested templates by name.
    std::function<const nlohmann::json*(const std::string& name)> findTemplate;
    // Objects outside the tree that a cloned tree still points at ({"ext": index}).
    std::vector<Object*> externals;
};

class Templates {
public:
    // Objects one instantiation may build, nested templates included; the real templates are a
    // few dozen objects each.
    static constexpr int kMaxObjects = 20000;

    // Builds the tree under `parent`; awakes it last, so every reference is in place first.
    // Problems are logged (with the path of the field) and skipped; null only when the root is
    // unusable, the template nests itself or it expands past kMaxObjects (then nothing is left built).
    static GameObject* Instantiate(const nlohmann::json& doc, Transform* parent, const TemplateContext& ctx,
                                   const std::string& sourceName = "template");

    // Copies a live object and its children; references inside the copy point into the copy,
    // references outside keep pointing where they did.
    static GameObject* Clone(GameObject* original, Transform* parent, bool worldPositionStays = false);

    // Writes a live tree in the template format. External references go to `externals`
    // (null: they are written as null).
    static nlohmann::json Serialize(GameObject* root, std::vector<Object*>* externals = nullptr);

    // Every problem of a template, each naming the file and the path: unknown component, field,
    // method, object path or asset, wrong value types. Empty when the template is sound.
    static std::vector<std::string> Validate(const nlohmann::json& doc, const TemplateContext& ctx,
                                             const std::string& sourceName);
};

}  // namespace engine
