// Runs the real player headless from a scenario script and prints one JSON line per event.
//   quelt_scenario <script> [--data-dir DIR] [--fresh] [--shots DIR] [--demo] [--verbose] [--help]
// Without --data-dir the run saves into a new empty folder, removed at the end, so a scripted run
// never touches the player's own saves.
// Exit status: 0 all commands ran and all expects held, 1 a command or an expect failed, 2 a bad
// script or bad arguments.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "app/scenes/StartScenes.h"
#include "engine/core/Log.h"
#include "game/core/GameManager.h"
#include "game/core/ProgramState.h"
#include "game/data/GameDataManager.h"
#include "game/levels/LevelBase.h"
#include "game/ui/WindowManager.h"
#include "game/ui/Window_Game.h"
#include "tools/scenario/ScenarioRunner.h"

namespace {

constexpr const char* kUsage =
    "usage: quelt_scenario <script> [options]\n"
    "  --data-dir DIR  the save folder (default: a new empty folder, removed at the end)\n"
    "  --fresh         empty the --data-dir folder first, as on a new install\n"
    "  --shots DIR     where relative screenshot paths go (default: the current folder)\n"
    "  --demo          run the engine demo scene instead of the game\n"
    "  --verbose       print the routine log lines on stderr too (warnings and errors always show)\n"
    "  -h, --help      this text\n"
    "Prints one JSON line per event on stdout. Exit status: 0 every command ran and every expect\n"
    "held, 1 a command or an expect failed, 2 a bad script or bad arguments.\n";

// Returns the exit status for bad arguments, so main can print and leave in one statement.
int BadUsage(const std::string& what) {
    std::fprintf(stderr, "quelt_scenario: %s\n%s", what.c_str(), kUsage);
    return 2;
}

// A new empty folder under the system's temporary folder; empty on failure.
std::string MakeTemporaryFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    // Falls back to a fixed folder when the system's one cannot be found; mkdtemp still decides
    // whether it is usable.
    if (ec) base = "/tmp";
    std::string pattern = (base / "quelt-scenario-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, which is why pattern is a writable
    // string and is what gets returned.
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

// Works in stages: arguments, script text, save folder, run, clean-up. Arguments and the script
// file are checked before the save folder is touched, so a mistyped option neither creates nor
// empties one.
int main(int argc, char** argv) {
    scenario::RunnerOptions options;
    std::string script;
    bool demo = false, fresh = false, verbose = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the value, so the loop does not take it for the script name. An empty value
        // is refused because an empty dataDir means that no folder was given. On nullptr the
        // message is already printed and the caller just returns 2.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                BadUsage(a + " wants " + what + ", got nothing");
                return nullptr;
            }
            return argv[++i];
        };
        // Help ends the run at once, whatever arguments follow it.
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--data-dir") {
            const char* v = value("a folder");
            if (!v) return 2;
            options.dataDir = v;
        } else if (a == "--shots") {
            const char* v = value("a folder");
            if (!v) return 2;
            options.screenshotDir = v;
        } else if (a == "--demo") {
            demo = true;
        } else if (a == "--fresh") {
            fresh = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (!a.empty() && a[0] == '-') {
            return BadUsage("unknown option " + a);
        } else if (script.empty()) {
            script = a;
        } else {
            return BadUsage("one script at a time, got " + script + " and " + a);
        }
    }
    if (script.empty()) return BadUsage("no script given");
    std::ifstream in(script);
    if (!in) {
        std::fprintf(stderr, "quelt_scenario: cannot read %s\n", script.c_str());
        return 2;
    }
    std::stringstream text;
    // An empty file leaves text empty, which parses as a script with no commands.
    text << in.rdbuf();

    // The JSON lines on stdout carry the warnings and errors; stderr echoes them, and the routine
    // lines only when asked for.
    engine::Log::SetEchoLevel(verbose ? engine::LogType::Log : engine::LogType::Warning);
    // Set only when this run made the folder itself. The clean-up at the end tests it, so a folder
    // named with --data-dir is not removed there.
    std::string temporary;
    if (options.dataDir.empty()) {
        temporary = MakeTemporaryFolder();
        if (temporary.empty()) {
            std::fprintf(stderr, "quelt_scenario: cannot make a temporary save folder; give one with --data-dir\n");
            return 2;
        }
        // From here on there is no early return on this path, so the clean-up below is reached.
        options.dataDir = temporary;
        std::fprintf(stderr, "quelt_scenario: no --data-dir: saving in the new empty folder %s (removed at the end%s)\n",
                     temporary.c_str(), fresh ? "; --fresh has nothing more to empty" : "");
    } else if (fresh) {
        std::error_code ec;
        // Deletes the folder itself along with its contents. A folder that does not exist is no
        // error, so --fresh also works on a first run.
        std::filesystem::remove_all(options.dataDir, ec);
        if (ec) {
            std::fprintf(stderr, "quelt_scenario: --fresh cannot empty %s: %s\n", options.dataDir.c_str(),
                         ec.message().c_str());
            return 2;
        }
    }

    // Lives outside the block so that it outlasts the runner: the runner and its player are
    // destroyed at the closing brace, before the temporary folder they save into is deleted.
    int result;
    {
        // The lambda builds into whichever player it is handed and holds nothing but the demo
        // flag, so it can serve again for the player made by a restart.
        scenario::ScenarioRunner runner(options, [demo](engine::Player& p) {
            if (demo) app::BuildDemoScene(p);
            else app::BuildGameStartScene(p);
        }, std::cout);
        runner.SetRestartHook(quelt::ResetProgramState);
        if (!demo)
            runner.SetReadyCheck([] {
                // Looked up on every call instead of being kept, since the instance can be null
                // early on and a restart resets the program's singletons.
                const quelt::GameManager* game = quelt::GameManager::Instance();
                return game && game->IsInitialised();
            });
        runner.SetOpenLevelHook([](int index, const std::string& templateName) {
            const auto* row = quelt::GameDataManager::GetData("LevelInfo", std::to_string(index));
            auto* windows = quelt::WindowManager::Instance();
            // All of this is checked before any window changes, so an unknown index leaves the
            // screen as it was. The size test guards the read of column 1, the template name,
            // below.
            if (!row || row->size() < 2 || !windows) return false;
            auto* game = windows->OpenWindow<quelt::Window_Game>(quelt::WindowName::Window_Game);
            if (!game) return false;
            // Closed only once the game window is there, so a failed open keeps the start window.
            windows->CloseWindow(quelt::WindowName::Window_Start);
            game->OpenLevel(index, templateName.empty() ? (*row)[1] : templateName);
            // Success is judged by whether the window now has a level. On failure here the windows
            // have already been switched.
            return game->LevelNow() != nullptr;
        });
        // The parse result goes in unchecked, because Run itself answers a bad script with 2.
        result = runner.Run(scenario::ParseScript(text.str()));
    }
    if (!temporary.empty()) {
        std::error_code ec;
        // The error_code form does not throw on a failed removal, and ec is ignored, so leftovers
        // do not change the exit status.
        std::filesystem::remove_all(temporary, ec);
    }
    return result;
}
