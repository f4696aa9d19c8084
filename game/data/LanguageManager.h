#pragma once
// Every text the player reads, from one table with a column per language:
//   1 Simplified Chinese, 2 English, 3 Japanese, 4 Korean, 5 Spanish, 6 French, 7 Russian.
// Language 0 shows each text's id. The choice is the saved one when it names a language (1..7),
// else the system language.
#include <ctime>
#include <string>
#include <unordered_map>

namespace quelt {

enum class LanguageID {
    BtnLanguage = 100,
    BtnOK = 101,
    BtnCancel = 102,
    BtnGetHint = 103,
    BtnGetAnswer = 104,
    BtnBackMain = 105,
    BtnRestart = 106,
    TxtLackAD = 200,
    TxtLackNet = 201,
    TxtAppraise = 202,
    TxtLackAd = 203,
    TxtCannotSave = 204,
    TxtDevelop = 300,
    TxtNotGetAch = 301,
    TxtDeathCount = 302,
};

class LanguageManager {
public:
    static LanguageManager& Instance();
    static constexpr int kLanguageCount = 7;

    void Init();
    int GetNowLanguage() const;  // from the system language
    void InitLanguage(int language);
    void ChangeLanguage();
    // The text, or "" with an error logged when the id is unknown.
    std::string GetLanguage(const std::string& languageID) const;
    std::string GetLanguage(LanguageID languageID) const;
    bool ContainsKey(const std::string& languageID) const;
    // A count in words: the text holds the language's plural forms separated by '|', in the order
    // one|other (English, Spanish, French) or one|few|many (Russian); Chinese, Japanese and Korean
    // have one form. A text with fewer forms than the language has uses its last one.
    std::string GetPlural(LanguageID languageID, long long count) const;
    static size_t PluralForm(int language, long long count);
    // A date and time in the language's usual general form (short date, long time), e.g.
    // "12/25/2026 3:04:05 PM" in English, "25.12.2026 15:04:05" in Russian.
    static std::string FormatDateTime(const std::tm& local, int language);

    int m_LanguageNow = 0;

private:
    std::unordered_map<std::string, std::string> m_LanguageDic;
};

}  // namespace quelt
