#include <fstream>
#include <map>

#include "tests/unit/levels/LevelFixture.h"

namespace quelt::testing {
namespace {

// Every level of 0 to 3 has its achievement icon and, in all seven languages, its achievement,
// hint and answer texts.
TEST(LevelContent, IconsAndTextsOfTheFirstFourLevels) {
    std::ifstream in(fs::path(QUELT_SOURCE_DIR) / "content" / "language" / "levels_0_3.json");
    ASSERT_TRUE(in.good());
    nlohmann::json doc = nlohmann::json::parse(in);
    std::map<std::string, std::vector<std::string>> rows;
    for (auto& row : doc.at("Datas")) {
        auto data = row.at("Data").get<std::vector<std::string>>();
        ASSERT_FALSE(data.empty());
        EXPECT_TRUE(rows.emplace(data[0], data).second) << "twice: " << data[0];
    }
    std::set<std::string> art = ArtStems();
    for (int level = 0; level < 4; ++level) {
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
