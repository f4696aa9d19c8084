#pragma once
// The bytes of a save file: a UTF-8 byte-order mark, then one line of Base64 of the compact JSON
// {"keys":[...],"values":[{"Data":[...]},...]}. Also the data table JSON {"Datas":[{"Data":[...]}]}.
#include <optional>
#include <string>
#include <string_view>

#include "game/data/GameData.h"

namespace quelt {

std::string SaveJson(const GameDataMap& map);
// Nullopt when the JSON is not that shape. Pairs beyond the shorter of the two lists are dropped.
std::optional<GameDataMap> ParseSaveJson(std::string_view json);

std::string EncodeSaveFile(std::string_view json);            // BOM + Base64
std::optional<std::string> DecodeSaveFile(std::string_view bytes);  // the JSON text

// Rows of a data table in order, or nullopt when the text is not a table.
std::optional<std::vector<GameData>> ParseDataTable(std::string_view json);

}  // namespace quelt
