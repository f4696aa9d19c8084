#include "host/admob/MobileAds.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "host/admob/RewardBasedVideoAd.h"

namespace host::admob {

const char* AdKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner: return "banner";
        case AdKind::Interstitial: return "interstitial";
        case AdKind::Rewarded: return "rewarded";
    }
    return "?";
}

namespace {
using Clock = std::chrono::steady_clock;

struct Worker {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::multimap<Clock::time_point, std::function<void()>> tasks;
    int running = 0;
    bool stop = false;
    std::thread thread;
    std::thread::id id;

    void Loop() {
        std::unique_lock l(lock);
        while (true) {
            if (stop) break;
            if (tasks.empty()) {
                idle.notify_all();
                wake.wait(l);
                continue;
            }
            auto first = tasks.begin();
            if (first->first > Clock::now()) {
                // A copy: the task may be taken away (or the list cleared) while this waits.
                Clock::time_point due = first->first;
                idle.notify_all();
                wake.wait_until(l, due);
                continue;
            }
            std::function<void()> task = std::move(first->second);
            tasks.erase(first);
            ++running;
            l.unlock();
            task();  // never under the worker's lock: handlers take the game's queue lock
            l.lock();
            --running;
        }
        idle.notify_all();
    }
};

struct State {
    std::mutex lock;
    AdMobSettings settings;
    std::string appId;
    bool initialised = false;
    int loads[3] = {0, 0, 0};
    std::unique_ptr<Worker> worker;
    // Delayed tasks wait for the game's real time, not the wall clock: a headless run steps frames
    // faster than real time, and a load must take the same number of frames on every machine.
    std::multimap<double, std::function<void()>> held;
    engine::PhaseHook hook;  // releases the held tasks, on the engine they were posted on
    // The process ends with the worker stopped, never with a running thread object.
    ~State() {
        if (!worker) return;
        {
            std::lock_guard l(worker->lock);
            worker->stop = true;
            worker->tasks.clear();
        }
        worker->wake.notify_all();
        if (worker->thread.joinable()) worker->thread.join();
    }
};

State& S() {
    static State s;
    return s;
}

Worker& EnsureWorker() {
    State& s = S();
    std::lock_guard l(s.lock);
    if (!s.worker) {
        s.worker = std::make_unique<Worker>();
        Worker* w = s.worker.get();
        w->thread = std::thread([w] { w->Loop(); });
        w->id = w->thread.get_id();
    }
    return *s.worker;
}
}  // namespace

void MobileAds::Initialize(const std::string& appId) {
    State& s = S();
    {
        std::lock_guard l(s.lock);
        s.appId = appId;
        s.initialised = true;
    }
    engine::Log::Info("admob: initialised with " + appId + " (desktop house ads)");
}

bool MobileAds::IsInitialized() {
    std::lock_guard l(S().lock);
    return S().initialised;
}

std::string MobileAds::AppId() {
    std::lock_guard l(S().lock);
    return S().appId;
}

void MobileAds::Configure(const AdMobSettings& settings) {
    std::lock_guard l(S().lock);
    S().settings = settings;
}

AdMobSettings MobileAds::Settings() {
    std::lock_guard l(S().lock);
    return S().settings;
}

void MobileAds::Post(std::function<void()> task, double delaySeconds) {
    if (Settings().synchronous) {
        task();
        return;
    }
    engine::Engine* e = engine::Engine::TryCurrent();
    if (e && !OnWorkerThread()) {
        State& s = S();
        std::lock_guard l(s.lock);
        if (s.hook.GetEngine() != e) s.hook = e->AddPhaseHook(engine::FramePhase::Input, [] { ReleaseDue(); });
        if (delaySeconds > 0) {
            s.held.emplace(engine::Time::UnscaledTime() + delaySeconds, std::move(task));
            return;
        }
    }
    Worker& w = EnsureWorker();
    {
        std::lock_guard l(w.lock);
        auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, delaySeconds)));
        w.tasks.emplace(due, std::move(task));
    }
    w.wake.notify_all();
}

void MobileAds::ReleaseDue() {
    std::vector<std::function<void()>> due;
    {
        State& s = S();
        std::lock_guard l(s.lock);
        double now = engine::Time::UnscaledTime();
        while (!s.held.empty() && s.held.begin()->first <= now + 1e-9) {
            due.push_back(std::move(s.held.begin()->second));
            s.held.erase(s.held.begin());
        }
    }
    for (auto& task : due) Post(std::move(task), 0);
    // The events still come from the worker, but all that is due has come before this frame's
    // behaviours run: a frame sees the same events however busy the machine is. The handlers only
    // queue a value, so the wait is short; it is bounded so that a stuck handler cannot hang a frame.
    Worker* w;
    {
        std::lock_guard l(S().lock);
        w = S().worker.get();
    }
    if (!w || std::this_thread::get_id() == w->id) return;
    std::unique_lock l(w->lock);
    w->idle.wait_for(l, std::chrono::milliseconds(200), [w] {
        return w->stop || (w->running == 0 && (w->tasks.empty() || w->tasks.begin()->first > Clock::now()));
    });
}

void MobileAds::WaitIdle() {
    Worker* w;
    {
        std::lock_guard l(S().lock);
        w = S().worker.get();
    }
    if (!w) return;
    if (std::this_thread::get_id() == w->id) {
        engine::Log::Error("admob: WaitIdle called on the worker thread");
        return;
    }
    std::unique_lock l(w->lock);
    w->idle.wait(l, [w] { return (w->tasks.empty() && w->running == 0) || w->stop; });
}

bool MobileAds::NextLoadFills(AdKind kind) {
    std::lock_guard l(S().lock);
    int attempt = S().loads[int(kind)]++;
    const AdFill& f = S().settings.For(kind);
    return attempt >= f.failuresBeforeFill && f.fill;
}

int MobileAds::LoadCount(AdKind kind) {
    std::lock_guard l(S().lock);
    return S().loads[int(kind)];
}

bool MobileAds::OnWorkerThread() {
    std::lock_guard l(S().lock);
    return S().worker && S().worker->id == std::this_thread::get_id();
}

void MobileAds::Shutdown() {
    std::unique_ptr<Worker> w;
    {
        std::lock_guard l(S().lock);
        w = std::move(S().worker);
    }
    if (w) {
        {
            std::lock_guard l(w->lock);
            w->stop = true;
            w->tasks.clear();
        }
        w->wake.notify_all();
        if (w->thread.joinable()) w->thread.join();
    }
    RewardBasedVideoAd::Instance().ResetForTests();
    std::lock_guard l(S().lock);
    S().held.clear();
    S().hook.Reset();
    S().settings = AdMobSettings{};
    S().appId.clear();
    S().initialised = false;
    for (int& n : S().loads) n = 0;
}

}  // namespace host::admob
