/*
 * Loads one language's column of the text table into a dictionary and looks texts up by id, with
 * helpers for plural forms and dates. Init picks the language from the save or the system and
 * passes it to InitLanguage, which rebuilds the dictionary and records the language in use.
 * ChangeLanguage goes through the same rebuild after storing its choice, so lookups and
 * GetPlural's form selection follow the same language.
 */
#include "game/data/LanguageManager.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "game/core/AppConst.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveCodec.h"

namespace quelt {

using engine::Log;
using engine::Str;
using engine::SystemLanguage;

LanguageManager& LanguageManager::Instance() {
    static LanguageManager instance;
    return instance;
}

// The save must be loaded before this runs, since a file not in memory yields the system language.
// The lower bound of 1 keeps a saved 0 from being accepted.
void LanguageManager::Init() {
    // A saved language that is no language falls back to the system's, as on a first start.
    InitLanguage(GameDataManager::GetSerializeInt(SerializeFile::GameGlobal, AppConst::KeyLanguage, GetNowLanguage(), 1,
                                                  kLanguageCount, GameDataManager::OutOfRange::UseFallback));
}

int LanguageManager::GetNowLanguage() const {
    switch (engine::Application::GetSystemLanguage()) {
        case SystemLanguage::Chinese:
        case SystemLanguage::ChineseSimplified:
        case SystemLanguage::ChineseTraditional: return 1;
        case SystemLanguage::Japanese: return 3;
        case SystemLanguage::Korean: return 4;
        default: return 2;
    }
}

void LanguageManager::InitLanguage(int language) {
    m_LanguageDic.clear();
    // 0 is let through because column 0 of a row is its id, which makes each text show as its own
    // id.
    if (language < 0 || language > kLanguageCount) {
        Log::Error(Str("language ", language, " does not exist; showing text ids"));
        language = 0;
    }
    auto text = GameDataManager::LoadTableText(DataFile::Language);
    auto rows = text ? ParseDataTable(*text) : std::nullopt;
    if (!rows) Log::Error("language table \"GameData_Language\" is missing or not a table");
    if (rows)
        for (auto& row : *rows) {
            if (row.Data.empty()) continue;
            // A row too short for this language is left out, so looking it up later logs an error
            // and gives "". Language 7 needs at least 8 entries.
            if (size_t(language) >= row.Data.size()) {
                Log::Error(Str("language table: row \"", row.Data[0], "\" has no column ", language));
                continue;
            }
            m_LanguageDic[row.Data[0]] = row.Data[size_t(language)];
        }
    m_LanguageNow = language;
}

void LanguageManager::ChangeLanguage() {
    int next = m_LanguageNow + 1;
    // Wraps from 7 to 1, so cycling never lands on the id display of language 0.
    if (next > kLanguageCount) next = 1;
    m_LanguageNow = next;
    GameDataManager::SetSerializeData(SerializeFile::GameGlobal, AppConst::KeyLanguage, std::to_string(next));
    InitLanguage(next);
}

std::string LanguageManager::GetLanguage(const std::string& languageID) const {
    auto it = m_LanguageDic.find(languageID);
    if (it != m_LanguageDic.end()) return it->second;
    Log::Error(Str("ID = ", languageID, " Language Not Found"));
    return "";
}

std::string LanguageManager::GetLanguage(LanguageID languageID) const {
    return GetLanguage(std::to_string(int(languageID)));
}

size_t LanguageManager::PluralForm(int language, long long count) {
    // Negating in unsigned arithmetic gives the magnitude even for the lowest long long, whose
    // signed negation would overflow. So -1 takes the same form as 1.
    unsigned long long n = count < 0 ? 0ULL - (unsigned long long)count : (unsigned long long)count;
    switch (language) {
        case 2:  // English
        case 5:  // Spanish
            return n == 1 ? 0 : 1;
        case 6:  // French: zero is singular too
            return n <= 1 ? 0 : 1;
        case 7: {  // Russian
            // The last digit decides, except that 11 to 14 always take the third form: 21 gives 0,
            // 22 gives 1, while 5, 11 and 12 give 2. Looking at the last two digits extends the
            // exception to 111 or 212.
            unsigned long long d = n % 10, h = n % 100;
            if (d == 1 && h != 11) return 0;
            if (d >= 2 && d <= 4 && (h < 12 || h > 14)) return 1;
            return 2;
        }
        default: return 0;
    }
}

std::string LanguageManager::FormatDateTime(const std::tm& t, int language) {
    char buf[96];
    // std::tm counts years from 1900 and months from 0.
    int y = t.tm_year + 1900, mo = t.tm_mon + 1, d = t.tm_mday, h = t.tm_hour, mi = t.tm_min, s = t.tm_sec;
    // On a 12-hour clock, hours 0 and 12 both read 12, and 13 reads 1; the morning or afternoon
    // mark is taken from the 24-hour value.
    int h12 = h % 12 == 0 ? 12 : h % 12;
    switch (language) {
        case 2: std::snprintf(buf, sizeof buf, "%d/%d/%d %d:%02d:%02d %s", mo, d, y, h12, mi, s, h < 12 ? "AM" : "PM"); break;
        case 4:
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %s %d:%02d:%02d", y, mo, d, h < 12 ? "오전" : "오후", h12, mi, s);
            break;
        case 5:
        case 6: std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d, mo, y, h, mi, s); break;
        case 7: std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", d, mo, y, h, mi, s); break;
        default: std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %d:%02d:%02d", y, mo, d, h, mi, s); break;
    }
    return buf;
}

std::string LanguageManager::GetPlural(LanguageID languageID, long long count) const {
    std::string text = GetLanguage(languageID);
    size_t form = PluralForm(m_LanguageNow, count);
    size_t begin = 0;
    // Skips one '|' per form. In "a|b|c", form 1 moves begin to 2 and the next bar at 3 ends the
    // text, giving "b". In "a|b", form 2 finds no second bar, so begin stays at 2 and the last
    // form is used.
    for (size_t i = 0; i < form; ++i) {
        size_t bar = text.find('|', begin);
        if (bar == std::string::npos) break;
        begin = bar + 1;
    }
    size_t end = text.find('|', begin);
    std::string chosen = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    return FormatKey(chosen, std::to_string(count));
}

bool LanguageManager::ContainsKey(const std::string& languageID) const { return m_LanguageDic.count(languageID) > 0; }

}  // namespace quelt
