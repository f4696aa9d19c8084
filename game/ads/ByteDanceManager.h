#pragma once
// The game's side of the ByteDance bridge: the network lives in the host activity, and every ad
// operation is one named method call on it. Only a system set to Simplified Chinese uses it; while
// CN is false nothing reaches the host and every show answers false.
#include <string>

namespace host::bytedance { class HostActivity; }

namespace quelt {

class ByteDanceManager {
public:
    static void Init(const std::string& appId, const std::string& appName, bool debugMode);
    static void LoadBanner(const std::string& codeId, int width, int height, int horizontal, int vertical);
    static void LoadRewardVideo(const std::string& codeId, int orientation);
    static void LoadInterVideo(const std::string& codeId, int orientation);
    static bool ShowBanner(const std::string& codeId);
    static void HideBanner(const std::string& codeId);
    static bool ShowInter(const std::string& codeId);
    static bool ShowReward(const std::string& codeId);

    static bool CN;
    // Back to "never initialised" (tests run several starts in one process).
    static void ResetForTests();

private:
    static host::bytedance::HostActivity* Activity();
    static host::bytedance::HostActivity* jo;
};

}  // namespace quelt
