#pragma once
// The client's one shared rewarded video. The reward is paid (OnAdRewarded) only when the house
// video has played to its end; closing it any time raises OnAdClosed. Events come from the worker.
#include <atomic>
#include <memory>
#include <string>

#include "engine/scene/Object.h"
#include "host/admob/AdMobTypes.h"
#include "host/admob/HouseAdOverlay.h"

namespace host::admob {

class RewardBasedVideoAd {
public:
    static RewardBasedVideoAd& Instance();

    void LoadAd(const AdRequest& request, const std::string& adUnitId);
    bool IsLoaded() const { return m_Core->loaded; }
    void Show();  // main thread; does nothing unless loaded
    bool IsShowing() const { return m_View.Get() != nullptr; }
    HouseAdOverlay* View() const { return m_View.Get(); }
    std::string AdUnitId() const;

    AdEvent<EventArgs>& OnAdLoaded() { return m_Core->loadedEvent; }
    AdEvent<AdFailedToLoadEventArgs>& OnAdFailedToLoad() { return m_Core->failedEvent; }
    AdEvent<EventArgs>& OnAdStarted() { return m_Core->startedEvent; }
    AdEvent<EventArgs>& OnAdClosed() { return m_Core->closedEvent; }
    AdEvent<Reward>& OnAdRewarded() { return m_Core->rewardedEvent; }

    // Every handler gone, nothing loaded, the video stopped.
    void ResetForTests();

private:
    RewardBasedVideoAd();
    struct Core {
        std::atomic<bool> loaded{false};
        AdEvent<EventArgs> loadedEvent, startedEvent, closedEvent;
        AdEvent<AdFailedToLoadEventArgs> failedEvent;
        AdEvent<Reward> rewardedEvent;
    };
    std::shared_ptr<Core> m_Core;
    std::string m_UnitId;
    engine::Ref<HouseAdOverlay> m_View;
};

}  // namespace host::admob
