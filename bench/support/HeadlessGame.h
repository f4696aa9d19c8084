#pragma once
// The game as the benchmarks take it: headless, on the build's bundles, saving into `data`, played
// until its start window is up (GameManager initialised). Null, with the reason in `error`, when
// the bundles are not built or the game does not start.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/runtime/Player.h"

namespace bench {

std::unique_ptr<engine::Player> StartHeadlessGame(const std::filesystem::path& data, int width, int height,
                                                  std::string& error);

}  // namespace bench
