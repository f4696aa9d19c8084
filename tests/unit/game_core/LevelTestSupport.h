#pragma once
// What every level test needs beside a running game: the level templates as written in
// content/templates, and the picture names the art under content/art gives (a template naming a
// picture that does not exist must fail).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/templates/Template.h"

namespace quelt::testing {

// Every sprite stem under content/art.
inline std::set<std::string> ArtStems() {
    std::set<std::string> names;
    for (auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(QUELT_SOURCE_DIR) / "content" / "art"))
        if (e.path().extension() == ".svg") names.insert(e.path().stem().string());
    return names;
}

inline nlohmann::json ReadLevelTemplate(const std::string& name) {
    std::ifstream in(std::filesystem::path(QUELT_SOURCE_DIR) / "content" / "templates" / (name + ".json"));
    EXPECT_TRUE(in.good()) << name;
    if (!in.good()) return nlohmann::json::object();
    return nlohmann::json::parse(in);
}

// Sprites named like the art, drawn as small blank pictures, for templates built in tests.
class BlankSprites {
public:
    BlankSprites() : m_Art(ArtStems()), m_Blank(std::make_unique<engine::Texture2D>(4, 4)) {}
    const std::set<std::string>& Art() const { return m_Art; }
    void InstallInto(engine::TemplateContext& ctx) {
        ctx.resolveAsset = [this](std::type_index type, const std::string& name) -> engine::Object* {
            if (type != std::type_index(typeid(engine::Sprite)) || !m_Art.count(name)) return nullptr;
            m_Sprites.push_back(std::make_unique<engine::Sprite>(name, m_Blank.get(), engine::Rect{0, 0, 4, 4}));
            return m_Sprites.back().get();
        };
        ctx.assetExists = [this](std::type_index type, const std::string& name) {
            return type == std::type_index(typeid(engine::Sprite)) && m_Art.count(name) > 0;
        };
    }
    void Clear() { m_Sprites.clear(); }

private:
    std::set<std::string> m_Art;
    std::unique_ptr<engine::Texture2D> m_Blank;
    std::vector<std::unique_ptr<engine::Sprite>> m_Sprites;
};

}  // namespace quelt::testing
