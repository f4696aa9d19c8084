/*
 * Runs one banner slot over a core that is shared with the loading side. LoadAd hands over the
 * core, whose loaded flag then decides whether Show may display anything. The overlay is built on
 * the first Show that finds a loaded ad, and after that Show and Hide only switch it on and off.
 */
#include "host/admob/BannerView.h"

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "host/admob/MobileAds.h"

namespace host::admob {

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : m_Core(std::make_shared<Core>()), m_Size(size), m_Position(position) {
    m_Core->unitId = std::move(adUnitId);
}

BannerView::~BannerView() { Destroy(); }

void BannerView::LoadAd(const AdRequest&) {
    // Only the shared core is passed, not this object, so a pending load does not depend on the
    // BannerView staying alive.
    MobileAds::PostLoad(m_Core, AdKind::Banner);
}

bool BannerView::IsShowing() const {
    HouseAdOverlay* v = m_View.Get();
    return v && v->GetGameObject()->ActiveSelf();
}

void BannerView::Show() {
    m_Shown = true;
    if (!m_Core->loaded) {
        engine::Log::Warning("admob: banner " + m_Core->unitId + " shown before it loaded");
        return;
    }
    // The overlay is reused, so a banner hidden and shown again keeps its card.
    if (!m_View) m_View = HouseAdOverlay::CreateBanner(m_Size.width, m_Size.height, "HouseAdBanner");
    if (HouseAdOverlay* v = m_View.Get()) {
        v->GetGameObject()->SetActive(true);
        engine::EventLog::Emit("ad_banner_shown", {{"unit", m_Core->unitId}});
    }
}

void BannerView::Hide() {
    m_Shown = false;
    if (HouseAdOverlay* v = m_View.Get(); v && v->GetGameObject()->ActiveSelf()) {
        v->GetGameObject()->SetActive(false);
        engine::EventLog::Emit("ad_banner_hidden", {{"unit", m_Core->unitId}});
    }
}

void BannerView::Destroy() {
    if (!m_Core) return;
    // Clearing takes each event's lock, so it waits for a handler that is still running; once both
    // calls return, none of the removed handlers can fire.
    m_Core->loadedEvent.Clear();
    m_Core->failedEvent.Clear();
    m_Core->loaded = false;
    if (HouseAdOverlay* v = m_View.Get()) engine::Object::Destroy(v->GetGameObject());
    // With the reference empty, a later call, such as the one from the destructor, finds no
    // overlay to destroy.
    m_View = nullptr;
}

}  // namespace host::admob
