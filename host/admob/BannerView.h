#pragma once
// A banner slot of the desktop client. Load asks the worker; the outcome comes back as OnAdLoaded
// or OnAdFailedToLoad from the worker thread. Show, Hide and Destroy are main-thread calls.
#include <atomic>
#include <memory>
#include <string>

#include "engine/scene/Object.h"
#include "host/admob/AdMobTypes.h"
#include "host/admob/HouseAdOverlay.h"

namespace host::admob {

class BannerView {
public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView();  // destroys the view; its events never fire again
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();

    bool IsLoaded() const { return m_Core->loaded; }
    bool IsShowing() const;
    const std::string& AdUnitId() const { return m_Core->unitId; }
    AdSize Size() const { return m_Size; }

    AdEvent<EventArgs>& OnAdLoaded() { return m_Core->loadedEvent; }
    AdEvent<AdFailedToLoadEventArgs>& OnAdFailedToLoad() { return m_Core->failedEvent; }

private:
    struct Core {
        std::string unitId;
        std::atomic<bool> loaded{false};
        AdEvent<EventArgs> loadedEvent;
        AdEvent<AdFailedToLoadEventArgs> failedEvent;
    };
    std::shared_ptr<Core> m_Core;
    AdSize m_Size;
    AdPosition m_Position;
    bool m_Shown = false;
    engine::Ref<HouseAdOverlay> m_View;
};

}  // namespace host::admob
