#pragma once
// The host activity's side of the ByteDance bridge, on the desktop. The game calls its eight
// methods by name with Java-like arguments (as through the engine's bridge to an Android activity);
// the activity answers show calls at once and reports everything else later as messages to a
// named scene object, delivered on the main thread in a frame hook (like a host message on a
// phone). It serves the same house ads as the AdMob stand-in.
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/Object.h"
#include "host/admob/AdMobTypes.h"
#include "host/admob/HouseAdOverlay.h"

namespace host::bytedance {

using JavaArg = std::variant<std::string, int, bool>;

struct ByteDanceSettings {
    admob::AdFill banner, interstitial, rewarded;
    float latencySeconds = 0.5f;  // real time of the game between a load and its outcome
    float videoSeconds = 5;
    std::string messageObject = "GameManager";  // the scene object that receives the messages
};

class HostActivity {
public:
    // The current activity (one per process), as the engine's player class hands it out.
    static HostActivity& Current();

    void Call(const std::string& method, const std::vector<JavaArg>& args);
    bool CallBool(const std::string& method, const std::vector<JavaArg>& args);

    void Configure(const ByteDanceSettings& settings) { m_Settings = settings; }
    const ByteDanceSettings& Settings() const { return m_Settings; }
    // Every call the game made, as "Method(arg, arg)", for tests.
    const std::vector<std::string>& CallLog() const { return m_CallLog; }
    bool IsInitialised() const { return m_Initialised; }
    admob::HouseAdOverlay* Video() const { return m_Video.Get(); }

    // Runs due loads and delivers queued messages (the frame hook calls it).
    void Pump();
    void ResetForTests();

private:
    HostActivity() = default;
    struct Slot {
        std::string codeId;
        admob::AdKind kind = admob::AdKind::Banner;
        bool loading = false;
        bool loaded = false;
        double dueAt = 0;
        int attempts = 0;
        int width = 0, height = 0;
    };
    Slot& SlotFor(const std::string& codeId, admob::AdKind kind);
    void StartLoad(Slot& slot);
    bool ShowVideo(const std::string& codeId, admob::AdKind kind);
    void Send(const std::string& method, const std::string& arg);
    void EnsureHook();
    static double Now();

    ByteDanceSettings m_Settings;
    bool m_Initialised = false;
    std::vector<Slot> m_Slots;
    std::vector<std::pair<std::string, std::string>> m_Outbox;
    std::vector<std::string> m_CallLog;
    engine::Ref<admob::HouseAdOverlay> m_Banner;
    engine::Ref<admob::HouseAdOverlay> m_Video;
    engine::PhaseHook m_Hook;  // Pump on the engine the game runs on
};

}  // namespace host::bytedance
