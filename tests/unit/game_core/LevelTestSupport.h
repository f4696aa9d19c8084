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
#include "engine/core/Engine.h"
#include "engine/templates/Template.h"
#include "engine/ui/EventSystem.h"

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

// One frame of one finger (touch 0) through the event system, at a point in world units of a
// 1080 x 1920 screen at scale 1 (origin at the screen centre).
inline engine::Vector2 ReferenceScreen(engine::Vector2 world) { return world + engine::Vector2{540, 960}; }
inline void SendFinger(engine::EventSystem& events, engine::Engine& engine, engine::Vector2 world, bool down, bool held,
                       bool up) {
    engine::PointerSample s;
    s.id = 0;
    s.isTouch = true;
    s.position = ReferenceScreen(world);
    s.down = down;
    s.held = held;
    s.up = up;
    events.ProcessPointers({s});
    engine.StepFrame(1.0f / 60);
}

}  // namespace quelt::testing
