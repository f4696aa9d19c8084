#include <fstream>
#include <map>

#include "tests/unit/levels_a/LevelAFixture.h"

namespace quelt::testing {
namespace {

// Levels 4, 5, 6 and 33 each have their achievement icon and, in all seven languages, their
// achievement, hint and answer texts, and no other language file claims those ids.
TEST(LevelsAContent, IconsAndTextsInSevenLanguages) {
    fs::path dir = fs::path(QUELT_SOURCE_DIR) / "content" / "language";
    auto rows = ReadLanguageRows("levels_4_6_33.json");
    ASSERT_FALSE(rows.empty());
    for (auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename() == "levels_4_6_33.json" || e.path().extension() != ".json") continue;
        std::ifstream other(e.path());
        nlohmann::json otherDoc = nlohmann::json::parse(other);  // kept: the loop walks inside it
        for (auto& row : otherDoc.at("Datas"))
            EXPECT_FALSE(rows.count(row.at("Data").at(0).get<std::string>())) << "also in " << e.path().filename();
    }
    ExpectIconsAndTexts(rows, {4, 5, 6, 33});
}

}  // namespace
}  // namespace quelt::testing
