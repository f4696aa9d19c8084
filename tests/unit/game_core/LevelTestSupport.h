#pragma once
// What every level test needs beside a running game: the level templates as written in
// content/templates, and the picture names the art under content/art gives (a template naming a
// picture that does not exist must fail).
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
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

// A template of content/templates by name, for the nested ones ("template": "Room"); null when
// there is no such file.
inline const nlohmann::json* FindContentTemplate(const std::string& name) {
    static std::map<std::string, nlohmann::json> read;
    auto it = read.find(name);
    if (it == read.end()) {
        std::ifstream in(std::filesystem::path(QUELT_SOURCE_DIR) / "content" / "templates" / (name + ".json"));
        if (!in.good()) return nullptr;
        it = read.emplace(name, nlohmann::json::parse(in)).first;
    }
    return &it->second;
}

// The rows of one file of content/language, by id; an id given twice is a failure.
inline std::map<std::string, std::vector<std::string>> ReadLanguageRows(const std::string& file) {
    std::map<std::string, std::vector<std::string>> rows;
    std::ifstream in(std::filesystem::path(QUELT_SOURCE_DIR) / "content" / "language" / file);
    EXPECT_TRUE(in.good()) << file;
    if (!in.good()) return rows;
    nlohmann::json doc = nlohmann::json::parse(in);
    for (auto& row : doc.at("Datas")) {
        auto data = row.at("Data").get<std::vector<std::string>>();
        EXPECT_FALSE(data.empty()) << file;
        if (!data.empty()) {
            EXPECT_TRUE(rows.emplace(data[0], data).second) << "twice: " << data[0];
        }
    }
    return rows;
}

// Each level has its achievement icon ("LevelNA0" under content/art) and, in all seven languages,
// its achievement, hint and answer texts.
inline void ExpectIconsAndTexts(const std::map<std::string, std::vector<std::string>>& rows,
                                std::initializer_list<int> levels) {
    std::set<std::string> art = ArtStems();
    for (int level : levels) {
        std::string name = "Level" + std::to_string(level);
        EXPECT_TRUE(art.count(name + "A0")) << "icon " << name << "A0";
        for (const char* suffix : {"A0", "H", "D"}) {
            std::string id = name + suffix;
            SCOPED_TRACE(id);
            auto it = rows.find(id);
            ASSERT_NE(it, rows.end());
            ASSERT_EQ(it->second.size(), 8u) << "an id and seven languages";
            for (size_t i = 1; i < 8; ++i) EXPECT_FALSE(it->second[i].empty()) << "language " << i;
        }
    }
}

// Sprites named like the art, drawn as small blank pictures, and the nested templates of
// content/templates, for templates built in tests.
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
        ctx.findTemplate = FindContentTemplate;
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
