/*
 * Turns locale names, environment variables and SDL's locale list into a SystemLanguage. Both list
 * readers hand each entry to ParseLocaleLanguage and take the first that is not Unknown, so the
 * rules for reading a name live in one place. That parser cuts off encoding and modifier, splits
 * the rest into lowercase tags, looks up the first tag in kCodes and uses the remaining tags for
 * Chinese alone. kNames serves the separate conversion between enumerators and their names.
 */
#include "engine/platform/SystemLanguage.h"

#include <SDL2/SDL_locale.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace engine {

namespace {

struct NamedLanguage {
    SystemLanguage language;
    const char* name;
};

// Used in both directions. An enumerator without a row here would be named "Unknown" and could not
// be read back.
constexpr std::array kNames = {
    NamedLanguage{SystemLanguage::Unknown, "Unknown"},
    NamedLanguage{SystemLanguage::Arabic, "Arabic"},
    NamedLanguage{SystemLanguage::Chinese, "Chinese"},
    NamedLanguage{SystemLanguage::ChineseSimplified, "ChineseSimplified"},
    NamedLanguage{SystemLanguage::ChineseTraditional, "ChineseTraditional"},
    NamedLanguage{SystemLanguage::Czech, "Czech"},
    NamedLanguage{SystemLanguage::Danish, "Danish"},
    NamedLanguage{SystemLanguage::Dutch, "Dutch"},
    NamedLanguage{SystemLanguage::English, "English"},
    NamedLanguage{SystemLanguage::Finnish, "Finnish"},
    NamedLanguage{SystemLanguage::French, "French"},
    NamedLanguage{SystemLanguage::German, "German"},
    NamedLanguage{SystemLanguage::Greek, "Greek"},
    NamedLanguage{SystemLanguage::Hebrew, "Hebrew"},
    NamedLanguage{SystemLanguage::Hindi, "Hindi"},
    NamedLanguage{SystemLanguage::Hungarian, "Hungarian"},
    NamedLanguage{SystemLanguage::Indonesian, "Indonesian"},
    NamedLanguage{SystemLanguage::Italian, "Italian"},
    NamedLanguage{SystemLanguage::Japanese, "Japanese"},
    NamedLanguage{SystemLanguage::Korean, "Korean"},
    NamedLanguage{SystemLanguage::Malay, "Malay"},
    NamedLanguage{SystemLanguage::Norwegian, "Norwegian"},
    NamedLanguage{SystemLanguage::Polish, "Polish"},
    NamedLanguage{SystemLanguage::Portuguese, "Portuguese"},
    NamedLanguage{SystemLanguage::Romanian, "Romanian"},
    NamedLanguage{SystemLanguage::Russian, "Russian"},
    NamedLanguage{SystemLanguage::Spanish, "Spanish"},
    NamedLanguage{SystemLanguage::Swedish, "Swedish"},
    NamedLanguage{SystemLanguage::Thai, "Thai"},
    NamedLanguage{SystemLanguage::Turkish, "Turkish"},
    NamedLanguage{SystemLanguage::Ukrainian, "Ukrainian"},
    NamedLanguage{SystemLanguage::Vietnamese, "Vietnamese"},
};

// ISO 639 codes; the old codes "in" and "iw" still come from some systems.
constexpr std::array<std::pair<const char*, SystemLanguage>, 33> kCodes = {{
    {"ar", SystemLanguage::Arabic},     {"cs", SystemLanguage::Czech},     {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},      {"en", SystemLanguage::English},   {"fi", SystemLanguage::Finnish},
    {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},    {"el", SystemLanguage::Greek},
    {"he", SystemLanguage::Hebrew},     {"iw", SystemLanguage::Hebrew},    {"hi", SystemLanguage::Hindi},
    {"hu", SystemLanguage::Hungarian},  {"id", SystemLanguage::Indonesian}, {"in", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},    {"ja", SystemLanguage::Japanese},  {"ko", SystemLanguage::Korean},
    {"ms", SystemLanguage::Malay},      {"nb", SystemLanguage::Norwegian}, {"nn", SystemLanguage::Norwegian},
    {"no", SystemLanguage::Norwegian},  {"pl", SystemLanguage::Polish},    {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},   {"ru", SystemLanguage::Russian},   {"es", SystemLanguage::Spanish},
    {"sv", SystemLanguage::Swedish},    {"th", SystemLanguage::Thai},      {"tr", SystemLanguage::Turkish},
    {"uk", SystemLanguage::Ukrainian},  {"vi", SystemLanguage::Vietnamese}, {"zh", SystemLanguage::Chinese},
}};

// The cast matters: tolower is undefined for negative values, which a plain char holds for bytes
// above 127 where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Runs one step past the end so that the last tag is stored as well. "zh_Hant-TW" gives "zh",
// "hant", "tw". An empty string gives one empty tag, so the result has at least one element.
std::vector<std::string> SplitTags(std::string_view s) {
    std::vector<std::string> tags;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '_' || s[i] == '-') {
            tags.push_back(Lower(s.substr(start, i - start)));
            start = i + 1;
        }
    }
    return tags;
}

// Expects lowercase tags with the language code at index 0, which both loops skip. "zh_Hans_HK" is
// Simplified, because the script is searched through all tags before any region is looked at;
// "zh_HK" is Traditional.
SystemLanguage ChineseVariant(const std::vector<std::string>& tags) {
    // The script says it outright; the region only implies it, so the script wins.
    for (size_t i = 1; i < tags.size(); ++i) {
        if (tags[i] == "hans") return SystemLanguage::ChineseSimplified;
        if (tags[i] == "hant") return SystemLanguage::ChineseTraditional;
    }
    for (size_t i = 1; i < tags.size(); ++i) {
        const std::string& t = tags[i];
        if (t == "cn" || t == "sg" || t == "my") return SystemLanguage::ChineseSimplified;
        if (t == "tw" || t == "hk" || t == "mo") return SystemLanguage::ChineseTraditional;
    }
    return SystemLanguage::Chinese;
}

// "C.UTF-8" counts as the C locale because the encoding is cut off first. The comparison is
// case-sensitive, so "c" does not match.
bool IsCLocale(std::string_view locale) {
    std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    return base == "C" || base == "POSIX";
}

}  // namespace

const char* SystemLanguageName(SystemLanguage language) {
    for (const auto& n : kNames)
        if (n.language == language) return n.name;
    return "Unknown";
}

// Unknown is also a name in the table, so the result does not tell "Unknown" from an unrecognised
// name.
SystemLanguage SystemLanguageFromName(std::string_view name) {
    std::string lower = Lower(name);
    for (const auto& n : kNames)
        if (Lower(n.name) == lower) return n.language;
    return SystemLanguage::Unknown;
}

SystemLanguage ParseLocaleLanguage(std::string_view locale) {
    // Has to come before the code lookup, where "C" would fail the length check and "POSIX"
    // likewise.
    if (IsCLocale(locale)) return SystemLanguage::English;
    std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    std::vector<std::string> tags = SplitTags(base);
    // SplitTags returns at least one tag, so front() is valid even for an empty name.
    const std::string& code = tags.front();
    // Tags are already lowercase, so "EN_us" passes. Three letters pass this check too, but kCodes
    // holds two-letter codes, so "deu" ends as Unknown.
    if (code.size() < 2 || code.size() > 3 ||
        !std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return SystemLanguage::Unknown;
    for (const auto& [c, language] : kCodes) {
        // Chinese in the table is a starting point that the remaining tags refine; for other
        // languages the region is ignored, so "pt_BR" and "pt_PT" both give Portuguese.
        if (code == c) return language == SystemLanguage::Chinese ? ChineseVariant(tags) : language;
    }
    return SystemLanguage::Unknown;
}

// Works on views of the strings getEnv returns, so these must stay valid until this function
// returns, across further getEnv calls.
SystemLanguage LanguageFromEnvironment(const EnvironmentReader& getEnv) {
    auto value = [&](const char* name) -> std::string_view {
        // An empty reader acts like an environment with nothing set, and a variable that is unset
        // reads the same as an empty one.
        const char* v = getEnv ? getEnv(name) : nullptr;
        return v ? std::string_view(v) : std::string_view();
    };
    std::string_view locale;
    // The first non-empty variable settles the locale even if its language turns out to be
    // unrecognised: with LC_ALL=xx and LANG=de the locale stays "xx".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = value(name);
        if (!locale.empty()) break;
    }
    if (locale.empty() || !IsCLocale(locale)) {
        std::string_view list = value("LANGUAGE");
        // Tries the entries in order of preference. With "xx:fr:en", "xx" is Unknown and is passed
        // over, then "fr" gives French. Empty entries parse as Unknown and are passed over as
        // well.
        while (!list.empty()) {
            size_t colon = list.find(':');
            SystemLanguage l = ParseLocaleLanguage(list.substr(0, colon));
            if (l != SystemLanguage::Unknown) return l;
            // The last entry has no colon after it; without this stop, npos + 1 would wrap to 0
            // and the same entry would be read forever.
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    // Reached when LANGUAGE gave nothing or was not consulted, as with LANG=C, which gives English
    // here.
    return locale.empty() ? SystemLanguage::Unknown : ParseLocaleLanguage(locale);
}

SystemLanguage LanguageFromSdlLocales(const SDL_Locale* locales) {
    if (!locales) return SystemLanguage::Unknown;
    // SDL ends the list with an entry whose language is null.
    for (const SDL_Locale* l = locales; l->language; ++l) {
        std::string name = l->language;
        // The country may be null. Joined with '_' it lets the parser see the region: "zh" and
        // "TW" become "zh_TW", Traditional Chinese.
        if (l->country) name += std::string("_") + l->country;
        SystemLanguage language = ParseLocaleLanguage(name);
        if (language != SystemLanguage::Unknown) return language;
    }
    return SystemLanguage::Unknown;
}

}  // namespace engine
