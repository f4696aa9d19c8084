#include <fstream>
#include <map>

#include "tests/unit/levels_a/LevelAFixture.h"

namespace quelt::testing {
namespace {

// Levels 4, 5, 6 and 33 each have their achievement icon and, in all seven languages and in a
// language file of their own, their achievement, hint and answer texts, and no other language file
// claims those ids.
TEST(LevelsAContent, IconsAndTextsInSevenLanguages) {
    fs::path dir = fs::path(QUELT_SOURCE_DIR) / "content" / "language";
    for (int level : {4, 5, 6, 33}) {
        std::string file = "Level" + std::to_string(level) + ".json";
        SCOPED_TRACE(file);
        auto rows = ReadLanguageRows(file);
        ASSERT_FALSE(rows.empty());
        for (auto& e : fs::directory_iterator(dir)) {
            if (e.path().filename() == file || e.path().extension() != ".json") continue;
            std::ifstream other(e.path());
            nlohmann::json otherDoc = nlohmann::json::parse(other);  // kept: the loop walks inside it
            for (auto& row : otherDoc.at("Datas"))
                EXPECT_FALSE(rows.count(row.at("Data").at(0).get<std::string>())) << "also in " << e.path().filename();
        }
        ExpectIconsAndTexts(rows, {level});
    }
}

}  // namespace
}  // namespace quelt::testing
