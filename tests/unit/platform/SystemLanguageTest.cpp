/*
 * Checks how the system language is found: from a single locale string, from environment
 * variables, from SDL's preference list, and through Application with a live engine. The parsing
 * tests work on data passed to them and leave the process environment alone. The last test changes
 * the real environment through ScopedEnv, so the order in which its variables and engines come and
 * go matters.
 */
#include <SDL2/SDL_locale.h>
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "TestSupport.h"

using namespace engine;

namespace {

struct LocaleCase {
    const char* locale;
    SystemLanguage expected;
};

class LocaleParsing : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleParsing, ReadsTheLanguage) {
    const auto& c = GetParam();
    // One side is a std::string so that the text is compared; two plain char pointers would
    // compare addresses.
    EXPECT_EQ(SystemLanguageName(ParseLocaleLanguage(c.locale)), std::string(SystemLanguageName(c.expected)))
        << "locale '" << c.locale << "'";
}

// GoogleTest finds this through the namespace of LocaleCase, so it has to stay beside that type.
// It makes the parameter print as "pt_BR -> ..." instead of raw bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.locale << " -> " << engine::SystemLanguageName(c.expected); }

// For Chinese the region picks the script (CN and SG simplified, TW and HK traditional), an
// explicit script wins over it, and a bare zh stays plain Chinese. Letter case, codeset and
// modifier make no difference. C and POSIX count as English, and both id and in mean Indonesian.
// Whole words such as "english" must not match by their first two letters.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleParsing,
    ::testing::Values(
        LocaleCase{"zh_CN", SystemLanguage::ChineseSimplified}, LocaleCase{"zh-Hans", SystemLanguage::ChineseSimplified},
        LocaleCase{"zh_SG.UTF-8", SystemLanguage::ChineseSimplified},
        LocaleCase{"zh_TW", SystemLanguage::ChineseTraditional}, LocaleCase{"zh-Hant", SystemLanguage::ChineseTraditional},
        LocaleCase{"zh_HK.UTF-8", SystemLanguage::ChineseTraditional},
        // The script says more than the region.
        LocaleCase{"zh-Hant-CN", SystemLanguage::ChineseTraditional},
        LocaleCase{"zh_Hans_HK", SystemLanguage::ChineseSimplified},
        LocaleCase{"zh", SystemLanguage::Chinese}, LocaleCase{"ZH_cn", SystemLanguage::ChineseSimplified},
        LocaleCase{"en_US.UTF-8", SystemLanguage::English}, LocaleCase{"en", SystemLanguage::English},
        LocaleCase{"en_GB.ISO-8859-1@euro", SystemLanguage::English},
        LocaleCase{"pt_BR", SystemLanguage::Portuguese}, LocaleCase{"pt-PT", SystemLanguage::Portuguese},
        LocaleCase{"C", SystemLanguage::English}, LocaleCase{"POSIX", SystemLanguage::English},
        LocaleCase{"C.UTF-8", SystemLanguage::English},
        LocaleCase{"ja_JP.eucJP", SystemLanguage::Japanese}, LocaleCase{"ko_KR", SystemLanguage::Korean},
        LocaleCase{"es_MX", SystemLanguage::Spanish}, LocaleCase{"fr_CA", SystemLanguage::French},
        LocaleCase{"de_DE@euro", SystemLanguage::German}, LocaleCase{"ru_RU.KOI8-R", SystemLanguage::Russian},
        LocaleCase{"ar_EG", SystemLanguage::Arabic}, LocaleCase{"hi_IN", SystemLanguage::Hindi},
        LocaleCase{"id_ID", SystemLanguage::Indonesian}, LocaleCase{"in_ID", SystemLanguage::Indonesian},
        LocaleCase{"it_IT", SystemLanguage::Italian}, LocaleCase{"tr_TR", SystemLanguage::Turkish},
        LocaleCase{"vi_VN", SystemLanguage::Vietnamese}, LocaleCase{"th_TH", SystemLanguage::Thai},
        LocaleCase{"", SystemLanguage::Unknown}, LocaleCase{"xx_YY", SystemLanguage::Unknown},
        LocaleCase{"english", SystemLanguage::Unknown}, LocaleCase{"e1_US", SystemLanguage::Unknown},
        LocaleCase{"_US", SystemLanguage::Unknown}, LocaleCase{"Chinese", SystemLanguage::Unknown}));

TEST(SystemLanguageNames, RoundTripEveryLanguage) {
    // Relies on the values running from 0 without gaps and on Vietnamese being the last; a
    // language added after it would not be checked until this bound moves.
    for (int i = 0; i <= int(SystemLanguage::Vietnamese); ++i) {
        auto l = SystemLanguage(i);
        EXPECT_EQ(SystemLanguageFromName(SystemLanguageName(l)), l) << SystemLanguageName(l);
    }
    // The lookup ignores case, and a name it does not know gives Unknown.
    EXPECT_EQ(SystemLanguageFromName("chinesetraditional"), SystemLanguage::ChineseTraditional);
    EXPECT_EQ(SystemLanguageFromName("Klingon"), SystemLanguage::Unknown);
}

// A variable absent from env is unset, while one mapped to "" is set but empty; the cases need
// both.
struct EnvCase {
    const char* name;
    std::map<std::string, std::string> env;
    SystemLanguage expected;
};

TEST(SystemLanguageEnvironment, FollowsTheCLibraryPrecedence) {
    // The locale comes from the first non-empty value of LC_ALL, LC_MESSAGES and LANG. LANGUAGE is
    // then a colon-separated list that can override it: with "xx:pt_BR:en", xx is unknown and
    // skipped, pt_BR gives Portuguese, and en no longer matters. If no entry is known the locale
    // stands, and a C or POSIX locale ignores the list.
    const EnvCase cases[] = {
        {"nothing set", {}, SystemLanguage::Unknown},
        {"LANG only", {{"LANG", "de_DE.UTF-8"}}, SystemLanguage::German},
        {"LC_MESSAGES over LANG", {{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}}, SystemLanguage::French},
        {"LC_ALL over both", {{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "ja_JP"}}, SystemLanguage::Japanese},
        {"empty values are skipped", {{"LC_ALL", ""}, {"LANG", "ko_KR"}}, SystemLanguage::Korean},
        {"LANGUAGE over the locale", {{"LANG", "en_US"}, {"LANGUAGE", "zh_TW:en"}}, SystemLanguage::ChineseTraditional},
        {"LANGUAGE skips unknown entries", {{"LANG", "en_US"}, {"LANGUAGE", "xx:pt_BR:en"}}, SystemLanguage::Portuguese},
        {"LANGUAGE all unknown", {{"LANG", "it_IT"}, {"LANGUAGE", "xx:yy"}}, SystemLanguage::Italian},
        {"C locale ignores LANGUAGE", {{"LANG", "C"}, {"LANGUAGE", "ru"}}, SystemLanguage::English},
        {"POSIX via LC_ALL", {{"LC_ALL", "POSIX"}, {"LANG", "es_ES"}}, SystemLanguage::English},
        {"LANGUAGE alone", {{"LANGUAGE", "vi"}}, SystemLanguage::Vietnamese},
    };
    for (const auto& c : cases) {
        // Answers like getenv: null for a missing variable, otherwise a pointer into the map's own
        // string, which stays valid because the case is not modified during the call.
        auto get = [&](const char* n) -> const char* {
            auto it = c.env.find(n);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(SystemLanguageName(LanguageFromEnvironment(get)), std::string(SystemLanguageName(c.expected)))
            << c.name;
    }
}

TEST(SystemLanguageSdl, FirstKnownEntryOfThePreferenceList) {
    // SDL ends such a list with an entry whose language is null. Here xx is skipped and zh with TW
    // wins before en is reached; the country may be null.
    SDL_Locale list[] = {{"xx", nullptr}, {"zh", "TW"}, {"en", "US"}, {nullptr, nullptr}};
    EXPECT_EQ(LanguageFromSdlLocales(list), SystemLanguage::ChineseTraditional);
    SDL_Locale plain[] = {{"zh", nullptr}, {nullptr, nullptr}};
    EXPECT_EQ(LanguageFromSdlLocales(plain), SystemLanguage::Chinese);
    SDL_Locale none[] = {{nullptr, nullptr}};
    EXPECT_EQ(LanguageFromSdlLocales(none), SystemLanguage::Unknown);
    EXPECT_EQ(LanguageFromSdlLocales(nullptr), SystemLanguage::Unknown);
}

TEST(ApplicationLanguage, ReadsTheSystemOnceAndHonoursTheSetting) {
    // The three variables that outrank LANG are removed, so a developer's own settings cannot
    // decide the result.
    testsupport::ScopedEnv all("LC_ALL", std::nullopt), messages("LC_MESSAGES", std::nullopt),
        language("LANGUAGE", std::nullopt), lang("LANG", "ja_JP.UTF-8");
    {
        Engine engine(std::make_unique<ManualClock>());
        EXPECT_EQ(Application::GetSystemLanguage(), SystemLanguage::Japanese);

        // The setting wins over the language already read but does not replace it: after the reset
        // below, Japanese comes back.
        engine.Settings().systemLanguage = SystemLanguage::ChineseSimplified;
        EXPECT_EQ(Application::GetSystemLanguage(), SystemLanguage::ChineseSimplified);
        engine.Settings().systemLanguage.reset();

        // Kept from the first read: a language change mid-run does not re-read the system.
        testsupport::ScopedEnv later("LANG", "fr_FR.UTF-8");
        EXPECT_EQ(Application::GetSystemLanguage(), SystemLanguage::Japanese);
        // Built while the first engine is still alive; the static call then answers for the newer
        // one.
        Engine fresh(std::make_unique<ManualClock>());
        EXPECT_EQ(Application::GetSystemLanguage(), SystemLanguage::French) << "a new engine reads the system again";
    }
    // LANG is Japanese again once the block above has ended, so Korean can only come from the
    // settings passed to the constructor.
    EngineSettings korean;
    korean.systemLanguage = SystemLanguage::Korean;
    Engine given(std::make_unique<ManualClock>(), korean);
    EXPECT_EQ(Application::GetSystemLanguage(), SystemLanguage::Korean);
}

}  // namespace
