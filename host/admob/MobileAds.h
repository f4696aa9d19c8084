#pragma once
// The desktop AdMob client: initialisation, the settings, and the worker thread every event comes
// from (as on a phone, where the SDK calls back on its own thread). Ads are house ads drawn by
// the engine above everything (HouseAdOverlay).
#include <functional>
#include <memory>
#include <string>

#include "host/admob/AdMobTypes.h"

namespace host::admob {

class MobileAds {
public:
    static void Initialize(const std::string& appId);
    static bool IsInitialized();
    static std::string AppId();

    static void Configure(const AdMobSettings& settings);
    static AdMobSettings Settings();

    // One load of an ad of `kind`: after the configured latency, on the worker thread, the ad's
    // core is marked loaded and its loaded event raised, or its failed event with "No fill".
    // `Core` has `loaded`, `loadedEvent` and `failedEvent`; a core that is gone hears nothing.
    template <class Core>
    static void PostLoad(const std::shared_ptr<Core>& core, AdKind kind) {
        core->loaded = false;
        std::weak_ptr<Core> weak = core;
        Post([weak, kind] {
            std::shared_ptr<Core> c = weak.lock();
            if (!c) return;
            if (NextLoadFills(kind)) {
                c->loaded = true;
                c->loadedEvent.Raise(c.get(), {});
            } else {
                AdFailedToLoadEventArgs a;
                a.Message = "No fill";
                c->failedEvent.Raise(c.get(), a);
            }
        }, Settings().latencySeconds);
    }

    // Runs `task` on the worker thread after `delaySeconds` of the game's real time (the wall
    // clock when no engine runs; at once, on this thread, in synchronous mode).
    static void Post(std::function<void()> task, double delaySeconds);
    // Hands the delayed tasks that are due to the worker; runs at the start of every frame.
    static void ReleaseDue();
    // Blocks until every task handed to the worker so far (and every task those posted) has run:
    // the hand-off point for tests that use the real thread. Delayed tasks not yet due wait on.
    static void WaitIdle();
    // Counts the attempt and says whether this load of `kind` fills.
    static bool NextLoadFills(AdKind kind);
    static int LoadCount(AdKind kind);
    // True on the worker thread (tests check where events come from).
    static bool OnWorkerThread();

    // Stops the worker and puts settings, counts and the shared rewarded video back to the start.
    static void Shutdown();
};

}  // namespace host::admob
