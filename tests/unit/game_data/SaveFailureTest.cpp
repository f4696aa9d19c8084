// A data folder the game cannot write to: the player hears of it once, the log says it once, and
// saving picks up again, silently, once the folder can be written.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"
#include "game/core/AppConst.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveCodec.h"
#include "tests/unit/game_ui/UiFixture.h"

namespace quelt::testing {
namespace {

// The UI test's texts and the one this test is about.
const char* kKey = "Probe";

const char* kLanguageWithSaveFailure = R"({"Datas":[
  {"Data":["204","无法保存","Cannot save","保存できません","저장 불가","No se puede guardar","Enregistrement impossible","Нельзя сохранить"]},
  {"Data":["500","一","One","壱","일","Uno","Un","Один"]}]})";

class SaveFailureTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // A file where the data folder's parent should be: nothing can be created in it, even
        // for a test running as root.
        std::ofstream(m_Root / "blocker") << "not a folder";
        m_Engine.Settings().persistentDataPath = (m_Root / "blocker" / "data").string();
        m_LogId = engine::Log::AddListener([this](const std::string& m, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Error && m.find("GameGlobal") != std::string::npos) m_SaveErrors.push_back(m);
        });
        engine::Log::SetEcho(false);
    }
    void TearDown() override {
        engine::Log::RemoveListener(m_LogId);
        engine::Log::SetEcho(true);
        UiFixture::TearDown();
    }
    void StartGame() {
        engine::Screen::SetSize(1080, 1920);
        WriteBundles({{"LevelInfo", kLevelInfo}, {"Language", kLanguageWithSaveFailure}}, {"bgm_main", "effect_click"},
                     {{"UIRoot", kUIRootTemplate}, {"Window_Hint", kProbeKept}, {"Window_Result", kProbeDestroyed},
                      {"Window_Start", kStartTemplate}, {"Window_Game", kGameTemplate},
                      {"Level0", LevelTemplate("Level0")}, {"Level1", LevelTemplate("Level1")}});
        m_Game = UiFixture::StartGame();
        ASSERT_TRUE(RunUntilInitialised(m_Game));
        ASSERT_NE(UIRoot::Instance(), nullptr);
    }
    // A change a frame, as play makes them; every write of it is waited for.
    void PlayAndSave(int frames) {
        for (int i = 0; i < frames; ++i) {
            GameDataManager::SetSerializeData(SerializeFile::GameGlobal, kKey, std::to_string(++m_Value));
            Frames(1);
            GameDataManager::FlushSaves();
        }
        Frames(1);  // the top message of the last write's outcome
    }
    engine::Text& TopText() { return *UIRoot::Instance()->m_TopText; }
    std::string LevelMaxOnDisk() const {
        auto bytes = engine::FileSystem::ReadText((m_Root / "blocker" / "data" / "GameGlobal").string());
        auto text = bytes ? DecodeSaveFile(*bytes) : std::nullopt;
        auto map = text ? ParseSaveJson(*text) : std::nullopt;
        const GameData* d = map ? map->Find(kKey) : nullptr;
        return d && !d->Data.empty() ? d->Data[0] : "";
    }

    std::vector<std::string> m_SaveErrors;
    int m_LogId = 0;
    int m_Value = 0;
};

TEST_F(SaveFailureTest, OneLogLineAndOneTopMessageThenSavingResumesSilently) {
    StartGame();
    m_SaveErrors.clear();  // start-up's own complaints about the folder are not this test's
    PlayAndSave(20);
    ASSERT_EQ(m_SaveErrors.size(), 1u) << "one line for twenty failed saves";
    EXPECT_NE(m_SaveErrors[0].find("cannot create a temporary file"), std::string::npos) << m_SaveErrors[0];
    EXPECT_TRUE(TopText().IsEnabled());
    EXPECT_EQ(TopText().GetText(), "Cannot save") << "in the player's language";
    EXPECT_FALSE(GameDataManager::FlushSaves());

    // The message goes after its time and does not come back while saving keeps failing.
    Frames(4 * 60);
    ASSERT_FALSE(TopText().IsEnabled());
    PlayAndSave(20);
    EXPECT_FALSE(TopText().IsEnabled()) << "told once";
    EXPECT_EQ(m_SaveErrors.size(), 1u) << "logged once";

    // The folder becomes writable: the next change is saved, with no word to the player or the log.
    fs::remove(m_Root / "blocker");
    fs::create_directories(m_Root / "blocker" / "data");
    PlayAndSave(1);
    EXPECT_TRUE(GameDataManager::FlushSaves());
    EXPECT_EQ(LevelMaxOnDisk(), std::to_string(m_Value));
    EXPECT_FALSE(TopText().IsEnabled());
    EXPECT_EQ(m_SaveErrors.size(), 1u);
}

}  // namespace
}  // namespace quelt::testing
