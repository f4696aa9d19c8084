/*
 * Turns a GameDataMap into the bytes of a save file and back, and reads data tables with the same
 * string-list reader. Writing goes through SaveJson and then EncodeSaveFile. Reading goes through
 * DecodeSaveFile and then either ReadSaveJson, which sorts entries into kept, malformed and
 * unpaired, or ParseSaveJson, which builds on it and refuses a save with a malformed entry. The
 * functions share no state, so the caller chains them, and text that does not parse comes back as
 * nullopt instead of an exception.
 */
#include "game/data/SaveCodec.h"

#include <nlohmann/json.hpp>

#include "game/data/Base64.h"

namespace quelt {

using json = nlohmann::json;

namespace {
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// On failure `out` keeps the strings read before the bad element, so callers must discard it. A
// null becomes an empty string to hold its place: ["a",null,"b"] gives three strings, and "b"
// stays at index 2.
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

namespace {
// JSON string escaping as compact writers do it: quotes, backslashes and control characters.
void AppendString(std::string& out, const std::string& s) {
    static const char* const kHex = "0123456789abcdef";
    out += '"';
    // The bytes are taken as unsigned because UTF-8 bytes from 0x80 up would be negative in a
    // signed char and fall into the control-character branch.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += char(c);
                }
        }
    }
    out += '"';
}
}  // namespace

// Written by hand: this runs in the frame of every change, and a general JSON writer costs
// several times more for the same bytes.
std::string SaveJson(const GameDataMap& map) {
    std::string out;
    out.reserve(64 + map.Size() * 48);
    out += "{\"keys\":[";
    bool first = true;
    for (auto& [k, v] : map.Entries()) {
        if (!first) out += ',';
        first = false;
        AppendString(out, k);
    }
    out += "],\"values\":[";
    first = true;
    // Keys and values are paired by position alone, so this pass must visit the entries in the
    // same order as the first one.
    for (auto& [k, v] : map.Entries()) {
        if (!first) out += ',';
        first = false;
        out += "{\"Data\":[";
        for (size_t i = 0; i < v.Data.size(); ++i) {
            if (i) out += ',';
            AppendString(out, v.Data[i]);
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

std::optional<SaveRead> ReadSaveJson(std::string_view text) {
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    auto k = root.find("keys");
    auto v = root.find("values");
    if (k == root.end() || v == root.end() || !k->is_array() || !v->is_array()) return std::nullopt;
    SaveRead read;
    // With 3 keys and 2 values, n is 2 and the third key ends up in `unpaired`.
    size_t n = std::min(k->size(), v->size());
    for (size_t i = 0; i < n; ++i) {
        const json& key = (*k)[i];
        const json& val = (*v)[i];
        if (!key.is_string()) {
            read.malformed.push_back(key.dump());
            continue;
        }
        GameData d;
        // An object without "Data" is accepted as an entry with no strings. A value that is not an
        // object also gets end() here, so the test below has to ask is_object again to tell the
        // two apart.
        auto data = val.is_object() ? val.find("Data") : val.end();
        if (!val.is_object() || (data != val.end() && !ReadStrings(*data, d.Data))) {
            read.malformed.push_back(key.get<std::string>());
            continue;
        }
        read.map.GetOrAdd(key.get<std::string>()) = std::move(d);
    }
    for (size_t i = n; i < k->size(); ++i)
        read.unpaired.push_back((*k)[i].is_string() ? (*k)[i].get<std::string>() : (*k)[i].dump());
    for (size_t i = n; i < v->size(); ++i) read.unpaired.push_back("#" + std::to_string(i));
    return read;
}

std::optional<GameDataMap> ParseSaveJson(std::string_view text) {
    std::optional<SaveRead> read = ReadSaveJson(text);
    if (!read || !read->malformed.empty()) return std::nullopt;
    return std::move(read->map);
}

std::string EncodeSaveFile(std::string_view jsonText) {
    std::string out(kBom);
    out += Base64Encode(jsonText);
    return out;
}

std::optional<std::string> DecodeSaveFile(std::string_view bytes) {
    // The mark is optional on reading. Input shorter than the mark is fine too, since substr
    // returns just what there is.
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
        // Stricter than ReadSaveJson: a row without "Data" refuses the whole table.
        if (data == row.end() || !ReadStrings(*data, d.Data)) return std::nullopt;
        rows.push_back(std::move(d));
    }
    return rows;
}

}  // namespace quelt
