// The level components are registered from a file CMake generates out of game/levels/. This walks
// the same folder with the same rule as cmake/LevelRegistry.cmake, so a level the generator misses
// (a rule that drifted, a build tree configured before the level was added) fails here by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/templates/ComponentRegistry.h"
#include "game/GameComponents.h"

namespace quelt::testing {
namespace {

namespace fs = std::filesystem;

// game/levels/<Name>.h defining `class <Name>` with a Reflect member is a component; LevelBase is
// the base of them all and helper headers define no class named after their file.
std::vector<std::string> LevelClassesOnDisk() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(QUELT_SOURCE_DIR) / "game" / "levels")) {
        if (entry.path().extension() != ".h") continue;
        const std::string name = entry.path().stem().string();
        if (name == "LevelBase") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string header = text.str();
        const std::regex definition("class\\s+" + name + "\\s*(final\\s*)?[:{]");
        const std::regex reflect("\\sReflect\\s*\\(");
        if (std::regex_search(header, definition) && std::regex_search(header, reflect)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LevelRegistryTest, EveryLevelClassInGameLevelsIsARegisteredComponent) {
    const std::vector<std::string> onDisk = LevelClassesOnDisk();
    // Levels that have always been there keep the walk honest: a wrong folder or a rule that
    // matches nothing must not pass with an empty list.
    for (const char* known : {"Level0", "Level33", "Level54", "LeftCollider", "RightCollider"})
        EXPECT_NE(std::find(onDisk.begin(), onDisk.end(), known), onDisk.end()) << known << " not found on disk";

    RegisterGameComponents();
    const auto& reg = engine::ComponentRegistry::Instance();
    for (const std::string& name : onDisk) {
        const engine::ComponentType* type = reg.Find(name);
        if (!type) {
            ADD_FAILURE() << "game/levels/" << name << ".h is not registered; re-run CMake or check "
                          << "cmake/LevelRegistry.cmake";
            continue;
        }
        EXPECT_EQ(type->name, name);
        EXPECT_TRUE(static_cast<bool>(type->create)) << name << " is registered but cannot be created";
    }
}

}  // namespace
}  // namespace quelt::testing
