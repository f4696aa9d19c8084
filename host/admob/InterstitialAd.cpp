/*
 * Spends one load on one full-screen house video and reports each step as an event. The unit id,
 * the loaded mark and the events sit in a shared core; queued tasks hold it only weakly, so one
 * that runs after the ad is gone raises nothing.
 */
#include "host/admob/InterstitialAd.h"

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "host/admob/MobileAds.h"

namespace host::admob {

InterstitialAd::InterstitialAd(std::string adUnitId) : m_Core(std::make_shared<Core>()) {
    m_Core->unitId = std::move(adUnitId);
}

InterstitialAd::~InterstitialAd() { Destroy(); }

void InterstitialAd::LoadAd(const AdRequest&) {
    MobileAds::PostLoad(m_Core, AdKind::Interstitial);
}

void InterstitialAd::Show() {
    if (!m_Core->loaded) {
        engine::Log::Warning("admob: interstitial " + m_Core->unitId + " is not loaded");
        return;
    }
    // Each load pays for one showing: a second Show stops at the check above until another LoadAd
    // fills.
    m_Core->loaded = false;
    std::weak_ptr<Core> weak = m_Core;
    MobileAds::Post([weak] {
        if (auto c = weak.lock()) c->openingEvent.Raise(c.get(), {});
    }, 0);
    engine::EventLog::Emit("ad_interstitial_shown", {{"unit", m_Core->unitId}});
    m_View = HouseAdOverlay::PlayVideo(false, MobileAds::Settings().videoSeconds, nullptr, [weak] {
        MobileAds::Post([weak] {
            if (auto c = weak.lock()) c->closedEvent.Raise(c.get(), {});
        }, 0);
    }, "HouseAdInterstitial");
}

// Also run by the destructor. The core outlives this call, so a queued task may still raise an
// event, but finds no handlers.
void InterstitialAd::Destroy() {
    m_Core->loadedEvent.Clear();
    m_Core->failedEvent.Clear();
    m_Core->openingEvent.Clear();
    m_Core->closedEvent.Clear();
    if (HouseAdOverlay* v = m_View.Get()) engine::Object::Destroy(v->GetGameObject());
    m_View = nullptr;
}

}  // namespace host::admob
