/*
 * Brings the game up without a window and steps it frame by frame until its start window shows,
 * then hands the running player to the caller, who owns it. Program-wide state is reset before the
 * player is built.
 */
#include "bench/support/HeadlessGame.h"

#include "app/scenes/StartScenes.h"
#include "game/core/ProgramState.h"

namespace bench {

std::unique_ptr<engine::Player> StartHeadlessGame(const std::filesystem::path& data, int width, int height,
                                                  std::string& error) {
    std::filesystem::path streaming = std::filesystem::path(QUELT_BUILD_DIR) / "StreamingAssets";
    if (!std::filesystem::exists(streaming / "AssetBundles" / "Linux" / "Linux")) {
        error = "no content bundles in the build folder: build the `content` target first";
        return nullptr;
    }
    std::filesystem::create_directories(data);
    quelt::ResetProgramState();
    engine::PlayerOptions o;
    o.headless = true;
    o.width = width, o.height = height;
    o.settings.streamingAssetsPath = streaming.string();
    o.settings.persistentDataPath = data.string();
    auto player = std::make_unique<engine::Player>(o);
    app::BuildGameStartScene(*player);
    // Stops at the first frame that shows the window; the cap of 1200 frames turns a start that
    // hangs into an error.
    for (int i = 0; i < 1200 && !app::GameStartShown(); ++i) player->Frame();
    if (!app::GameStartShown()) {
        error = "the game did not start";
        return nullptr;
    }
    return player;
}

}  // namespace bench
