#pragma once
// Short forms for reads and writes of the one save file, "GameGlobal".
#include <limits>
#include <string>
#include <utility>

#include "game/core/AppConst.h"
#include "game/core/Extension.h"
#include "game/data/GameDataManager.h"

namespace quelt {

inline std::string SaveGet(const std::string& key, const std::string& dflt = "") {
    return GameDataManager::GetSerializeData(SerializeFile::GameGlobal, key, dflt);
}
inline void SaveSet(const std::string& key, const std::string& value) {
    GameDataManager::SetSerializeData(SerializeFile::GameGlobal, key, value);
}
// The values a saved whole number can mean: the highest level reached, else a count.
inline std::pair<int, int> SaveIntRange(const std::string& key) {
    if (key == AppConst::KeyLevelMax) return {0, AppConst::LevelMax};
    return {0, std::numeric_limits<int>::max()};
}
// Absent or not a number counts as 0; beyond the key's range, as its nearest end (with a warning).
inline int SaveInt(const std::string& key) {
    auto [lo, hi] = SaveIntRange(key);
    return GameDataManager::GetSerializeInt(SerializeFile::GameGlobal, key, 0, lo, hi);
}
// One more on a saved count; a count at the largest int stays there. Returns the new count.
inline int SaveCountUp(const std::string& key) {
    int n = SaveInt(key);
    if (n < std::numeric_limits<int>::max()) ++n;
    SaveSet(key, std::to_string(n));
    return n;
}
// "True" in any letter case; absent is false.
inline bool SaveFlag(const std::string& key) { return Extension::ToCBool(SaveGet(key, "False")); }

}  // namespace quelt
