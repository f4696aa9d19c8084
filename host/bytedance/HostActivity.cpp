/*
 * Answers ad calls made by method name with loosely typed arguments, and sends replies back as
 * named messages to a scene object. Call and CallBool log a call, check it against a signature and
 * change the slot for that unit and ad kind. Pump, hooked to the input phase of the frame,
 * finishes loads that are due and then delivers the queued messages. Time comes from the engine,
 * and this code starts no thread of its own.
 */
#include "host/bytedance/HostActivity.h"

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/templates/ComponentRegistry.h"

namespace host::bytedance {

namespace {
// Tries string, then int, and takes the rest as bool; std::get throws on any other type, so a new
// kind of argument needs its own branch here.
std::string ArgText(const JavaArg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return "\"" + *s + "\"";
    if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    return std::get<bool>(a) ? "true" : "false";
}

// The argument kinds each method takes: s string, i int, b boolean.
const char* Signature(const std::string& method) {
    // Every signature starts with s, which is what lets Call and CallBool read args[0] as a string
    // once Matches has passed.
    if (method == "Init") return "ssb";
    if (method == "LoadBanner") return "siiii";
    if (method == "LoadRewardVideoAd" || method == "LoadInteractionAd") return "si";
    if (method == "ShowBanner" || method == "HideBanner" || method == "ShowInterVideo" || method == "ShowRewardVideo") return "s";
    return nullptr;
}

// The length test comes first because it keeps sig[i] in range below. For "si", a string and an
// int pass, while a lone string or a string and a bool fail.
bool Matches(const char* sig, const std::vector<JavaArg>& args) {
    if (std::string(sig).size() != args.size()) return false;
    for (size_t i = 0; i < args.size(); ++i) {
        char k = sig[i];
        if ((k == 's' && !std::holds_alternative<std::string>(args[i])) || (k == 'i' && !std::holds_alternative<int>(args[i])) ||
            (k == 'b' && !std::holds_alternative<bool>(args[i])))
            return false;
    }
    return true;
}
}  // namespace

HostActivity& HostActivity::Current() {
    static HostActivity activity;
    return activity;
}

// Reads 0 when no engine runs, so a load started then falls due once the engine's unscaled time
// reaches latencySeconds.
double HostActivity::Now() { return engine::Engine::TryCurrent() ? engine::Time::UnscaledTime() : 0.0; }

// Cheap to repeat: it does nothing while the hook is already on the current engine, and hooks
// again after the engine has changed.
void HostActivity::EnsureHook() {
    engine::Engine* e = engine::Engine::TryCurrent();
    if (!e || e == m_Hook.GetEngine()) return;
    m_Hook = e->AddPhaseHook(engine::FramePhase::Input, [this] { Pump(); });
}

// Adds a slot when none matches, so even a Show for a unit that was never loaded leaves one
// behind. The same codeId under two kinds gives two separate slots.
HostActivity::Slot& HostActivity::SlotFor(const std::string& codeId, admob::AdKind kind) {
    for (Slot& s : m_Slots)
        if (s.codeId == codeId && s.kind == kind) return s;
    m_Slots.push_back({});
    m_Slots.back().codeId = codeId;
    m_Slots.back().kind = kind;
    return m_Slots.back();
}

// Loading again gives up an ad that was ready and restarts the wait. With Now() at 10 and a
// latency of 0.5, the slot is settled by the first Pump at 10.5 or later.
void HostActivity::StartLoad(Slot& slot) {
    slot.loading = true;
    slot.loaded = false;
    slot.dueAt = Now() + m_Settings.latencySeconds;
}

void HostActivity::Call(const std::string& method, const std::vector<JavaArg>& args) {
    std::string line = method + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + ArgText(args[i]);
    // Logged before the check, so refused calls appear in the log too.
    m_CallLog.push_back(line + ")");
    const char* sig = Signature(method);
    if (!sig || !Matches(sig, args)) {
        engine::Log::Error("bytedance host: no method " + line + ")");
        return;
    }
    EnsureHook();
    const std::string& codeId = std::get<std::string>(args[0]);
    if (method == "Init") {
        m_Initialised = true;
        engine::Log::Info("bytedance host: initialised for " + codeId);
    } else if (method == "LoadBanner") {
        Slot& s = SlotFor(codeId, admob::AdKind::Banner);
        s.width = std::get<int>(args[1]);
        s.height = std::get<int>(args[2]);
        StartLoad(s);
    } else if (method == "LoadRewardVideoAd") {
        StartLoad(SlotFor(codeId, admob::AdKind::Rewarded));
    } else if (method == "LoadInteractionAd") {
        StartLoad(SlotFor(codeId, admob::AdKind::Interstitial));
    } else if (method == "HideBanner") {
        // The card is only deactivated and its slot stays loaded, so ShowBanner can bring it back
        // without a new load. All units share this one card, so the codeId plays no part here.
        if (auto* b = m_Banner.Get()) b->GetGameObject()->SetActive(false);
    } else {
        // Only the Show methods get this far; their boolean result is dropped.
        CallBool(method, args);
    }
}

bool HostActivity::CallBool(const std::string& method, const std::vector<JavaArg>& args) {
    // Call has already logged its line when it forwards here, so an entry is added only if the
    // last one is for another method.
    if (m_CallLog.empty() || m_CallLog.back().rfind(method + "(", 0) != 0) {
        std::string line = method + "(";
        for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + ArgText(args[i]);
        m_CallLog.push_back(line + ")");
    }
    const char* sig = Signature(method);
    if (!sig || !Matches(sig, args) || method.rfind("Show", 0) != 0) {
        engine::Log::Error("bytedance host: no boolean method " + method + " with these arguments");
        return false;
    }
    EnsureHook();
    const std::string& codeId = std::get<std::string>(args[0]);
    if (method == "ShowBanner") {
        // Unlike a video, a banner does not use up its load: the slot stays loaded and can be
        // shown repeatedly.
        Slot& s = SlotFor(codeId, admob::AdKind::Banner);
        if (!s.loaded) return false;
        if (!m_Banner) {
            // The banner size comes in pixels of the device; the card is drawn at the medium rectangle.
            m_Banner = admob::HouseAdOverlay::CreateBanner(300, 250, "HouseAdBannerCN");
        }
        // Needed for a new card as well, since CreateBanner returns it hidden.
        if (auto* b = m_Banner.Get()) b->GetGameObject()->SetActive(true);
        engine::EventLog::Emit("ad_banner_shown", {{"unit", codeId}});
        return true;
    }
    if (method == "ShowInterVideo") return ShowVideo(codeId, admob::AdKind::Interstitial);
    return ShowVideo(codeId, admob::AdKind::Rewarded);
}

// Returns false if the slot has nothing loaded or a video is still up, whichever unit or kind that
// video belongs to.
bool HostActivity::ShowVideo(const std::string& codeId, admob::AdKind kind) {
    Slot& s = SlotFor(codeId, kind);
    if (!s.loaded || m_Video) return false;
    s.loaded = false;
    bool rewarded = kind == admob::AdKind::Rewarded;
    // Queued before the video is created, so the start message is ahead of any reward or close
    // message in the outbox.
    Send("OnByteDanceVideoStart", codeId);
    engine::EventLog::Emit(rewarded ? "ad_reward_video_shown" : "ad_interstitial_shown", {{"unit", codeId}});
    // The callbacks run long after this call, so they copy codeId, which is a reference into the
    // caller's arguments. For the same reason the close callback looks its slot up again instead
    // of keeping s.
    m_Video = admob::HouseAdOverlay::PlayVideo(
        rewarded, m_Settings.videoSeconds,
        [this, codeId, rewarded] {
            if (rewarded) Send("OnByteDanceReward", codeId);
        },
        [this, codeId, kind] {
            Send("OnByteDanceVideoClose", codeId);
            // The activity fetches the next video of the slot by itself; the game never reloads it.
            StartLoad(SlotFor(codeId, kind));
        },
        rewarded ? "HouseAdRewardedCN" : "HouseAdInterstitialCN");
    return true;
}

// Only queues. Pump delivers in order, so the game does not receive a message in the middle of the
// call that caused it.
void HostActivity::Send(const std::string& method, const std::string& arg) { m_Outbox.emplace_back(method, arg); }

void HostActivity::Pump() {
    double now = Now();
    for (Slot& s : m_Slots) {
        // The small tolerance keeps rounding in the summed times from pushing a load that is due
        // now to the next frame.
        if (!s.loading || now + 1e-9 < s.dueAt) continue;
        s.loading = false;
        const admob::AdFill& fill = s.kind == admob::AdKind::Banner         ? m_Settings.banner
                                    : s.kind == admob::AdKind::Interstitial ? m_Settings.interstitial
                                                                            : m_Settings.rewarded;
        // The attempt is counted even when fill is off, because the increment is evaluated first.
        // With failuresBeforeFill at 2, attempts 0 and 1 fail and the third succeeds if fill is
        // set. The count is per slot, not per kind.
        bool ok = s.attempts++ >= fill.failuresBeforeFill && fill.fill;
        s.loaded = ok;
        if (!ok) {
            // Only failures are reported; the network never reports a load success.
            Send(s.kind == admob::AdKind::Banner         ? "OnByteDanceBannerLoadFailed"
                 : s.kind == admob::AdKind::Interstitial ? "OnByteDanceInterVideoLoadFailed"
                                                         : "OnByteDanceRewardVideoLoadFailed",
                 s.codeId);
        }
    }
    if (m_Outbox.empty()) return;
    std::vector<std::pair<std::string, std::string>> out;
    // Receivers may call back into this object and queue more messages. Those go into the emptied
    // outbox and wait for the next Pump, while this loop walks its own list.
    out.swap(m_Outbox);
    engine::Engine* e = engine::Engine::TryCurrent();
    engine::GameObject* target = e ? e->GetScene().FindByPath(m_Settings.messageObject) : nullptr;
    for (auto& [method, arg] : out) {
        bool delivered = false;
        if (target) {
            // Every component that has a method of this name taking a string gets the message, so
            // one message can be handled more than once. One that finds no receiver is logged and
            // dropped, not kept for later.
            for (auto& c : target->Components()) {
                const engine::ComponentType* type = engine::ComponentRegistry::Instance().TypeOf(c.get());
                if (!type) continue;
                auto m = type->methods.find(method);
                if (m == type->methods.end() || m->second.arg != engine::CallArg::Kind::String) continue;
                engine::CallArg a;
                a.kind = engine::CallArg::Kind::String;
                a.s = arg;
                m->second.invoke(c.get(), a);
                delivered = true;
            }
        }
        if (!delivered)
            engine::Log::Warning("bytedance host: message " + method + " found no receiver on \"" + m_Settings.messageObject + "\"");
    }
}

void HostActivity::ResetForTests() {
    m_Hook.Reset();
    m_Settings = ByteDanceSettings{};
    m_Initialised = false;
    m_Slots.clear();
    m_Outbox.clear();
    m_CallLog.clear();
    // The overlays are destroyed only while an engine is current; without one, just the references
    // are dropped.
    if (engine::Engine::TryCurrent()) {
        if (auto* b = m_Banner.Get()) engine::Object::Destroy(b->GetGameObject());
        if (auto* v = m_Video.Get()) engine::Object::Destroy(v->GetGameObject());
    }
    m_Banner = nullptr;
    m_Video = nullptr;
}

}  // namespace host::bytedance
