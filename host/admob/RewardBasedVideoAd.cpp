/*
 * Keeps one rewarded video for the whole process, going from load to show to reward and close. The
 * overlay's callbacks don't raise events themselves: each posts a task that does, through a weak
 * pointer to the shared core.
 */
#include "host/admob/RewardBasedVideoAd.h"

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "host/admob/MobileAds.h"

namespace host::admob {

RewardBasedVideoAd& RewardBasedVideoAd::Instance() {
    static RewardBasedVideoAd instance;
    return instance;
}

RewardBasedVideoAd::RewardBasedVideoAd() : m_Core(std::make_shared<Core>()) {}

std::string RewardBasedVideoAd::AdUnitId() const { return m_UnitId; }

void RewardBasedVideoAd::LoadAd(const AdRequest&, const std::string& adUnitId) {
    // One unit id is kept, so a later load replaces the name that Show logs.
    m_UnitId = adUnitId;
    MobileAds::PostLoad(m_Core, AdKind::Rewarded);
}

void RewardBasedVideoAd::Show() {
    if (!m_Core->loaded) {
        engine::Log::Warning("admob: the rewarded video is not loaded");
        return;
    }
    // Cleared before the video opens, so the same load cannot be shown twice.
    m_Core->loaded = false;
    std::weak_ptr<Core> weak = m_Core;
    MobileAds::Post([weak] {
        if (auto c = weak.lock()) c->startedEvent.Raise(c.get(), {});
    }, 0);
    engine::EventLog::Emit("ad_reward_video_shown", {{"unit", m_UnitId}});
    m_View = HouseAdOverlay::PlayVideo(
        true, MobileAds::Settings().videoSeconds,
        [weak] {
            // The countdown ends on the main thread; this post moves the reward event to the
            // worker.
            MobileAds::Post([weak] {
                if (auto c = weak.lock()) c->rewardedEvent.Raise(c.get(), Reward{});
            }, 0);
        },
        [weak] {
            MobileAds::Post([weak] {
                if (auto c = weak.lock()) c->closedEvent.Raise(c.get(), {});
            }, 0);
        },
        "HouseAdRewarded");
}

// MobileAds::Shutdown calls this after joining the worker, so its tasks no longer raise events
// while the handlers are cleared.
void RewardBasedVideoAd::ResetForTests() {
    m_Core->loadedEvent.Clear();
    m_Core->failedEvent.Clear();
    m_Core->startedEvent.Clear();
    m_Core->closedEvent.Clear();
    m_Core->rewardedEvent.Clear();
    m_Core->loaded = false;
    if (engine::Engine* e = engine::Engine::TryCurrent(); e && m_View) engine::Object::Destroy(m_View->GetGameObject());
    m_View = nullptr;
}

}  // namespace host::admob
