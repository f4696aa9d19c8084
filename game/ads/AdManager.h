#pragma once
// Runs the two ad networks side by side: ByteDance through the host activity (asked first, and only
// on Simplified Chinese systems) and AdMob through its client. Network events are reduced to small
// values, queued, and handled once per frame on the main thread: sound is muted while an ad plays,
// the reward callback runs, closed ads are reloaded and failed loads retried after a real-time wait
// that doubles on each failure. It also blocks play offline once level 4 is unlocked.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/scene/Component.h"
#include "host/admob/AdMobTypes.h"
#include "game/data/LanguageManager.h"

namespace engine { class Reflector; }
namespace host::admob {
class BannerView;
class InterstitialAd;
class RewardBasedVideoAd;
}

namespace quelt {

class AdManager : public engine::Behaviour {
public:
    using Action = std::function<void()>;
    enum class MobInfo {
        VideoStart = 0, RewardClosed = 1, Reward = 2, RewardLoadFailed = 3, RewardLoaded = 4,
        InterClosed = 5, InterLoadFailed = 6, InterLoaded = 7, BannerLoaded = 8, BannerLoadFailed = 9
    };
    enum class ByteDanceInfo { BannerLoadFailed = 0, InterLoadFailed = 1, RewrdLoadFailed = 2, VideoStart = 3, VideoClose = 4, Reward = 5 };

    static AdManager* Instance();
    AdManager();
    ~AdManager() override;

    void Init();
    bool ShowBannerMed();
    void HideBannerMed();
    void ShowInter();
    void ShowRewardAd(Action FinishCallBack);
    void PauseGame(bool value);
    void DelayPause(int time);

    // AdMob client callbacks (its worker thread): each only queues its value under the lock.
    void OnMobRewardStart(const void* sender, const host::admob::EventArgs& args);
    void OnMobRewardClosed(const void* sender, const host::admob::EventArgs& args);
    void OnMobReward(const void* sender, const host::admob::Reward& args);
    void OnMobRewardLoaded(const void* sender, const host::admob::EventArgs& args);
    void OnMobRewardLoadFailed(const void* sender, const host::admob::AdFailedToLoadEventArgs& args);
    void OnMobInterStart(const void* sender, const host::admob::EventArgs& args);
    void OnMobInterLoaded(const void* sender, const host::admob::EventArgs& args);
    void OnMobInterClosed(const void* sender, const host::admob::EventArgs& args);
    void OnMobInterLoadFailed(const void* sender, const host::admob::AdFailedToLoadEventArgs& args);
    void OnMobBannerMedLoaded(const void* sender, const host::admob::EventArgs& args);
    void OnMobBannerMedLoadFailed(const void* sender, const host::admob::AdFailedToLoadEventArgs& args);

    // Host messages for the ByteDance network (main thread), by these names.
    void OnByteDanceBannerLoadFailed(const std::string& codeId);
    void OnByteDanceInterVideoLoadFailed(const std::string& codeId);
    void OnByteDanceRewardVideoLoadFailed(const std::string& codeId);
    void OnByteDanceVideoStart(const std::string& codeId);
    void OnByteDanceVideoClose(const std::string& codeId);
    void OnByteDanceReward(const std::string& codeId);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Reflect(engine::Reflector& r);

    // Read by tests and the debug overlays.
    bool HasRewardCallback() const { return bool(m_RewardVideoFinish); }
    bool AdmobBannerLoaded() const { return m_AdmobBannerLoaded; }
    bool ShowPause() const { return m_ShowPause; }
    int AdmobBannerDelayTime() const { return m_AdmobBannerDelayTime; }
    int AdmobRewardVideoDelayTime() const { return m_AdmobRewardVideoDelayTime; }
    int AdmobInterVideoDelayTime() const { return m_AdmobInterVideoDelayTime; }
    int ByteDanceBannerDelayTime() const { return m_ByteDanceBannerDelayTime; }
    int ByteDanceRewardDelayTime() const { return m_ByteDanceRewardDelayTime; }
    int ByteDanceVideoDelayTime() const { return m_ByteDanceVideoDelayTime; }
    host::admob::BannerView* AdmobBanner() const { return m_AdmobBanner.get(); }
    host::admob::InterstitialAd* AdmobInter() const { return m_AdmobInterVideo.get(); }

private:
    void LoadAdmobBannerMed();
    void LoadAdmobRewardVideo();
    void LoadAdmobInter();
    void QueueMob(MobInfo info);
    void HandleMob(MobInfo info);
    void HandleByteDance(ByteDanceInfo info);
    // After `seconds` of real time, unless this manager is gone by then.
    void Later(int seconds, Action fn);
    void OpenNotice(LanguageID text);
    void UnbindReward();

    Action m_RewardVideoFinish;
    host::admob::AdRequest m_AdmobRequest;
    host::admob::RewardBasedVideoAd* m_AdmobRewardVideo = nullptr;
    std::unique_ptr<host::admob::InterstitialAd> m_AdmobInterVideo;
    std::unique_ptr<host::admob::BannerView> m_AdmobBanner;
    host::admob::AdSize m_AdmobBannerSize;
    std::deque<MobInfo> m_AdmobInfos;
    std::mutex m_AdmobInfosLock;
    bool m_AdmobBannerLoaded = false;
    int m_AdmobBannerDelayTime = 3;
    int m_AdmobRewardVideoDelayTime = 3;
    int m_AdmobInterVideoDelayTime = 3;
    std::deque<ByteDanceInfo> m_ByteDanceInfo;
    std::mutex m_ByteDanceInfoLock;
    float m_ByteDanceBannerSize[2] = {0, 0};
    int m_ByteDanceBannerDelayTime = 3;
    int m_ByteDanceRewardDelayTime = 3;
    int m_ByteDanceVideoDelayTime = 3;
    bool m_ShowPause = false;

    int m_RewardHandlers[5] = {0, 0, 0, 0, 0};
    int m_PauseListener = 0;
};

}  // namespace quelt
