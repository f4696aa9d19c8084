/*
 * Runs the game's ads over two networks, ByteDance first and AdMob as the fallback. Init sets up
 * both and starts loading a banner, a rewarded video and an interstitial from each; the Show
 * methods then present whichever is ready. Network events do no work where they arrive: they are
 * put in one queue per network, and Update drains these on the main thread into HandleMob and
 * HandleByteDance, which mute sound, pay the reward and schedule reloads. A failed load is retried
 * after a delay that doubles with each failure. Update also raises the no-network notice.
 */
#include "game/ads/AdManager.h"

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/templates/Reflection.h"
#include "game/ads/ByteDanceManager.h"
#include "game/core/AppConst.h"
#include "game/core/AssetBundleManager.h"
#include "game/data/LanguageManager.h"
#include "game/core/CoroutineManager.h"
#include "game/core/GameManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/GlobalSave.h"
#include "game/sound/SoundManager.h"
#include "game/ui/WindowManager.h"
#include "game/ui/Window_CW.h"
#include "host/admob/BannerView.h"
#include "host/admob/HouseAdOverlay.h"
#include "host/admob/InterstitialAd.h"
#include "host/admob/MobileAds.h"
#include "host/admob/RewardBasedVideoAd.h"

namespace quelt {

using host::admob::AdFailedToLoadEventArgs;
using host::admob::EventArgs;

namespace {
// Set by the first manager to wake and cleared when that same one is destroyed.
engine::Ref<AdManager> g_Instance;

// Text for the event log. The table is indexed by the enum's value, so its order must follow the
// declaration of MobInfo.
const char* MobName(AdManager::MobInfo i) {
    static const char* names[] = {"VideoStart",  "RewardClosed",    "Reward",      "RewardLoadFailed", "RewardLoaded",
                                  "InterClosed", "InterLoadFailed", "InterLoaded", "BannerLoaded",     "BannerLoadFailed"};
    return names[int(i)];
}
// Indexed by the enum's value like MobName, so a new enumerator needs its entry at the same
// position.
const char* ByteDanceName(AdManager::ByteDanceInfo i) {
    static const char* names[] = {"BannerLoadFailed", "InterLoadFailed", "RewrdLoadFailed", "VideoStart", "VideoClose", "Reward"};
    return names[int(i)];
}
}  // namespace

AdManager* AdManager::Instance() { return HostedInstance(g_Instance); }

AdManager::AdManager() = default;
// UnbindReward does nothing the second time, so it can run both here and in OnDestroy.
AdManager::~AdManager() { UnbindReward(); }

void AdManager::Reflect(engine::Reflector& r) {
    r.Method("OnByteDanceBannerLoadFailed", &AdManager::OnByteDanceBannerLoadFailed);
    r.Method("OnByteDanceInterVideoLoadFailed", &AdManager::OnByteDanceInterVideoLoadFailed);
    r.Method("OnByteDanceRewardVideoLoadFailed", &AdManager::OnByteDanceRewardVideoLoadFailed);
    r.Method("OnByteDanceVideoStart", &AdManager::OnByteDanceVideoStart);
    r.Method("OnByteDanceVideoClose", &AdManager::OnByteDanceVideoClose);
    r.Method("OnByteDanceReward", &AdManager::OnByteDanceReward);
}

void AdManager::Awake() {
    // A second manager does not take over from one that is still alive.
    if (!g_Instance) g_Instance = this;
    // Pausing the app only mutes; the listener goes with this component.
    m_PauseListener = engine::Application::AddPauseListener([this](bool paused) { PauseGame(paused); }, this);
}

void AdManager::OnDestroy() {
    engine::Application::RemovePauseListener(m_PauseListener);
    // The rewarded video is a shared instance that this component does not own, so its handlers,
    // which capture this, have to be removed by hand. The banner and the interstitial are owned
    // and go with their pointers.
    UnbindReward();
    m_AdmobBanner.reset();
    m_AdmobInterVideo.reset();
    // Another manager may hold the slot, and destroying this one must not clear it.
    if (g_Instance.Get() == this) g_Instance = nullptr;
}

// The indices pair with those in LoadAdmobRewardVideo: 0 started, 1 closed, 2 rewarded, 3 failed,
// 4 loaded. A null m_AdmobRewardVideo means that nothing is bound.
void AdManager::UnbindReward() {
    if (!m_AdmobRewardVideo) return;
    m_AdmobRewardVideo->OnAdStarted().Remove(m_RewardHandlers[0]);
    m_AdmobRewardVideo->OnAdClosed().Remove(m_RewardHandlers[1]);
    m_AdmobRewardVideo->OnAdRewarded().Remove(m_RewardHandlers[2]);
    m_AdmobRewardVideo->OnAdFailedToLoad().Remove(m_RewardHandlers[3]);
    m_AdmobRewardVideo->OnAdLoaded().Remove(m_RewardHandlers[4]);
    m_AdmobRewardVideo = nullptr;
}

void AdManager::Init() {
    ByteDanceManager::Init(AppConst::ByteDanceAppID, AppConst::ByteDanceAppName, false);
    // The ByteDance banner is asked for in pixels scaled by the short side of the screen in inches.
    float dpi = engine::Screen::Dpi();
    // The smaller of width and height in inches. A dpi of 0 gives s = 0, which avoids the division
    // and leads to the warning below.
    float s = dpi > 0 ? std::min(engine::Screen::Width() / dpi, engine::Screen::Height() / dpi) : 0;
    if (s > 0) {
        // For example, 1080 x 1920 at 480 dpi is 2.25 x 4 inches, so s = 2.25 and the banner is
        // asked for at 316 x 263, fractions cut off. The size is kept in the member because a
        // retry asks for it again.
        m_ByteDanceBannerSize[0] = float(int(712 / s));
        m_ByteDanceBannerSize[1] = float(int(592 / s));
    } else {
        engine::Log::Warning("ads: the screen reports no size in inches; the ByteDance banner is asked for at 0 x 0");
    }
    ByteDanceManager::LoadBanner(AppConst::ByteDanceBannerID, int(m_ByteDanceBannerSize[0]), int(m_ByteDanceBannerSize[1]), 0, 0);
    m_AdmobBannerSize = host::admob::AdSize::MediumRectangle();
    ByteDanceManager::LoadRewardVideo(AppConst::ByteDanceRewardVideoID, 1);
    ByteDanceManager::LoadInterVideo(AppConst::ByteDanceInterID, 1);

    // The house cards of the desktop clients are content of the others bundle; the controls on
    // them (the close button) are the game's own, from the textures bundle.
    host::admob::HouseAdOverlay::SetArtSource([](const std::string& name) -> engine::Sprite* {
        // Looked up on each request and capturing nothing, so a bundle loaded later is found and
        // the source does not depend on this component's lifetime. A bundle that is not loaded is
        // skipped; a name found in neither gives null.
        AssetBundleManager* m = AssetBundleManager::Instance();
        if (!m) return nullptr;
        for (AssetBundleNames bundle : {AssetBundleNames::others, AssetBundleNames::textures}) {
            LoadedAssetBundle* loaded = nullptr;
            if (!m->GetLoadedAssetBundle(bundle, loaded)) continue;
            if (auto* sprite = m->LoadAsset<engine::Sprite>(bundle, name)) return sprite;
        }
        return nullptr;
    });
    host::admob::HouseAdOverlay::SetTextSource([](const std::string& id) -> std::string {
        const LanguageManager& language = LanguageManager::Instance();
        // An unknown id gives an empty string and never reaches GetLanguage.
        return language.ContainsKey(id) ? language.GetLanguage(id) : std::string();
    });
    host::admob::MobileAds::Initialize(AppConst::AdMobID);
    // Has to be set before the three loads below, which pass it on; later reloads use it too.
    m_AdmobRequest = host::admob::AdRequest::Default();
    LoadAdmobBannerMed();
    LoadAdmobRewardVideo();
    LoadAdmobInter();
    DelayPause(5);
}

void AdManager::LoadAdmobBannerMed() {
    // Keeps ShowBannerMed off the new view until its BannerLoaded event has been drained.
    m_AdmobBannerLoaded = false;
    m_AdmobBanner.reset();  // destroys the previous view and its handlers
    m_AdmobBanner = std::make_unique<host::admob::BannerView>(AppConst::AdMobBannerID, m_AdmobBannerSize,
                                                              host::admob::AdPosition::Center);
    // Handlers are attached before LoadAd so that an early result is not missed.
    m_AdmobBanner->OnAdLoaded().Add([this](const void* s, const EventArgs& a) { OnMobBannerMedLoaded(s, a); });
    m_AdmobBanner->OnAdFailedToLoad().Add([this](const void* s, const AdFailedToLoadEventArgs& a) { OnMobBannerMedLoadFailed(s, a); });
    m_AdmobBanner->LoadAd(m_AdmobRequest);
    // Hidden from the start: the view is to appear only through ShowBannerMed.
    m_AdmobBanner->Hide();
}

void AdManager::LoadAdmobRewardVideo() {
    // The instance is shared, so calling this again without unbinding would leave two sets of
    // handlers and queue each event twice.
    UnbindReward();
    m_AdmobRewardVideo = &host::admob::RewardBasedVideoAd::Instance();
    auto* v = m_AdmobRewardVideo;
    m_RewardHandlers[0] = v->OnAdStarted().Add([this](const void* s, const EventArgs& a) { OnMobRewardStart(s, a); });
    m_RewardHandlers[1] = v->OnAdClosed().Add([this](const void* s, const EventArgs& a) { OnMobRewardClosed(s, a); });
    m_RewardHandlers[2] = v->OnAdRewarded().Add([this](const void* s, const host::admob::Reward& a) { OnMobReward(s, a); });
    m_RewardHandlers[3] = v->OnAdFailedToLoad().Add([this](const void* s, const AdFailedToLoadEventArgs& a) { OnMobRewardLoadFailed(s, a); });
    m_RewardHandlers[4] = v->OnAdLoaded().Add([this](const void* s, const EventArgs& a) { OnMobRewardLoaded(s, a); });
    v->LoadAd(m_AdmobRequest, AppConst::AdMobRewardID);
}

void AdManager::LoadAdmobInter() {
    // Replacing the pointer destroys the previous interstitial. Ordinary reloads in HandleMob keep
    // this object and call LoadAd on it again.
    m_AdmobInterVideo = std::make_unique<host::admob::InterstitialAd>(AppConst::AdMobInterID);
    auto* i = m_AdmobInterVideo.get();
    i->OnAdOpening().Add([this](const void* s, const EventArgs& a) { OnMobInterStart(s, a); });
    i->OnAdClosed().Add([this](const void* s, const EventArgs& a) { OnMobInterClosed(s, a); });
    i->OnAdFailedToLoad().Add([this](const void* s, const AdFailedToLoadEventArgs& a) { OnMobInterLoadFailed(s, a); });
    i->OnAdLoaded().Add([this](const void* s, const EventArgs& a) { OnMobInterLoaded(s, a); });
    i->LoadAd(m_AdmobRequest);
}

// Returns false when neither network has a banner to show. The AdMob one counts as ready only
// after Update has handled its BannerLoaded event.
bool AdManager::ShowBannerMed() {
    if (ByteDanceManager::ShowBanner(AppConst::ByteDanceBannerID)) return true;
    if (m_AdmobBannerLoaded && m_AdmobBanner) {
        m_AdmobBanner->Show();
        return true;
    }
    return false;
}

// Hides both, because which network's banner was shown is not recorded.
void AdManager::HideBannerMed() {
    if (m_AdmobBanner) m_AdmobBanner->Hide();
    ByteDanceManager::HideBanner(AppConst::ByteDanceBannerID);
}

// Does nothing when neither network has an interstitial ready; unlike ShowRewardAd, it opens no
// notice.
void AdManager::ShowInter() {
    if (!ByteDanceManager::ShowInter(AppConst::ByteDanceInterID)) {
        if (!m_AdmobInterVideo || !m_AdmobInterVideo->IsLoaded()) return;
        m_AdmobInterVideo->Show();
    }
    m_ShowPause = true;
}

// Shows a rewarded video and keeps the callback until a Reward event is handled. When neither
// network has one ready, the player gets the notice and the callback is dropped without being
// called.
void AdManager::ShowRewardAd(Action FinishCallBack) {
    if (!ByteDanceManager::ShowReward(AppConst::ByteDanceRewardVideoID)) {
        if (m_AdmobRewardVideo && m_AdmobRewardVideo->IsLoaded()) {
            m_AdmobRewardVideo->Show();
        } else {
            OpenNotice(LanguageID::TxtLackAD);
            return;
        }
    }
    // Storing it after the show call is in time: a reward raised during that call is only queued,
    // and Update handles it later.
    m_RewardVideoFinish = std::move(FinishCallBack);
    m_ShowPause = true;
}

// Mutes or unmutes the sound and logs it; game time is not touched. Used both for the app's own
// pause and for a video that starts or closes.
void AdManager::PauseGame(bool value) {
    if (SoundManager* s = SoundManager::Instance()) s->Mute(value);
    engine::EventLog::Emit("ad_pause_game", {{"mute", value}});
}

void AdManager::DelayPause(int time) {
    m_ShowPause = false;
    // The delayed call holds a Ref, not this, because the manager may be destroyed before the time
    // is up.
    engine::Ref<AdManager> self = this;
    if (CoroutineManager* c = CoroutineManager::Instance())
        c->DelayRealTime(float(time), [self] {
            if (AdManager* m = self.Get()) m->m_ShowPause = true;
        }, AppConst::KeyCoPause);
}

// Runs fn after the delay if this manager still exists then, so callers may capture this in fn.
// Without a CoroutineManager, fn is dropped.
void AdManager::Later(int seconds, Action fn) {
    engine::Ref<AdManager> self = this;
    CoroutineManager* c = CoroutineManager::Instance();
    if (!c) return;
    c->DelayRealTime(float(seconds), [self, fn = std::move(fn)] {
        if (self.Get()) fn();
    });
}

// The confirm window with a notice.
void AdManager::OpenNotice(LanguageID text) {
    engine::EventLog::Emit("ad_notice", {{"text", int(text)}});
    WindowManager* wm = WindowManager::Instance();
    Window_CW* cw = wm ? wm->OpenWindow<Window_CW>(WindowName::Window_CW) : nullptr;
    if (!cw) return;
    // Any text other than TxtLackNet ends up as the notice about missing ads.
    if (text == LanguageID::TxtLackNet) cw->ShowLackNet();
    else cw->ShowLackAD();
}

// ---- AdMob client callbacks: any thread, queue only.

void AdManager::QueueMob(MobInfo info) {
    // Held just for the push. Sound, windows and reloads wait for Update, so a client thread never
    // touches them.
    std::lock_guard lock(m_AdmobInfosLock);
    m_AdmobInfos.push_back(info);
}
void AdManager::OnMobRewardStart(const void*, const EventArgs&) { QueueMob(MobInfo::VideoStart); }
void AdManager::OnMobRewardClosed(const void*, const EventArgs&) { QueueMob(MobInfo::RewardClosed); }
void AdManager::OnMobReward(const void*, const host::admob::Reward&) { QueueMob(MobInfo::Reward); }
void AdManager::OnMobRewardLoaded(const void*, const EventArgs&) { QueueMob(MobInfo::RewardLoaded); }
void AdManager::OnMobRewardLoadFailed(const void*, const AdFailedToLoadEventArgs&) { QueueMob(MobInfo::RewardLoadFailed); }
// An opening interstitial shares VideoStart with the rewarded video, since the reaction to both is
// the same: mute.
void AdManager::OnMobInterStart(const void*, const EventArgs&) { QueueMob(MobInfo::VideoStart); }
void AdManager::OnMobInterLoaded(const void*, const EventArgs&) { QueueMob(MobInfo::InterLoaded); }
void AdManager::OnMobInterClosed(const void*, const EventArgs&) { QueueMob(MobInfo::InterClosed); }
void AdManager::OnMobInterLoadFailed(const void*, const AdFailedToLoadEventArgs&) { QueueMob(MobInfo::InterLoadFailed); }
void AdManager::OnMobBannerMedLoaded(const void*, const EventArgs&) { QueueMob(MobInfo::BannerLoaded); }
void AdManager::OnMobBannerMedLoadFailed(const void*, const AdFailedToLoadEventArgs&) { QueueMob(MobInfo::BannerLoadFailed); }

// ---- host messages: main thread, no lock.

void AdManager::OnByteDanceBannerLoadFailed(const std::string&) { m_ByteDanceInfo.push_back(ByteDanceInfo::BannerLoadFailed); }
void AdManager::OnByteDanceInterVideoLoadFailed(const std::string&) { m_ByteDanceInfo.push_back(ByteDanceInfo::InterLoadFailed); }
void AdManager::OnByteDanceRewardVideoLoadFailed(const std::string&) { m_ByteDanceInfo.push_back(ByteDanceInfo::RewrdLoadFailed); }
void AdManager::OnByteDanceVideoStart(const std::string&) { m_ByteDanceInfo.push_back(ByteDanceInfo::VideoStart); }
void AdManager::OnByteDanceVideoClose(const std::string& codeId) {
    // Closing the rewarded video queues a Reward ahead of VideoClose, so the callback runs before
    // the sound returns. If the network sends its own reward message as well, the second Reward
    // finds the callback already taken and pays nothing.
    if (codeId == AppConst::ByteDanceRewardVideoID) m_ByteDanceInfo.push_back(ByteDanceInfo::Reward);
    m_ByteDanceInfo.push_back(ByteDanceInfo::VideoClose);
}
void AdManager::OnByteDanceReward(const std::string&) { m_ByteDanceInfo.push_back(ByteDanceInfo::Reward); }

// ---- the per-frame drain

void AdManager::Update() {
    {
        std::lock_guard lock(m_AdmobInfosLock);
        // Takes events in order of arrival and removes each one before handling it.
        while (!m_AdmobInfos.empty()) {
            MobInfo info = m_AdmobInfos.front();
            m_AdmobInfos.pop_front();
            HandleMob(info);
        }
    }
    {
        std::lock_guard lock(m_ByteDanceInfoLock);
        while (!m_ByteDanceInfo.empty()) {
            ByteDanceInfo info = m_ByteDanceInfo.front();
            m_ByteDanceInfo.pop_front();
            HandleByteDance(info);
        }
    }
    // Tested each frame, but only once the saved KeyLevelMax has reached 4; below that, being
    // offline raises no notice.
    if (engine::Application::InternetReachability() == engine::NetworkReachability::NotReachable &&
        SaveInt(AppConst::KeyLevelMax) >= 4) {
        WindowManager* wm = WindowManager::Instance();
        WindowBase* cw = wm ? wm->GetWindow(WindowName::Window_CW) : nullptr;
        // An active Window_CW is left alone, whichever notice it shows. Once it is closed with the
        // network still unreachable, the next frame opens it again.
        if (!cw || !cw->GetGameObject()->ActiveInHierarchy()) {
            HideBannerMed();
            OpenNotice(LanguageID::TxtLackNet);
        }
    }
}

// Reacts to one AdMob event. Starting a video mutes, closing one unmutes and loads the next, and a
// failed load is retried later.
void AdManager::HandleMob(MobInfo info) {
    engine::EventLog::Emit("ad_event", {{"network", "admob"}, {"info", MobName(info)}});
    switch (info) {
        case MobInfo::VideoStart: PauseGame(true); break;
        case MobInfo::RewardClosed:
            PauseGame(false);
            // A rewarded ad can be shown once, so the next is requested as soon as this one
            // closes.
            if (m_AdmobRewardVideo) m_AdmobRewardVideo->LoadAd(m_AdmobRequest, AppConst::AdMobRewardID);
            break;
        case MobInfo::Reward:
            if (m_RewardVideoFinish) {
                // Taken out and cleared before the call, so that the reward is paid once and a
                // callback stored by fn itself, through another ShowRewardAd, is not wiped
                // afterwards.
                Action fn = std::move(m_RewardVideoFinish);
                m_RewardVideoFinish = nullptr;
                fn();
            }
            break;
        case MobInfo::RewardLoadFailed:
            // The current delay is handed over before it is doubled. After a successful load has
            // reset it to 3, failures in a row wait 3, 6, then 12 seconds.
            Later(m_AdmobRewardVideoDelayTime, [this] {
                // Tested again here because the ad may have been unbound while the delay ran.
                if (m_AdmobRewardVideo) m_AdmobRewardVideo->LoadAd(m_AdmobRequest, AppConst::AdMobRewardID);
            });
            m_AdmobRewardVideoDelayTime *= 2;
            break;
        case MobInfo::RewardLoaded: m_AdmobRewardVideoDelayTime = 3; break;
        case MobInfo::InterClosed:
            PauseGame(false);
            // The same object is loaded again, so its handlers stay attached.
            if (m_AdmobInterVideo) m_AdmobInterVideo->LoadAd(m_AdmobRequest);
            break;
        case MobInfo::InterLoadFailed:
            Later(m_AdmobInterVideoDelayTime, [this] {
                if (m_AdmobInterVideo) m_AdmobInterVideo->LoadAd(m_AdmobRequest);
            });
            m_AdmobInterVideoDelayTime *= 2;
            break;
        case MobInfo::InterLoaded: m_AdmobInterVideoDelayTime = 3; break;
        case MobInfo::BannerLoaded:
            m_AdmobBannerDelayTime = 3;
            m_AdmobBannerLoaded = true;
            break;
        case MobInfo::BannerLoadFailed:
            m_AdmobBannerLoaded = false;
            // The retry builds a whole new view. Coming from Later, it does not destroy the old
            // view from within that view's own failure callback.
            Later(m_AdmobBannerDelayTime, [this] { LoadAdmobBannerMed(); });
            m_AdmobBannerDelayTime *= 2;
            break;
    }
}

// Reacts to one ByteDance message. The three kinds of ad keep separate delays, so repeated banner
// failures do not slow the retries of the videos.
void AdManager::HandleByteDance(ByteDanceInfo info) {
    engine::EventLog::Emit("ad_event", {{"network", "bytedance"}, {"info", ByteDanceName(info)}});
    switch (info) {
        case ByteDanceInfo::BannerLoadFailed:
            // Captures this for the banner size worked out in Init; Later makes sure that the
            // manager still exists when it runs.
            Later(m_ByteDanceBannerDelayTime, [this] {
                ByteDanceManager::LoadBanner(AppConst::ByteDanceBannerID, int(m_ByteDanceBannerSize[0]),
                                             int(m_ByteDanceBannerSize[1]), 0, 0);
            });
            m_ByteDanceBannerDelayTime *= 2;
            break;
        case ByteDanceInfo::InterLoadFailed:
            // Needs nothing from this object, yet Later still skips it once the manager is gone.
            Later(m_ByteDanceVideoDelayTime, [] { ByteDanceManager::LoadInterVideo(AppConst::ByteDanceInterID, 1); });
            m_ByteDanceVideoDelayTime *= 2;
            break;
        case ByteDanceInfo::RewrdLoadFailed:
            Later(m_ByteDanceRewardDelayTime, [] { ByteDanceManager::LoadRewardVideo(AppConst::ByteDanceRewardVideoID, 1); });
            m_ByteDanceRewardDelayTime *= 2;
            break;
        case ByteDanceInfo::VideoStart: PauseGame(true); break;
        case ByteDanceInfo::VideoClose: PauseGame(false); break;
        case ByteDanceInfo::Reward:
            // Empty when the reward has already been paid, as with the second Reward of one video.
            // Cleared before the call for the same reason as in HandleMob.
            if (m_RewardVideoFinish) {
                Action fn = std::move(m_RewardVideoFinish);
                m_RewardVideoFinish = nullptr;
                fn();
            }
            break;
    }
}

}  // namespace quelt
