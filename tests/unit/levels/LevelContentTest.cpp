#include <fstream>
#include <map>

#include "tests/unit/levels/LevelFixture.h"

namespace quelt::testing {
namespace {

// Every level of 0 to 3 has its achievement icon and, in all seven languages, its achievement,
// hint and answer texts.
TEST(LevelContent, IconsAndTextsOfTheFirstFourLevels) {
    ExpectIconsAndTexts(ReadLanguageRows("levels_0_3.json"), {0, 1, 2, 3});
}

}  // namespace
}  // namespace quelt::testing
