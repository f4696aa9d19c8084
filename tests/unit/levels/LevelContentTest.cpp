#include <fstream>
#include <map>

#include "tests/unit/levels/LevelFixture.h"

namespace quelt::testing {
namespace {

// Every level of 0 to 3 has its achievement icon and, in all seven languages and in a language
// file of its own, its achievement, hint and answer texts.
TEST(LevelContent, IconsAndTextsOfTheFirstFourLevels) {
    for (int level : {0, 1, 2, 3}) ExpectIconsAndTexts(ReadLanguageRows("Level" + std::to_string(level) + ".json"), {level});
}

}  // namespace
}  // namespace quelt::testing
