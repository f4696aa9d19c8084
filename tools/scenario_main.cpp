// Runs the real player headless from a scenario script and prints one JSON line per event.
//   quelt_scenario <script> [--data-dir DIR] [--fresh] [--shots DIR] [--demo]
// --fresh empties the data folder first, as on a new install.
// Exit status: 0 all expects held, 1 an expect failed, 2 a bad script or bad arguments.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/scenes/StartScenes.h"
#include "game/core/ProgramState.h"
#include "game/data/GameDataManager.h"
#include "game/levels/LevelBase.h"
#include "game/ui/WindowManager.h"
#include "game/ui/Window_Game.h"
#include "tools/scenario/ScenarioRunner.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quelt_scenario <script> [--data-dir DIR] [--shots DIR] [--demo]\n");
        return 2;
    }
    scenario::RunnerOptions options;
    bool demo = false, fresh = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--data-dir" && i + 1 < argc) options.dataDir = argv[++i];
        else if (a == "--shots" && i + 1 < argc) options.screenshotDir = argv[++i];
        else if (a == "--demo") demo = true;
        else if (a == "--fresh") fresh = true;
        else {
            std::fprintf(stderr, "quelt_scenario: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (fresh && !options.dataDir.empty()) std::filesystem::remove_all(options.dataDir);
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "quelt_scenario: cannot read %s\n", argv[1]);
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    scenario::ScenarioRunner runner(options, [demo](engine::Player& p) {
        if (demo) app::BuildDemoScene(p);
        else app::BuildGameStartScene(p);
    }, std::cout);
    runner.SetRestartHook(quelt::ResetProgramState);
    runner.SetOpenLevelHook([](int index, const std::string& templateName) {
        const auto* row = quelt::GameDataManager::GetData("LevelInfo", std::to_string(index));
        auto* windows = quelt::WindowManager::Instance();
        if (!row || row->size() < 2 || !windows) return false;
        auto* game = windows->OpenWindow<quelt::Window_Game>(quelt::WindowName::Window_Game);
        if (!game) return false;
        windows->CloseWindow(quelt::WindowName::Window_Start);
        game->OpenLevel(index, templateName.empty() ? (*row)[1] : templateName);
        return game->LevelNow() != nullptr;
    });
    return runner.Run(scenario::ParseScript(text.str()));
}
