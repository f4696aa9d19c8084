/*
 * Passes sprite names to one replaceable function shared by the whole program. A failed lookup
 * logs a warning and still returns a sprite, an invalid one, so callers need no error path.
 */
#include "game/effects/SpriteLookup.h"

#include "engine/core/Log.h"

using namespace engine;

namespace quelt {

namespace {
SpriteLookup::Resolver& TheResolver() {
    static SpriteLookup::Resolver resolver;
    return resolver;
}
}  // namespace

void SpriteLookup::SetResolver(Resolver resolver) { TheResolver() = std::move(resolver); }

bool SpriteLookup::HasResolver() { return bool(TheResolver()); }

UISprite SpriteLookup::Resolve(const std::string& name) {
    if (!TheResolver()) {
        Log::Warning(Str("SpriteLookup: no resolver installed for sprite \"", name, "\""));
        return {};
    }
    UISprite s = TheResolver()(name);
    if (!s.IsValid()) Log::Warning(Str("SpriteLookup: unknown sprite \"", name, "\""));
    return s;
}

std::vector<UISprite> SpriteLookup::ResolveAll(const std::vector<std::string>& names) {
    std::vector<UISprite> out;
    out.reserve(names.size());
    // A name that fails keeps its place as an invalid sprite, so indices match those in names.
    for (const std::string& n : names) out.push_back(Resolve(n));
    return out;
}

}  // namespace quelt
