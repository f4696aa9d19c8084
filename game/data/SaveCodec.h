#pragma once
// The bytes of a save file: a UTF-8 byte-order mark, then one line of Base64 of the compact JSON
// {"keys":[...],"values":[{"Data":[...]},...]}. Also the data table JSON {"Datas":[{"Data":[...]}]}.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/GameData.h"

namespace quelt {

std::string SaveJson(const GameDataMap& map);

// A save read entry by entry: every well-formed entry, and what had to be left out.
struct SaveRead {
    GameDataMap map;
    // Keys whose entry is not well formed (a key that is not text is shown as its JSON).
    std::vector<std::string> malformed;
    // Keys past the end of the value list; a value past the end of the key list as "#<position>".
    std::vector<std::string> unpaired;
    bool Complete() const { return malformed.empty() && unpaired.empty(); }
};
// Nullopt only when the text is not a save at all: not JSON, or not an object with both lists.
std::optional<SaveRead> ReadSaveJson(std::string_view json);
// All or nothing: nullopt when the JSON is not that shape or any entry is not well formed. Pairs
// beyond the shorter of the two lists are dropped.
std::optional<GameDataMap> ParseSaveJson(std::string_view json);

std::string EncodeSaveFile(std::string_view json);            // BOM + Base64
std::optional<std::string> DecodeSaveFile(std::string_view bytes);  // the JSON text

// Rows of a data table in order, or nullopt when the text is not a table.
std::optional<std::vector<GameData>> ParseDataTable(std::string_view json);

}  // namespace quelt
