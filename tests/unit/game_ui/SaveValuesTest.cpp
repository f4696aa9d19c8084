// Bad values in a save from an earlier run, as the player meets them: the levels open on the start
// window, the language of its buttons, the counters after a death or a pass, and the warnings.
#include <fstream>

#include "game/core/AppConst.h"
#include "game/data/GlobalSave.h"
#include "game/data/SaveCodec.h"
#include "game/ui/Window_Game.h"
#include "game/ui/Window_Start.h"
#include "tests/unit/game_ui/UiFixture.h"

namespace quelt::testing {
namespace {

// The start window's lists with row prototypes, and one localised button (id 405).
const char* kStartWithLists = R"({ "name": "Window_Start", "rect": { "size": [1080, 1920] },
  "components": [ { "type": "Window_Start", "fields": { "m_Depth": "Mid",
    "m_LnaguageTexts": ["Root/BtnLike/Label"], "m_LanguageTextID": ["405"],
    "m_LevelContent": ["Root/Levels", "Root/Achieves"],
    "m_LevelBtnPrefab": "Prototypes/LevelButton", "m_AchievePrefab": "Prototypes/AchieveButton" } } ],
  "children": [
    { "name": "Root", "children": [
      { "name": "Levels" }, { "name": "Achieves" },
      { "name": "BtnLike", "children": [ { "name": "Label", "components": [ { "type": "Text" } ] } ] } ] },
    { "name": "Prototypes", "children": [
      { "name": "LevelButton", "active": false, "components": [ { "type": "Button" } ],
        "children": [ { "name": "Number", "components": [ { "type": "Text" } ] } ] },
      { "name": "AchieveButton", "active": false, "components": [ { "type": "Button" } ],
        "children": [ { "name": "Plate" }, { "name": "Mark", "components": [ { "type": "Image" } ] },
                      { "name": "Count", "components": [ { "type": "Text" } ] } ] } ] } ] })";

// Entry 0 of a row is the text id and entries 1 to 7 are the languages by number, so language 3
// reads "評価する" and language 4 "평가하기".
const char* kButtonLanguage = R"({"Datas":[
  {"Data":["405","给个好评","Rate us","評価する","평가하기","Valóranos","Notez-nous","Оценить"]},
  {"Data":["301","未获得","Not earned","未獲得","미획득","No conseguido","Pas obtenu","Не получено"]}]})";

// Every level of the game, so that any number of rows can open.
std::string AllLevels() {
    // Each row is {"Data": ["0", "Level0"]} and so on, up to LevelMax - 1.
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < AppConst::LevelMax; ++i)
        rows.push_back({{"Data", {std::to_string(i), "Level" + std::to_string(i)}}});
    return nlohmann::json{{"Datas", rows}}.dump();
}

// Runs a whole game on a prepared save and collects its warnings. The order matters: SetUp, then
// PrepareSave or PrepareRawSave, then Launch, because the file has to be in place before the game
// starts.
class SaveValuesTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // A system language that is not the column a fallback to a fixed language would give.
        m_Engine.Settings().systemLanguage = engine::SystemLanguage::Japanese;
        engine::Log::SetEcho(false);
        // The table tests call TearDown and SetUp again for each case, so warnings of the previous
        // case must not be counted in the next.
        m_Warnings.clear();
        // Only warnings are kept. The listener is added after the base SetUp, so messages logged
        // there are not collected.
        m_LogId = engine::Log::AddListener([this](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Warning) m_Warnings.push_back(m);
        });
    }
    void TearDown() override {
        // The listener writes into this fixture, so it has to go before the fixture does. The echo
        // switch is shared by the whole process and is turned back on for other tests.
        engine::Log::RemoveListener(m_LogId);
        engine::Log::SetEcho(true);
        UiFixture::TearDown();
    }
    fs::path SavePath() const { return m_Root / "data" / SerializeFile::GameGlobal; }
    // A save file as an earlier run left it, written with the game's own codec.
    void PrepareSave(const std::vector<std::pair<std::string, std::string>>& values) {
        // Every value becomes a list with one text, the form in which the tests later read the
        // file back. If a key is given twice, the later value wins.
        GameDataMap map;
        for (auto& [k, v] : values) map.GetOrAdd(k).Data = {v};
        PrepareRawSave(SaveJson(map));
    }
    // Takes the JSON as text, so it can hold entries that a GameDataMap could not. The stream is a
    // temporary: it is flushed and closed at the end of the statement, before Launch can read the
    // file. Binary mode keeps the encoded bytes unchanged.
    void PrepareRawSave(const std::string& json) { std::ofstream(SavePath(), std::ios::binary) << EncodeSaveFile(json); }
    // Used in place of the base fixture's Start, with a start window that has lists and a table of
    // all levels. Only Level0 has a template, so it is the level the tests play. A failed ASSERT
    // leaves just this method, so callers check StartWindow() or the level again.
    void Launch() {
        engine::Screen::SetSize(1080, 1920);
        WriteBundles({{"LevelInfo", AllLevels()}, {"Language", kButtonLanguage}}, {"bgm_main", "effect_click"},
                     {{"UIRoot", kUIRootTemplate}, {"Window_Result", kProbeDestroyed}, {"Window_Start", kStartWithLists},
                      {"Window_Game", kGameTemplate}, {"Level0", LevelTemplate("Level0")}});
        m_Game = UiFixture::StartGame();
        ASSERT_TRUE(RunUntilInitialised(m_Game));
        Frames(2);
    }
    Window_Start* StartWindow() { return WindowManager::Instance()->GetWindow<Window_Start>(WindowName::Window_Start); }
    // Active rows of the level list whose names start with `prefix`.
    int Rows(const std::string& prefix) {
        int n = 0;
        // The first content entry is "Root/Levels"; the second holds the achievements.
        engine::Transform* list = StartWindow()->m_LevelContent[0]->GetTransform();
        for (int i = 0; i < list->GetChildCount(); ++i) {
            engine::GameObject* row = list->GetChild(i)->GetGameObject();
            // rfind with position 0 matches only at the start of the name. The condition adds 0 or
            // 1, and rows that are hidden or already being destroyed add nothing.
            n += row->ActiveSelf() && !row->IsDestroying() && row->GetName().rfind(prefix, 0) == 0;
        }
        return n;
    }
    std::string ButtonText() {
        // A missing label gives a readable text that fails the comparison, instead of a crash.
        auto* label = StartWindow()->GetTransform()->Find("Root/BtnLike/Label");
        return label ? label->GetGameObject()->GetComponent<engine::Text>()->GetText() : "(no label)";
    }
    // Counts messages and not just their presence, so a warning repeated on a second read gives 2
    // and fails a test that expects 1.
    int WarningsAbout(const std::string& text) {
        int n = 0;
        for (auto& w : m_Warnings) n += w.find(text) != std::string::npos;
        return n;
    }
    // Null when the game window did not open or holds no level; callers assert on it before use.
    LevelBase* PlayLevel0() {
        auto* game = WindowManager::Instance()->OpenWindow<Window_Game>(WindowName::Window_Game);
        if (game) game->OpenLevel(0, "Level0");
        return game ? game->LevelNow() : nullptr;
    }
    std::vector<std::string> m_Warnings;
    // Handle of the current listener, renewed by each SetUp and needed to remove it.
    int m_LogId = 0;
};

TEST_F(SaveValuesTest, HighestLevelOpensTheLevelsUpToTheNextAndNeverLocksTheFirst) {
    struct Case {
        const char* saved;  // null: absent
        int open;
        const char* warning;  // null: none
    } cases[] = {
        {nullptr, 1, nullptr},
        {"3", 4, nullptr},
        {" 5 ", 6, nullptr},
        {"60", 61, nullptr},
        {"61", 61, nullptr},
        {"0", 1, nullptr},
        {"-1", 1, "\"LevelMax\" = \"-1\" is outside 0..61; read as 0"},
        {"-2147483648", 1, "\"LevelMax\" = \"-2147483648\" is outside 0..61; read as 0"},
        {"2147483647", 61, "\"LevelMax\" = \"2147483647\" is outside 0..61; read as 61"},
        {"99999999999", 61, "\"LevelMax\" = \"99999999999\" is outside 0..61; read as 61"},
        {"abc", 1, "\"LevelMax\" = \"abc\" is not a whole number; read as 0"},
        {"", 1, "\"LevelMax\" = \"\" is not a whole number; read as 0"},
    };
    // A saved value L opens L + 1 rows, limited to the 61 levels: "3" opens 4, while "60" and "61"
    // both open 61. Values out of range move to the nearer end first, so "-1" counts as 0 and
    // opens 1; text that is no number also counts as 0.
    for (auto& c : cases) {
        SCOPED_TRACE(c.saved ? std::string("LevelMax \"") + c.saved + "\"" : "no LevelMax");
        // The framework has already run SetUp once, so each case ends that game and begins
        // another. The framework's own TearDown then matches the last SetUp.
        TearDown();
        SetUp();
        if (c.saved) PrepareSave({{"LevelMax", c.saved}});
        Launch();
        ASSERT_TRUE(StartWindow());
        EXPECT_EQ(Rows("LevelButton"), c.open);
        // This count includes hidden children, which Rows leaves out, so equal numbers show that
        // no locked row is lying there inactive.
        EXPECT_EQ(StartWindow()->m_LevelContent[0]->GetTransform()->GetChildCount(), c.open)
            << "a level not unlocked has no row at all";
        EXPECT_TRUE(StartWindow()->GetTransform()->Find("Root/Levels/LevelButton1")) << "the first level is open";
        // Reopening the window reads the value again: still the one warning.
        WindowManager::Instance()->CloseWindow(WindowName::Window_Start);
        Frames(2);
        WindowManager::Instance()->OpenWindow(WindowName::Window_Start);
        Frames(30);
        EXPECT_EQ(Rows("LevelButton"), c.open);
        // Covers the launch and the reopening together: the value is read twice but reported once.
        EXPECT_EQ(WarningsAbout("LevelMax"), c.warning ? 1 : 0);
        if (c.warning) {
            EXPECT_EQ(WarningsAbout(c.warning), 1) << (m_Warnings.empty() ? "" : m_Warnings[0]);
        }
        if (c.saved) {
            EXPECT_EQ(SaveGet(AppConst::KeyLevelMax), c.saved) << "reading does not rewrite the player's save";
        }
    }
}

TEST_F(SaveValuesTest, ALanguageThatIsNoLanguageFallsBackToTheSystemLanguage) {
    struct Case {
        const char* saved;  // null: absent
        const char* text;
        const char* warning;
    } cases[] = {
        {nullptr, "評価する", nullptr},
        {"4", "평가하기", nullptr},
        {"1", "给个好评", nullptr},
        {"7", "Оценить", nullptr},
        {"99", "評価する", "\"Language\" = \"99\" is outside 1..7; read as 3"},
        {"8", "評価する", "\"Language\" = \"8\" is outside 1..7; read as 3"},
        {"0", "評価する", "\"Language\" = \"0\" is outside 1..7; read as 3"},
        {"-2", "評価する", "\"Language\" = \"-2\" is outside 1..7; read as 3"},
        {"abc", "評価する", "\"Language\" = \"abc\" is not a whole number; read as 3"},
    };
    // Valid numbers are 1 to 7. The fallback is 3, the Japanese column, because SetUp makes
    // Japanese the system language; a fixed default such as English would show a different text.
    for (auto& c : cases) {
        SCOPED_TRACE(c.saved ? std::string("Language \"") + c.saved + "\"" : "no Language");
        TearDown();
        SetUp();
        if (c.saved) PrepareSave({{"Language", c.saved}});
        Launch();
        ASSERT_TRUE(StartWindow());
        Frames(60);
        EXPECT_EQ(ButtonText(), c.text);
        EXPECT_EQ(WarningsAbout("Language"), c.warning ? 1 : 0);
        if (c.warning) {
            EXPECT_EQ(WarningsAbout(c.warning), 1) << (m_Warnings.empty() ? "" : m_Warnings[0]);
        }
        // "absent" is what SaveGet returns here for a key that is not stored, so a missing
        // language must still be missing after the start.
        EXPECT_EQ(SaveGet(AppConst::KeyLanguage, "absent"), c.saved ? c.saved : "absent")
            << "the fallback is not saved, as on a first start";
    }
}

TEST_F(SaveValuesTest, CountersGoUpByOneAndStopAtTheLargestInt) {
    struct Case {
        const char* key;
        const char* saved;
        bool dies;  // else passes
        const char* after;
        bool warns;
    } cases[] = {
        {"Level0Death", "4", true, "5", false},
        {"Level0Death", "2147483646", true, "2147483647", false},
        {"Level0Death", "2147483647", true, "2147483647", false},
        {"Level0Death", "-3", true, "1", true},
        {"Level0Death", "abc", true, "1", true},
        {"Level0Death", "99999999999", true, "2147483647", true},
        {"PassCount", "7", false, "8", false},
        {"PassCount", "2147483647", false, "2147483647", false},
        {"PassCount", "-1", false, "1", true},
    };
    // The bad value is corrected first and then counted up: "-3" reads as 0 and becomes 1, while
    // "99999999999" reads as 2147483647 and stays there. Adding to the largest int would overflow,
    // so the counter stops without a warning when the saved value itself was valid.
    for (auto& c : cases) {
        SCOPED_TRACE(engine::Str(c.key, " \"", c.saved, "\""));
        TearDown();
        SetUp();
        PrepareSave({{c.key, c.saved}});
        Launch();
        LevelBase* level = PlayLevel0();
        ASSERT_TRUE(level);
        // A failure counts in Level0Death, a success in PassCount.
        if (c.dies) level->Failed(0, 0);
        else level->Success(0);
        Frames(5);
        EXPECT_EQ(SaveGet(c.key), c.after);
        // The quotes are part of the search, so only messages that name exactly this key are
        // counted.
        EXPECT_EQ(WarningsAbout("\"" + std::string(c.key) + "\""), c.warns ? 1 : 0);
    }
}

// A save where one entry holds a number in place of text, and another is not a list: the player
// keeps the rest of the progress.
TEST_F(SaveValuesTest, ASaveWithEntriesOfTheWrongTypeKeepsTheRest) {
    // Keys and values are paired by position. "Language" gets a list holding the number 5 and
    // "Shake" a bare text where a list belongs; the other three entries are well formed.
    const std::string json =
        R"({"keys":["LevelMax","Language","Level0Death","Shake","Level1Death"],)"
        R"("values":[{"Data":["3"]},{"Data":[5]},{"Data":["2"]},{"Data":"False"},{"Data":["9"]}]})";
    PrepareRawSave(json);
    Launch();
    ASSERT_TRUE(StartWindow());
    // LevelMax 3 survived, so levels up to the fourth are open.
    EXPECT_EQ(Rows("LevelButton"), 4);
    EXPECT_EQ(ButtonText(), "評価する") << "the dropped language: the system language";
    // The second achievement row shows the deaths of the second level, kept as 9 from Level1Death.
    auto* deaths = StartWindow()->GetTransform()->Find("Root/Achieves/AchieveButton2/Count");
    ASSERT_TRUE(deaths);
    EXPECT_EQ(deaths->GetGameObject()->GetComponent<engine::Text>()->GetText(), "X 9");

    // Both bad entries are reported in a single message, not one each.
    ASSERT_EQ(WarningsAbout("dropped"), 1);
    EXPECT_EQ(WarningsAbout("\"Language\", \"Shake\""), 1) << m_Warnings[0];
    // The copy's name has a part after the prefix that the test does not know, so the folder is
    // searched for it. Exactly one copy may exist.
    std::vector<fs::path> aside;
    for (auto& e : fs::directory_iterator(m_Root / "data"))
        if (e.path().filename().string().rfind("GameGlobal.unreadable-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    // The copy must equal the damaged save byte for byte, so nothing of the dropped entries is
    // lost.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), EncodeSaveFile(json));

    // The kept progress is written back and a death counts on from it.
    LevelBase* level = PlayLevel0();
    ASSERT_TRUE(level);
    level->Failed(0, 0);
    Frames(5);
    // Forces the pending save onto the disk; the file is read right after.
    GameDataManager::FlushSaves();
    std::ifstream file(SavePath(), std::ios::binary);
    auto disk = ParseSaveJson(*DecodeSaveFile(std::string((std::istreambuf_iterator<char>(file)), {})));
    ASSERT_TRUE(disk);
    ASSERT_TRUE(disk->Find("LevelMax") && disk->Find("Level0Death") && disk->Find("Level1Death"));
    EXPECT_EQ(disk->Find("LevelMax")->Data[0], "3");
    // 2 deaths from the save plus the one just played; Level1Death below stays 9 because that
    // level was not touched.
    EXPECT_EQ(disk->Find("Level0Death")->Data[0], "3");
    EXPECT_EQ(disk->Find("Level1Death")->Data[0], "9");
    // The dropped language is not replaced by the fallback in the file, so the next start again
    // follows the system language.
    EXPECT_FALSE(disk->Find("Language"));
}

}  // namespace
}  // namespace quelt::testing
