#pragma once
// Values and events of the desktop AdMob client: the request, sizes, event arguments, and the
// settings that decide fill, load failures and latency (tests script them).
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace host::admob {

// A request with no options; every load takes one.
struct AdRequest {
    static AdRequest Default() { return {}; }
};

struct AdSize {
    int width = 0;
    int height = 0;
    static AdSize MediumRectangle() { return {300, 250}; }
};

enum class AdPosition { Center, Top, Bottom };

struct EventArgs {};
struct AdFailedToLoadEventArgs : EventArgs {
    std::string Message;
};
struct Reward : EventArgs {
    std::string Type = "coins";
    double Amount = 1;
};

// An event as the client raises it. Handlers run on the client's worker thread while the event's
// lock is held, so removing a handler guarantees it is not running and will not run again.
template <class Args>
class AdEvent {
public:
    using Handler = std::function<void(const void* sender, const Args& args)>;
    int Add(Handler h) {
        std::lock_guard lock(m_Lock);
        m_Handlers[m_Next] = std::move(h);
        return m_Next++;
    }
    void Remove(int id) {
        std::lock_guard lock(m_Lock);
        m_Handlers.erase(id);
    }
    void Clear() {
        std::lock_guard lock(m_Lock);
        m_Handlers.clear();
    }
    void Raise(const void* sender, const Args& args) {
        std::lock_guard lock(m_Lock);
        for (auto& [id, h] : m_Handlers) h(sender, args);
    }
    int Count() {
        std::lock_guard lock(m_Lock);
        return int(m_Handlers.size());
    }

private:
    std::mutex m_Lock;
    std::map<int, Handler> m_Handlers;
    int m_Next = 1;
};

enum class AdKind { Banner = 0, Interstitial = 1, Rewarded = 2 };
const char* AdKindName(AdKind kind);

// Whether loads of one kind of ad succeed: the first `failuresBeforeFill` loads fail, then every
// load fills when `fill` is set ("no fill" otherwise).
struct AdFill {
    bool fill = true;
    int failuresBeforeFill = 0;
};

struct AdMobSettings {
    AdFill banner, interstitial, rewarded;
    double latencySeconds = 0.4;  // real time of the game between a load and its event
    float videoSeconds = 5;       // length of a house video, in real time of the game
    // Events are raised inside the call that causes them, on the calling thread (unit tests that
    // want no thread at all); otherwise from the client's worker thread.
    bool synchronous = false;
    AdFill& For(AdKind kind) { return kind == AdKind::Banner ? banner : kind == AdKind::Interstitial ? interstitial : rewarded; }
};

}  // namespace host::admob
