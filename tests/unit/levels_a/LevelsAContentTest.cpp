#include <fstream>
#include <map>

#include "tests/unit/levels_a/LevelAFixture.h"

namespace quelt::testing {
namespace {

// Levels 4, 5, 6 and 33 each have their achievement icon and, in all seven languages, their
// achievement, hint and answer texts, and no other language file claims those ids.
TEST(LevelsAContent, IconsAndTextsInSevenLanguages) {
    fs::path dir = fs::path(QUELT_SOURCE_DIR) / "content" / "language";
    std::ifstream in(dir / "levels_4_6_33.json");
    ASSERT_TRUE(in.good());
    nlohmann::json doc = nlohmann::json::parse(in);
    std::map<std::string, std::vector<std::string>> rows;
    for (auto& row : doc.at("Datas")) {
        auto data = row.at("Data").get<std::vector<std::string>>();
        ASSERT_FALSE(data.empty());
        EXPECT_TRUE(rows.emplace(data[0], data).second) << "twice: " << data[0];
    }
    for (auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename() == "levels_4_6_33.json" || e.path().extension() != ".json") continue;
        std::ifstream other(e.path());
        nlohmann::json otherDoc = nlohmann::json::parse(other);  // kept: the loop walks inside it
        for (auto& row : otherDoc.at("Datas"))
            EXPECT_FALSE(rows.count(row.at("Data").at(0).get<std::string>())) << "also in " << e.path().filename();
    }
    std::set<std::string> art = ArtStems();
    for (int level : {4, 5, 6, 33}) {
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

}  // namespace
}  // namespace quelt::testing
