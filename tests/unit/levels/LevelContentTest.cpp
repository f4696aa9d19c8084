#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/audio/AudioClip.h"
#include "engine/templates/EngineComponents.h"
#include "engine/templates/Template.h"
#include "game/GameComponents.h"
#include "game/data/SaveCodec.h"

namespace quelt::testing {
namespace {

namespace fs = std::filesystem;

// The bundles as the content build wrote them.
struct BuiltBundles {
    std::map<std::string, std::unique_ptr<engine::AssetBundle>> bundles;
    BuiltBundles() {
        fs::path dir = fs::path(QUELT_BUILD_DIR) / "StreamingAssets" / "AssetBundles" / "Linux";
        for (const char* n : {"gamedatas", "textures", "prefabs", "sounds"})
            bundles[n] = engine::AssetBundle::LoadFromFile(dir / (std::string(n) + ".quelt3d"));
    }
    engine::AssetBundle* operator[](const std::string& n) const {
        auto it = bundles.find(n);
        return it == bundles.end() || !it->second || !it->second->IsValid() ? nullptr : it->second.get();
    }
    bool Has(const char* bundle, const std::string& name, engine::AssetType type) const {
        engine::AssetBundle* b = (*this)[bundle];
        return b && b->TypeOf(name) == type;
    }
    // The rows of table `name` ("GameData_<name>"), by id; an id given twice is a failure.
    std::map<std::string, std::vector<std::string>> Table(const std::string& name) const {
        std::map<std::string, std::vector<std::string>> rows;
        engine::AssetBundle* b = (*this)["gamedatas"];
        auto* text = b ? b->LoadAsset<engine::TextAsset>("GameData_" + name) : nullptr;
        auto parsed = text ? ParseDataTable(text->GetText()) : std::nullopt;
        EXPECT_TRUE(parsed) << "table " << name;
        if (!parsed) return rows;
        for (auto& row : *parsed) {
            EXPECT_FALSE(row.Data.empty()) << name;
            if (!row.Data.empty()) {
                EXPECT_TRUE(rows.emplace(row.Data[0], row.Data).second) << name << ": twice: " << row.Data[0];
            }
        }
        return rows;
    }
};

// The ids of a language rows file of content/language.
std::set<std::string> LanguageIdsIn(const fs::path& file) {
    std::set<std::string> ids;
    std::ifstream in(file);
    if (!in) return ids;
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("Datas") || !doc["Datas"].is_array()) return ids;
    for (auto& row : doc["Datas"])
        if (row.contains("Data") && row["Data"].is_array() && !row["Data"].empty() && row["Data"][0].is_string())
            ids.insert(row["Data"][0].get<std::string>());
    return ids;
}

// Every level of the LevelInfo table that has a template in the built prefabs bundle: the template
// is sound against what the bundles hold (components, fields, methods, object paths, pictures,
// clips, nested templates), the level's achievement icon exists, and its achievement, hint and
// answer texts exist in all seven languages, each language id given once.
TEST(LevelContent, EveryBuiltLevelHasASoundTemplateItsIconAndItsTextsInSevenLanguages) {
    BuiltBundles built;
    for (const char* n : {"gamedatas", "textures", "prefabs", "sounds"}) ASSERT_NE(built[n], nullptr) << n;
    engine::RegisterEngineComponents();
    RegisterGameComponents();
    engine::TemplateContext ctx;
    ctx.assetExists = [&built](std::type_index type, const std::string& name) {
        if (type == typeid(engine::Sprite)) return built.Has("textures", name, engine::AssetType::Sprite);
        if (type == typeid(engine::Texture2D)) return built.Has("textures", name, engine::AssetType::Texture);
        if (type == typeid(engine::AudioClip)) return built.Has("sounds", name, engine::AssetType::AudioClip);
        if (type == typeid(engine::TemplateAsset)) return built.Has("prefabs", name, engine::AssetType::Template);
        return false;
    };
    ctx.findTemplate = [&built](const std::string& name) -> const nlohmann::json* {
        auto* t = built["prefabs"]->LoadAsset<engine::TemplateAsset>(name);
        return t ? &t->Document() : nullptr;
    };

    auto languages = built.Table("Language");
    int levels = 0;
    for (auto& [id, row] : built.Table("LevelInfo")) {
        ASSERT_GE(row.size(), 2u) << "LevelInfo " << id;
        const std::string& name = row[1];
        auto* doc = built["prefabs"]->LoadAsset<engine::TemplateAsset>(name);
        bool written = fs::exists(fs::path(QUELT_SOURCE_DIR) / "content" / "templates" / (name + ".json"));
        EXPECT_TRUE(doc || !written) << name << ": the content build left its template out";
        if (!doc) continue;  // not made yet
        SCOPED_TRACE(name);
        ++levels;
        for (auto& p : engine::Templates::Validate(doc->Document(), ctx, name)) ADD_FAILURE() << p;
        EXPECT_TRUE(built.Has("textures", name + "A0", engine::AssetType::Sprite)) << "icon " << name << "A0";
        // A level's texts live in a language file of its own, so adding one edits no shared file.
        std::set<std::string> own = LanguageIdsIn(fs::path(QUELT_SOURCE_DIR) / "content" / "language" / (name + ".json"));
        for (const char* suffix : {"A0", "H", "D"}) {
            std::string textId = name + suffix;
            EXPECT_TRUE(own.count(textId)) << textId << " is not in content/language/" << name << ".json";
            auto it = languages.find(textId);
            if (it == languages.end()) {
                ADD_FAILURE() << "no text " << textId;
                continue;
            }
            ASSERT_EQ(it->second.size(), 8u) << textId << ": an id and seven languages";
            for (size_t i = 1; i < 8; ++i) EXPECT_FALSE(it->second[i].empty()) << textId << " language " << i;
        }
    }
    EXPECT_GE(levels, 1) << "no level template in the prefabs bundle";
}

}  // namespace
}  // namespace quelt::testing
