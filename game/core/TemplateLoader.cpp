/*
 * Builds scene objects from templates in the prefabs bundle. Instantiate loads the named template
 * and passes its document to the engine together with a Context, whose two callbacks let the
 * engine look up referenced assets and nested templates by name. Every lookup goes through
 * AssetBundleManager.
 */
#include "game/core/TemplateLoader.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Sprite.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "game/core/AssetBundleManager.h"

namespace quelt {

engine::TemplateContext TemplateLoader::Context() {
    engine::TemplateContext ctx;
    // The callbacks capture nothing and ask for the manager on each call, so a context holds no
    // pointer to a manager that may since have gone.
    ctx.resolveAsset = [](std::type_index type, const std::string& name) -> engine::Object* {
        AssetBundleManager* abm = AssetBundleManager::Instance();
        if (!abm) return nullptr;
        if (type == std::type_index(typeid(engine::Sprite))) return abm->LoadAsset<engine::Sprite>(AssetBundleNames::textures, name);
        if (type == std::type_index(typeid(engine::Texture2D))) return abm->LoadAsset<engine::Texture2D>(AssetBundleNames::textures, name);
        if (type == std::type_index(typeid(engine::AudioClip))) return abm->LoadAsset<engine::AudioClip>(AssetBundleNames::sounds, name);
        // Any other asset type resolves to null, so a new kind of reference needs its own branch
        // and bundle above.
        return nullptr;
    };
    ctx.findTemplate = [](const std::string& name) -> const nlohmann::json* {
        AssetBundleManager* abm = AssetBundleManager::Instance();
        auto* t = abm ? abm->LoadAsset<engine::TemplateAsset>(AssetBundleNames::prefabs, name) : nullptr;
        // Points to the document the asset hands out, not to a copy, so it must not be used after
        // that document is gone.
        return t ? &t->Document() : nullptr;
    };
    return ctx;
}

engine::GameObject* TemplateLoader::Instantiate(const std::string& templateName, engine::Transform* parent) {
    AssetBundleManager* abm = AssetBundleManager::Instance();
    auto* t = abm ? abm->LoadAsset<engine::TemplateAsset>(AssetBundleNames::prefabs, templateName) : nullptr;
    // A missing manager and a missing template both end here with the same message.
    if (!t) {
        engine::Log::Error(engine::Str("no object template \"", templateName, "\" in prefabs"));
        return nullptr;
    }
    return engine::Templates::Instantiate(t->Document(), parent, Context(), templateName);
}

}  // namespace quelt
