/*
 * Checks which text column LanguageManager picks at start, how it looks up and cycles texts, how
 * it chooses plural forms and how it formats dates. A table row holds the id at index 0 and the
 * texts at 1 to 7, so the language number is also the index into the row. The fixture builds an
 * engine over a temporary folder and feeds the table from memory. Tests of the start choice go
 * through Restart, which saves, swaps the engine and runs Init; the others call InitLanguage with
 * a number. The date test needs no engine at all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "game/core/AppConst.h"
#include "game/data/GameDataManager.h"
#include "game/data/LanguageManager.h"

using namespace quelt;
using engine::Application;
using engine::SystemLanguage;
namespace fs = std::filesystem;

namespace {

class LanguageManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        m_Dir = fs::temp_directory_path() / ("quelt-lang-" + std::to_string(::getpid()));
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
        // Set before NewEngine, because the engine is given the settings when it is constructed.
        m_Settings.persistentDataPath = m_Dir.string();
        NewEngine();
    }
    void TearDown() override {
        // The engine goes before the folder, so that it is not left running on a path that has
        // been deleted.
        m_Engine.reset();
        fs::remove_all(m_Dir);
    }
    // A program start on the same folder: a new engine has an empty store and reads the saves again.
    void Restart() {
        // Written out while the old engine still exists; a choice left only in its store would be
        // lost with it.
        GameDataManager::SaveChanged();
        NewEngine();
        LanguageManager::Instance().Init();
    }
    void NewEngine() {
        m_Engine.reset();  // first: engines are current in the order they were made
        m_Engine = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>(), m_Settings);
        // Set again for each new engine. Any table name other than Language yields no table.
        GameDataManager::SetTableSource([](const std::string& name) -> std::optional<std::string> {
            if (name != "Language") return std::nullopt;
            return R"({"Datas":[
                {"Data":["301","未获得","Not earned","未獲得","미획득","No conseguido","Pas obtenu","Не получено"]},
                {"Data":["302","死亡{0}次","Deaths: {0}","死亡{0}回","사망 {0}회","Muertes: {0}","Morts : {0}","Смертей: {0}"]}]})";
        });
        // Reads the save from the folder, so Init, which runs after it, can find an earlier
        // choice.
        GameDataManager::InitSerializeData({SerializeFile::GameGlobal});
    }
    engine::EngineSettings m_Settings;  // what every engine of the test starts with
    std::unique_ptr<engine::Engine> m_Engine;
    fs::path m_Dir;
};

TEST_F(LanguageManagerTest, SystemLanguagePicksTheColumnUntilThePlayerChangesIt) {
    // Both Chinese settings share column 1, and German, which has no column, falls back to English
    // in column 2.
    struct Case { SystemLanguage system; int column; const char* text; } cases[] = {
        {SystemLanguage::Japanese, 3, "死亡{0}回"}, {SystemLanguage::ChineseSimplified, 1, "死亡{0}次"},
        {SystemLanguage::ChineseTraditional, 1, "死亡{0}次"}, {SystemLanguage::Korean, 4, "사망 {0}회"},
        {SystemLanguage::German, 2, "Deaths: {0}"}, {SystemLanguage::English, 2, "Deaths: {0}"}};
    auto& lm = LanguageManager::Instance();
    for (auto& c : cases) {
        m_Settings.systemLanguage = c.system;
        Restart();
        EXPECT_EQ(lm.m_LanguageNow, c.column);
        EXPECT_EQ(lm.GetLanguage(LanguageID::TxtDeathCount), c.text);
        EXPECT_EQ(lm.GetLanguage("302"), c.text);
        // Getting the default back proves that the key is absent. The loop depends on it: a stored
        // 3 from the Japanese case would win in the cases that follow.
        EXPECT_EQ(GameDataManager::GetSerializeData(SerializeFile::GameGlobal, AppConst::KeyLanguage, "none"), "none")
            << "the first-start choice is not saved";
    }
    m_Settings.systemLanguage = SystemLanguage::Japanese;
    Restart();
    // Steps from 3 to 4 and, unlike the choice at start, is kept in the save.
    lm.ChangeLanguage();
    EXPECT_EQ(lm.m_LanguageNow, 4);
    // English alone would give column 2, so the 4 expected below can come only from the save.
    m_Settings.systemLanguage = SystemLanguage::English;
    Restart();
    EXPECT_EQ(lm.m_LanguageNow, 4) << "the saved choice wins over the system language";
    EXPECT_EQ(lm.GetLanguage(LanguageID::TxtNotGetAch), "미획득");
}

TEST_F(LanguageManagerTest, ChangeLanguageCycles) {
    auto& lm = LanguageManager::Instance();
    // 7 is the last column, so the next step wraps to 1 and passes over 0, the id column.
    lm.InitLanguage(7);
    lm.ChangeLanguage();
    EXPECT_EQ(lm.m_LanguageNow, 1);
    lm.InitLanguage(0);
    EXPECT_EQ(lm.GetLanguage("301"), "301") << "language 0 shows the ids";
    lm.ChangeLanguage();
    EXPECT_EQ(lm.m_LanguageNow, 1);
    EXPECT_EQ(lm.GetLanguage("301"), "未获得");
}

TEST_F(LanguageManagerTest, UnknownIdLogsAndGivesNoText) {
    auto& lm = LanguageManager::Instance();
    lm.InitLanguage(2);
    std::string error;
    engine::Log::SetEcho(false);
    // The listener writes to a local by reference, so it has to be removed before this test
    // returns.
    int id = engine::Log::AddListener([&](const std::string& m, const std::string&, engine::LogType) { error = m; });
    EXPECT_EQ(lm.GetLanguage("999"), "");
    engine::Log::RemoveListener(id);
    engine::Log::SetEcho(true);
    EXPECT_EQ(error, "ID = 999 Language Not Found");
    EXPECT_FALSE(lm.ContainsKey("999"));
    EXPECT_TRUE(lm.ContainsKey("301"));
}

}  // namespace

namespace {

// Counts in words take each language's plural forms; a text with fewer forms uses its last one.
TEST_F(LanguageManagerTest, CountsTakeTheLanguagesPluralForms) {
    // Replaces the fixture's table before the first InitLanguage, with forms separated by a bar.
    GameDataManager::SetTableSource([](const std::string& name) -> std::optional<std::string> {
        if (name != "Language") return std::nullopt;
        return R"({"Datas":[{"Data":["302","死了{0}次","{0} time|{0} times","{0}回","{0}번",
            "{0} vez|{0} veces","{0} fois","{0} смерть|{0} смерти|{0} смертей"]}]})";
    });
    // Russian goes by the last digits: 21 and 101 take the first form, 2 to 4 and 22 the second,
    // while 11, 12, 14 and 111 take the third despite their last digit. English 0 takes the
    // plural. The French text has a single form, so 0, 1 and 2 read alike.
    struct Case { int language; long long count; const char* text; } cases[] = {
        {2, 1, "1 time"}, {2, 0, "0 times"}, {2, 2, "2 times"}, {2, 11, "11 times"},
        {5, 1, "1 vez"}, {5, 3, "3 veces"},
        {6, 0, "0 fois"}, {6, 1, "1 fois"}, {6, 2, "2 fois"},
        {7, 1, "1 смерть"}, {7, 21, "21 смерть"}, {7, 11, "11 смертей"}, {7, 2, "2 смерти"},
        {7, 4, "4 смерти"}, {7, 12, "12 смертей"}, {7, 14, "14 смертей"}, {7, 22, "22 смерти"},
        {7, 5, "5 смертей"}, {7, 0, "0 смертей"}, {7, 111, "111 смертей"}, {7, 101, "101 смерть"},
        {1, 1, "死了1次"}, {3, 7, "7回"}, {4, 2, "2번"},
    };
    auto& lm = LanguageManager::Instance();
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + ": " + std::to_string(c.count));
        lm.InitLanguage(c.language);
        EXPECT_EQ(lm.GetPlural(LanguageID::TxtDeathCount, c.count), c.text);
    }
}

}  // namespace

namespace {

// The failure window's time stamp reads in each language's usual order.
TEST(LanguageDateTime, EachLanguageWritesItsUsualForm) {
    std::tm afternoon{};
    // tm counts years from 1900 and months from 0, so 11 is December and must print as 12. Day 5
    // differs from month 12, which makes a swapped order show.
    afternoon.tm_year = 2026 - 1900, afternoon.tm_mon = 11, afternoon.tm_mday = 5;
    afternoon.tm_hour = 15, afternoon.tm_min = 4, afternoon.tm_sec = 9;
    std::tm midnight = afternoon;
    // Hour 0 is the edge of the 12-hour clock: it must read 12 AM, while 15 reads 3 PM.
    midnight.tm_hour = 0;
    struct Case { int language; const std::tm* at; const char* text; } cases[] = {
        {1, &afternoon, "2026/12/05 15:04:09"},
        {2, &afternoon, "12/5/2026 3:04:09 PM"},
        {2, &midnight, "12/5/2026 12:04:09 AM"},
        {3, &afternoon, "2026/12/05 15:04:09"},
        {4, &afternoon, "2026-12-05 오후 3:04:09"},
        {4, &midnight, "2026-12-05 오전 12:04:09"},
        {5, &afternoon, "05/12/2026 15:04:09"},
        {6, &midnight, "05/12/2026 00:04:09"},
        {7, &afternoon, "05.12.2026 15:04:09"},
    };
    for (auto c : cases) EXPECT_EQ(LanguageManager::FormatDateTime(*c.at, c.language), c.text) << c.language;
}

}  // namespace
