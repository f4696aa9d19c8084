#include <gtest/gtest.h>

#include "tests/unit/game_core/LevelTestSupport.h"

namespace quelt::testing {
namespace {

// Levels 49 to 54 each have their achievement icon and, in all seven languages and in a language
// file of their own, their achievement, hint and answer texts.
TEST(LevelsBContent, IconsAndTextsInSevenLanguages) {
    for (int level = 49; level <= 54; ++level) {
        std::string file = "Level" + std::to_string(level) + ".json";
        SCOPED_TRACE(file);
        ExpectIconsAndTexts(ReadLanguageRows(file), {level});
    }
}

}  // namespace
}  // namespace quelt::testing
