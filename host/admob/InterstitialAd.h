#pragma once
// An interstitial slot of the desktop client: a full-screen house video that can be closed at
// any time. Events come from the worker thread.
#include <atomic>
#include <memory>
#include <string>

#include "engine/scene/Object.h"
#include "host/admob/AdMobTypes.h"
#include "host/admob/HouseAdOverlay.h"

namespace host::admob {

class InterstitialAd {
public:
    explicit InterstitialAd(std::string adUnitId);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return m_Core->loaded; }
    void Show();  // main thread; does nothing unless loaded
    void Destroy();
    bool IsShowing() const { return m_View.Get() != nullptr; }
    HouseAdOverlay* View() const { return m_View.Get(); }

    AdEvent<EventArgs>& OnAdLoaded() { return m_Core->loadedEvent; }
    AdEvent<AdFailedToLoadEventArgs>& OnAdFailedToLoad() { return m_Core->failedEvent; }
    AdEvent<EventArgs>& OnAdOpening() { return m_Core->openingEvent; }
    AdEvent<EventArgs>& OnAdClosed() { return m_Core->closedEvent; }

private:
    struct Core {
        std::string unitId;
        std::atomic<bool> loaded{false};
        AdEvent<EventArgs> loadedEvent, openingEvent, closedEvent;
        AdEvent<AdFailedToLoadEventArgs> failedEvent;
    };
    std::shared_ptr<Core> m_Core;
    engine::Ref<HouseAdOverlay> m_View;
};

}  // namespace host::admob
