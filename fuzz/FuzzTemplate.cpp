// Template validation and instantiation on arbitrary JSON, with the engine's and the game's
// components registered, as the content builder and the game have them.
//
// The input is one template, or several: {"main": "Name", "templates": {"Name": template, ...}}
// instantiates the main one (else the first) and lets it name the others as nested templates
// (a level on the shared room).
// A picture, texture or sound reference resolves to a small stand-in of that type whatever its
// name, unless the name starts with "missing" (then it resolves to nothing, as with a bundle that
// lacks it). Every template is validated and instantiated whatever the validator says: both must
// log and carry on, never crash.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/templates/EngineComponents.h"
#include "engine/templates/Template.h"
#include "game/GameComponents.h"

using nlohmann::json;

namespace {

struct StandIns {
    engine::Texture2D texture{4, 4};
    std::unique_ptr<engine::Sprite> sprite;
    engine::AudioClip clip{"clip", 1, 22050, std::vector<int16_t>(64)};

    StandIns() {
        std::string error;
        sprite = engine::Sprite::FromDescription({.texture = "texture"}, &texture, "sprite", error);
        if (!sprite) std::abort();
    }
    engine::Object* Find(std::type_index type, const std::string& name) {
        if (name.rfind("missing", 0) == 0) return nullptr;
        if (type == typeid(engine::Sprite)) return sprite.get();
        if (type == typeid(engine::Texture2D)) return &texture;
        if (type == typeid(engine::AudioClip)) return &clip;
        return nullptr;
    }
};

StandIns* g_Assets = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    engine::RegisterEngineComponents();
    quelt::RegisterGameComponents();
    g_Assets = new StandIns;  // for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    json doc = json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;
    const json* main = &doc;
    const json* set = nullptr;
    if (doc.is_object() && doc.contains("templates") && doc["templates"].is_object()) {
        set = &doc["templates"];
        if (set->empty()) return 0;
        main = &set->begin().value();
        if (auto m = doc.find("main"); m != doc.end() && m->is_string())
            if (auto it = set->find(m->get<std::string>()); it != set->end()) main = &it.value();
    }

    engine::TemplateContext ctx;
    ctx.resolveAsset = [](std::type_index type, const std::string& name) { return g_Assets->Find(type, name); };
    ctx.assetExists = [](std::type_index type, const std::string& name) { return g_Assets->Find(type, name) != nullptr; };
    ctx.findTemplate = [set](const std::string& name) -> const json* {
        if (!set) return nullptr;
        auto it = set->find(name);
        return it == set->end() ? nullptr : &it.value();
    };

    (void)engine::Templates::Validate(*main, ctx, "fuzz");
    engine::Engine engine(std::make_unique<engine::ManualClock>());
    if (engine::GameObject* root = engine::Templates::Instantiate(*main, nullptr, ctx, "fuzz"))
        engine::Object::DestroyImmediate(root);
    return 0;
}
