#pragma once
// A running game without the content builder: small bundles written into a temp streaming
// folder, a fresh persistent-data folder, the null sound device, and an engine on a manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "engine/assets/BundleWriter.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "engine/templates/EngineComponents.h"
#include "game/GameComponents.h"
#include "game/core/GameManager.h"
#include "game/data/GameDataManager.h"
#include "tools/content/Synth.h"

namespace quelt::testing {

namespace fs = std::filesystem;

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');  // parameterised tests
        m_Root = fs::temp_directory_path() / ("quelt-game-" + std::to_string(::getpid()) + "-" + test);
        fs::remove_all(m_Root);
        fs::create_directories(m_Root / "data");
        // Each test has its own engine, so every service and the data store start from their
        // defaults; a test that starts over (TearDown, SetUp) on the same engine starts them over.
        m_Engine.ResetStates();
        m_Engine.Settings() = {};
        m_Engine.Settings().persistentDataPath = (m_Root / "data").string();
        m_Engine.Settings().streamingAssetsPath = (m_Root / "streaming").string();
        m_EventId = engine::EventLog::AddListener([this](const std::string& k, const nlohmann::json& f) {
            m_Events.push_back({k, f});
        });
        m_Audio = engine::AudioDevice::Open(engine::AudioDeviceKind::Null);
        m_Audio->AttachClock(m_Engine);
        // The screen root and other templates name game components.
        engine::RegisterEngineComponents();
        RegisterGameComponents();
    }
    void TearDown() override {
        m_Engine.GetScene().DestroyAll();
        GameDataManager::FlushSaves();  // the save writer's thread is done with the folder before it goes
        engine::EventLog::RemoveListener(m_EventId);
        fs::remove_all(m_Root);
    }

    // The five bundles and the manifest, with the given tables, a short clip per sound name and
    // the given object templates (name -> JSON text) in prefabs; a bare screen root is added as
    // "UIRoot" unless one is given, since the game does not start without it.
    void WriteBundles(const std::map<std::string, std::string>& tables, const std::vector<std::string>& sounds,
                      const std::map<std::string, std::string>& templates = {}) {
        fs::path dir = BundleFolder();
        engine::BundleWriter gamedatas, sounds_b, empty, manifest;
        for (auto& [name, text] : tables) gamedatas.Add("GameData_" + name, engine::AssetType::TextAsset, text);
        auto withRoot = templates;
        withRoot.emplace("UIRoot", kBareUIRoot);
        WritePrefabs(withRoot);
        auto tone = content::RenderRecipe("layer sine\n dur 0.5\n freq 440\n");
        auto wav = content::EncodeWav(tone.samples, tone.rate);
        for (auto& s : sounds) sounds_b.Add(s, engine::AssetType::AudioClip, std::span<const uint8_t>(wav));
        manifest.Add("AssetBundleManifest", engine::AssetType::Manifest,
                     std::string(R"({"bundles":["gamedatas","textures","prefabs","sounds","others"]})"));
        ASSERT_TRUE(gamedatas.WriteFile(dir / "gamedatas.quelt3d"));
        ASSERT_TRUE(sounds_b.WriteFile(dir / "sounds.quelt3d"));
        for (const char* n : {"textures", "others"}) ASSERT_TRUE(empty.WriteFile(dir / (std::string(n) + ".quelt3d")));
        ASSERT_TRUE(manifest.WriteFile(dir / "Linux"));
    }

    // Writes prefabs with exactly these templates.
    void WritePrefabs(const std::map<std::string, std::string>& templates) {
        engine::BundleWriter prefabs;
        for (auto& [name, text] : templates) prefabs.Add(name, engine::AssetType::Template, text);
        ASSERT_TRUE(prefabs.WriteFile(BundleFolder() / "prefabs.quelt3d"));
    }
    fs::path BundleFolder() const { return m_Root / "streaming" / "AssetBundles" / "Linux"; }
    fs::path BundleFile(const std::string& bundle) const { return BundleFolder() / (bundle + ".quelt3d"); }

    static constexpr const char* kBareUIRoot = R"({ "name": "UIRoot", "components": [ { "type": "Canvas" }, { "type": "UIRoot" } ] })";

    GameManager* StartGame() {
        engine::GameObject* go = engine::GameObject::Create("GameManager");
        return go->AddComponent<GameManager>();
    }
    // Bundles load on a worker thread: frames go on (briefly yielding) until start-up is through.
    bool RunUntilInitialised(GameManager* gm) {
        for (int i = 0; i < 5000 && !gm->IsInitialised(); ++i) {
            m_Engine.StepFrame(1.0f / 60);
            if (!gm->IsInitialised()) ::usleep(500);
        }
        return gm->IsInitialised();
    }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) m_Engine.StepFrame(dt);
    }
    int Count(const std::string& kind) const {
        int n = 0;
        for (auto& [k, f] : m_Events) n += k == kind;
        return n;
    }

    fs::path m_Root;
    engine::Engine m_Engine{std::make_unique<engine::ManualClock>()};
    std::unique_ptr<engine::AudioDevice> m_Audio;
    std::vector<std::pair<std::string, nlohmann::json>> m_Events;
    int m_EventId = 0;
};

inline const char* kLevelInfo = R"({"Datas":[{"Data":["0","Level0"]},{"Data":["1","Level1"]}]})";
inline const char* kLanguage =
    R"({"Datas":[{"Data":["301","未获得","Not earned","未獲得","미획득","No conseguido","Pas obtenu","Не получено"]}]})";

}  // namespace quelt::testing
