#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "game/core/AppConst.h"
#include "game/data/GameDataManager.h"
#include "game/levels/LevelBase.h"

using namespace quelt;
namespace fs = std::filesystem;

namespace {

// The protocol on a bare level: two door objects, no game window, a temp save folder.
class LevelProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Dir = fs::temp_directory_path() / ("quelt-protocol-" + std::to_string(::getpid()));
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
        engine::Application::SetPersistentDataPathOverride(m_Dir.string());
        GameDataManager::ResetForTests();
        GameDataManager::InitSerializeData({SerializeFile::GameGlobal});
        m_Id = engine::EventLog::AddListener([this](const std::string& k, const nlohmann::json&) { m_Events.push_back(k); });
        engine::Log::SetEcho(false);
        engine::GameObject* root = engine::GameObject::Create("LevelX");
        m_Close = engine::GameObject::Create("DoorClose", root->GetTransform());
        m_Open = engine::GameObject::Create("DoorOpen", root->GetTransform());
        m_Open->SetActive(false);
        m_Level = root->AddComponent<LevelBase>();
        m_Level->m_LevelName = "LevelX";
        m_Level->m_DoorClose = m_Close;
        m_Level->m_DoorOpen = m_Open;
        m_Level->Init(7, nullptr);
    }
    void TearDown() override {
        engine::EventLog::RemoveListener(m_Id);
        engine::Log::SetEcho(true);
        engine::Application::SetPersistentDataPathOverride(std::nullopt);
        fs::remove_all(m_Dir);
    }
    int Count(const std::string& k) const { return int(std::count(m_Events.begin(), m_Events.end(), k)); }
    std::string Save(const std::string& key) const { return GameDataManager::GetSerializeData(SerializeFile::GameGlobal, key, ""); }
    void Seconds(float s) {
        for (int i = 0; i < int(s * 60 + 0.5f); ++i) m_Engine.StepFrame(1.0f / 60);
    }

    engine::Engine m_Engine{std::make_unique<engine::ManualClock>()};
    fs::path m_Dir;
    LevelBase* m_Level = nullptr;
    engine::GameObject* m_Close = nullptr;
    engine::GameObject* m_Open = nullptr;
    std::vector<std::string> m_Events;
    int m_Id = 0;
};

TEST_F(LevelProtocolTest, SuccessSavesAtOnceAndOpensTheDoorAfterItsDelayOnGameTime) {
    m_Level->Success(1);
    EXPECT_TRUE(m_Level->GameFinish());
    EXPECT_EQ(Save(AppConst::KeyPassCount), "1");
    engine::Time::SetTimeScale(0);  // the hint or confirm window stops the game
    Seconds(3);
    EXPECT_TRUE(m_Close->ActiveSelf()) << "the door waits while time stands still";
    engine::Time::SetTimeScale(1);
    Seconds(0.9f);
    EXPECT_TRUE(m_Close->ActiveSelf());
    Seconds(0.2f);
    EXPECT_FALSE(m_Close->ActiveSelf());
    EXPECT_TRUE(m_Open->ActiveSelf());
    EXPECT_EQ(Count("door_opened"), 1);
}

TEST_F(LevelProtocolTest, TheFirstVerdictOfAnAttemptWins) {
    m_Level->Failed(0, 0);
    m_Level->Success(0);
    m_Level->Failed(0, 0);
    Seconds(1);
    EXPECT_EQ(Save("LevelXDeath"), "1") << "one death, counted once";
    EXPECT_EQ(Save(AppConst::KeyPassCount), "") << "no pass after a death";
    EXPECT_TRUE(m_Close->ActiveSelf());
    EXPECT_EQ(Count("failure"), 1);
    EXPECT_EQ(Count("success"), 0);
}

TEST_F(LevelProtocolTest, DeathsCountUpAcrossAttemptsAndADestroyedLevelRunsNoDelayedStep) {
    GameDataManager::SetSerializeData(SerializeFile::GameGlobal, "LevelXDeath", "4");
    m_Level->Success(2);
    engine::Object::Destroy(m_Level->GetGameObject());  // the player left before the door opened
    Seconds(3);
    EXPECT_EQ(Count("door_opened"), 0);
    // A fresh attempt of the same level.
    engine::GameObject* again = engine::GameObject::Create("LevelX");
    auto* level = again->AddComponent<LevelBase>();
    level->m_LevelName = "LevelX";
    level->Init(7, nullptr);
    level->Failed(0, 0);
    EXPECT_EQ(Save("LevelXDeath"), "5");
}

}  // namespace
