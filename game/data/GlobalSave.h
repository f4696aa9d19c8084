#pragma once
// Short forms for reads and writes of the one save file, "GameGlobal".
#include <string>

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
// Absent or unreadable counts as 0.
inline int SaveInt(const std::string& key) { return Extension::ToInt(SaveGet(key, "0")); }
// "True" in any letter case; absent is false.
inline bool SaveFlag(const std::string& key) { return Extension::ToCBool(SaveGet(key, "False")); }

}  // namespace quelt
