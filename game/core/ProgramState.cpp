/*
 * Resets the ByteDance manager first, then the current host activity, and finally shuts down the
 * mobile ads.
 */
#include "game/core/ProgramState.h"

#include "game/ads/ByteDanceManager.h"
#include "host/admob/MobileAds.h"
#include "host/bytedance/HostActivity.h"

namespace quelt {

void ResetProgramState() {
    ByteDanceManager::ResetForTests();
    host::bytedance::HostActivity::Current().ResetForTests();
    host::admob::MobileAds::Shutdown();
}

}  // namespace quelt
