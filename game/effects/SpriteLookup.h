#pragma once
// Where sprite names written in templates turn into pictures. Until sprite assets can be named in
// templates directly, the components that take lists of pictures read names and ask here; the
// content loader installs the resolver.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace quelt {

class SpriteLookup {
public:
    using Resolver = std::function<engine::UISprite(const std::string& name)>;

    // Null removes the resolver.
    static void SetResolver(Resolver resolver);
    static bool HasResolver();
    // An invalid sprite, with a warning, when there is no resolver or it does not know the name.
    static engine::UISprite Resolve(const std::string& name);
    static std::vector<engine::UISprite> ResolveAll(const std::vector<std::string>& names);
};

}  // namespace quelt
