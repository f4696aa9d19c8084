#pragma once
// The user's language as the game's localisation sees it, and the parsing of locale names
// ("zh_TW.UTF-8", "zh-Hans", "pt_BR", "C") into it.
#include <functional>
#include <string_view>

struct SDL_Locale;

namespace engine {

enum class SystemLanguage {
    Unknown,
    Arabic,
    Chinese,  // Chinese with no hint of the script
    ChineseSimplified,
    ChineseTraditional,
    Czech,
    Danish,
    Dutch,
    English,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hindi,
    Hungarian,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Malay,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
};

const char* SystemLanguageName(SystemLanguage language);  // "ChineseSimplified"
// The inverse of SystemLanguageName (case-insensitive); Unknown for names it does not know.
SystemLanguage SystemLanguageFromName(std::string_view name);

// One locale name: language code, then optional script and region separated by '_' or '-',
// then optional ".encoding" and "@modifier". "C" and "POSIX" read as English (the messages of
// the C locale are English); anything unrecognised is Unknown.
SystemLanguage ParseLocaleLanguage(std::string_view locale);

// From the environment the way the C library picks the messages language: the locale comes from
// the first non-empty of LC_ALL, LC_MESSAGES, LANG; LANGUAGE (a ':'-separated preference list)
// takes precedence unless that locale is "C"/"POSIX". Unknown when nothing usable is set.
using EnvironmentReader = std::function<const char*(const char* name)>;
SystemLanguage LanguageFromEnvironment(const EnvironmentReader& getEnv);

// From SDL's preferred-locale list: the first entry with a known language. Null gives Unknown.
SystemLanguage LanguageFromSdlLocales(const SDL_Locale* locales);

}  // namespace engine
