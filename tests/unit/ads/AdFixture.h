#pragma once
// A started game whose ad clients are the desktop stand-ins with scripted fill. The AdMob client
// keeps its real worker thread; tests hand off with MobileAds::WaitIdle() and then run a frame,
// so every event has been queued before the frame drains it.
#include "engine/audio/AudioSource.h"
#include "engine/platform/Screen.h"
#include "game/ads/AdManager.h"
#include "game/ads/ByteDanceManager.h"
#include "game/core/AppConst.h"
#include "engine/templates/ComponentRegistry.h"
#include "game/data/GameDataManager.h"
#include "game/sound/SoundManager.h"
#include "engine/audio/AudioClip.h"
#include "host/admob/BannerView.h"
#include "host/admob/HouseAdOverlay.h"
#include "host/admob/InterstitialAd.h"
#include "host/admob/MobileAds.h"
#include "host/admob/RewardBasedVideoAd.h"
#include "host/bytedance/HostActivity.h"
#include "tests/unit/game_core/GameFixture.h"

namespace quelt::testing {

class AdFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Host messages find the ad manager by its registered methods.
        engine::ComponentRegistry::Instance().Register<AdManager>("AdManager");
        host::admob::MobileAds::Shutdown();
        host::bytedance::HostActivity::Current().ResetForTests();
        ByteDanceManager::ResetForTests();
        engine::Screen::SetSize(1080, 1920);
        engine::Screen::SetDpi(432);
        m_Mob.latencySeconds = 0;
        m_Mob.videoSeconds = 2;
        m_Host.latencySeconds = 0.5f;
        m_Host.videoSeconds = 2;
    }
    void TearDown() override {
        host::admob::MobileAds::Shutdown();
        m_Engine.GetScene().DestroyAll();
        host::bytedance::HostActivity::Current().ResetForTests();
        ByteDanceManager::ResetForTests();
        GameFixture::TearDown();
    }

    // Starts the game with the scripted settings; the first loads have reported when it returns.
    AdManager* Start(engine::SystemLanguage language = engine::SystemLanguage::English) {
        m_Engine.Settings().systemLanguage = language;
        host::admob::MobileAds::Configure(m_Mob);
        host::bytedance::HostActivity::Current().Configure(m_Host);
        WriteBundles({{"LevelInfo", kLevelInfo}, {"Language", kLanguage}}, {"bgm_main", "effect_click"});
        GameManager* gm = StartGame();
        EXPECT_TRUE(RunUntilInitialised(gm));
        Settle();
        return AdManager::Instance();
    }
    // The worker has raised everything due, and one frame has drained it.
    void Settle(float dt = 1.0f / 60) {
        host::admob::MobileAds::WaitIdle();
        m_Engine.StepFrame(dt);
    }
    // Real seconds in frames, handing off to the worker every frame.
    void RealSeconds(double seconds, float dt = 0.1f) {
        for (double t = 0; t + 1e-6 < seconds; t += dt) Settle(dt);
    }
    int CountWhere(const std::string& kind, const std::string& field, const nlohmann::json& value) const {
        int n = 0;
        for (auto& [k, f] : m_Events) n += k == kind && f.contains(field) && f[field] == value;
        return n;
    }
    static bool Muted() {
        SoundManager* s = SoundManager::Instance();
        return s && s->m_ASBGM && s->m_ASBGM->GetMute();
    }

    host::admob::AdMobSettings m_Mob;
    host::bytedance::ByteDanceSettings m_Host;
};

}  // namespace quelt::testing
