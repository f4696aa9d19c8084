#pragma once
// Object templates from the prefabs bundle, with their asset references resolved from the
// bundles: sprites and textures from textures, clips from sounds, nested templates from prefabs.
#include <string>

#include "engine/templates/Template.h"

namespace quelt {

class TemplateLoader {
public:
    static engine::TemplateContext Context();
    // Null (with an error logged) when the bundle has no such template.
    static engine::GameObject* Instantiate(const std::string& templateName, engine::Transform* parent);
};

}  // namespace quelt
