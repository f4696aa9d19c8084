/*
 * Passes ad requests to the host activity as calls by method name, with the caller's ids and
 * layout values as arguments. Init reads the system language and keeps the answer in CN, which
 * gates the load, show and hide calls. CN starts false, so those calls do nothing until Init has
 * run. The state is static and shared by the whole process.
 */
#include "game/ads/ByteDanceManager.h"

#include "engine/platform/Application.h"
#include "host/bytedance/HostActivity.h"

namespace quelt {

bool ByteDanceManager::CN = false;
host::bytedance::HostActivity* ByteDanceManager::jo = nullptr;

host::bytedance::HostActivity* ByteDanceManager::Activity() {
    // Fetched once, on every device, the first time the class is used.
    if (!jo) jo = &host::bytedance::HostActivity::Current();
    return jo;
}

void ByteDanceManager::Init(const std::string& appId, const std::string& appName, bool debugMode) {
    // Called for its side effect: the branch below uses jo directly, so it must be set first.
    Activity();
    // The language is read only here, so a later change of system language has no effect until
    // Init runs again.
    CN = engine::Application::GetSystemLanguage() == engine::SystemLanguage::ChineseSimplified;
    if (CN) jo->Call("Init", {appId, appName, debugMode});
}

void ByteDanceManager::LoadBanner(const std::string& codeId, int width, int height, int horizontal, int vertical) {
    if (!CN) return;
    Activity()->Call("LoadBanner", {codeId, width, height, horizontal, vertical});
}

void ByteDanceManager::LoadRewardVideo(const std::string& codeId, int orientation) {
    if (!CN) return;
    Activity()->Call("LoadRewardVideoAd", {codeId, orientation});
}

void ByteDanceManager::LoadInterVideo(const std::string& codeId, int orientation) {
    if (!CN) return;
    Activity()->Call("LoadInteractionAd", {codeId, orientation});
}

bool ByteDanceManager::ShowBanner(const std::string& codeId) {
    // The caller sees the same false as when the host itself answers no.
    if (!CN) return false;
    return Activity()->CallBool("ShowBanner", {codeId});
}

void ByteDanceManager::HideBanner(const std::string& codeId) {
    if (!CN) return;
    Activity()->Call("HideBanner", {codeId});
}

bool ByteDanceManager::ShowInter(const std::string& codeId) {
    if (!CN) return false;
    return Activity()->CallBool("ShowInterVideo", {codeId});
}

bool ByteDanceManager::ShowReward(const std::string& codeId) {
    if (!CN) return false;
    return Activity()->CallBool("ShowRewardVideo", {codeId});
}

void ByteDanceManager::ResetForTests() {
    CN = false;
    jo = nullptr;
}

}  // namespace quelt
