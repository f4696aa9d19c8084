/*
 * Passes vibration and screenshot sharing on to the host tool, with vibration subject to the
 * player's saved setting.
 */
#include "game/core/MyUtility.h"

#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "game/core/AppConst.h"
#include "game/core/Extension.h"
#include "game/data/GameDataManager.h"
#include "host/QueltTool.h"

namespace quelt {

void MyUtility::Shake(int) {
    // ToCBool accepts only the word true, so a stored "1" means off.
    if (!Extension::ToCBool(GameDataManager::GetSerializeData(SerializeFile::GameGlobal, AppConst::KeyShake, "True"))) return;
    host::QueltTool::Shake();
}

void MyUtility::Share() {
    host::QueltTool::Share("", "", engine::FileSystem::Join(engine::Application::PersistentDataPath(), "ScreenShot.jpg"));
}

}  // namespace quelt
