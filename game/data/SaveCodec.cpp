#include "game/data/SaveCodec.h"

#include <nlohmann/json.hpp>

#include "game/data/Base64.h"

namespace quelt {

using json = nlohmann::json;

namespace {
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool ReadStrings(const json& arr, std::vector<std::string>& out) {
    if (!arr.is_array()) return false;
    out.clear();
    for (auto& e : arr) {
        if (e.is_string()) out.push_back(e.get<std::string>());
        else if (e.is_null()) out.emplace_back();  // an entry that was never set
        else return false;
    }
    return true;
}
}  // namespace

std::string SaveJson(const GameDataMap& map) {
    json keys = json::array(), values = json::array();
    for (auto& [k, v] : map.Entries()) {
        keys.push_back(k);
        values.push_back(json{{"Data", v.Data}});
    }
    json root = json::object();
    root["keys"] = std::move(keys);
    root["values"] = std::move(values);
    // nlohmann keeps object members sorted; "keys" < "values" gives the required order.
    return root.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<GameDataMap> ParseSaveJson(std::string_view text) {
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    auto k = root.find("keys");
    auto v = root.find("values");
    if (k == root.end() || v == root.end() || !k->is_array() || !v->is_array()) return std::nullopt;
    GameDataMap map;
    size_t n = std::min(k->size(), v->size());
    for (size_t i = 0; i < n; ++i) {
        const json& key = (*k)[i];
        const json& val = (*v)[i];
        if (!key.is_string() || !val.is_object()) return std::nullopt;
        GameData d;
        auto data = val.find("Data");
        if (data != val.end() && !ReadStrings(*data, d.Data)) return std::nullopt;
        map.GetOrAdd(key.get<std::string>()) = std::move(d);
    }
    return map;
}

std::string EncodeSaveFile(std::string_view jsonText) {
    std::string out(kBom);
    out += Base64Encode(jsonText);
    return out;
}

std::optional<std::string> DecodeSaveFile(std::string_view bytes) {
    if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
    return Base64Decode(bytes);
}

std::optional<std::vector<GameData>> ParseDataTable(std::string_view text) {
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    auto datas = root.find("Datas");
    if (datas == root.end() || !datas->is_array()) return std::nullopt;
    std::vector<GameData> rows;
    for (auto& row : *datas) {
        if (!row.is_object()) return std::nullopt;
        GameData d;
        auto data = row.find("Data");
        if (data == row.end() || !ReadStrings(*data, d.Data)) return std::nullopt;
        rows.push_back(std::move(d));
    }
    return rows;
}

}  // namespace quelt
