#pragma once
// Runs a scenario script against a headless Player and prints what happens as JSON lines:
//   {"frame":12,"t":0.2,"event":"window_opened","name":"Window_Start"}
// Every EventLog event is printed, and every error or warning logged. A failed expect prints
// {"event":"expect_failed","line":7,...} and ends the run with a non-zero result.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "tools/scenario/ScenarioScript.h"

namespace engine {
class Player;
class GameObject;
}

namespace scenario {

struct RunnerOptions {
    int width = 1080;
    int height = 1920;
    std::string dataDir;        // persistent-data folder (made fresh by the caller)
    std::string screenshotDir;  // relative screenshot paths go here ("" = current folder)
    bool quiet = false;         // no JSON lines (tests read Events() instead)
};

class ScenarioRunner {
public:
    // `startScene` builds the start scene inside the player (the game, or the engine demo).
    ScenarioRunner(RunnerOptions options, std::function<void(engine::Player&)> startScene, std::ostream& out);
    ~ScenarioRunner();

    // 0 when every command ran and every expect held; 1 on a failed command or expect (the run
    // stops there); 2 on a bad script.
    int Run(const Script& script);
    const std::vector<nlohmann::json>& Events() const { return m_Events; }
    engine::Player* GetPlayer() { return m_Player.get(); }

    // "Root/Child" from a scene root, or from any object whose name is unique.
    static engine::GameObject* FindObject(const std::string& path);
    // Run between the old player and the new one on `restart`: static state of the program
    // (the game's stores and singletons) goes back to how a fresh process has it.
    void SetRestartHook(std::function<void()> hook) { m_Restart = std::move(hook); }
    // What "open-level <index> [template]" does (the game installs it); the template name is empty
    // for the one of the level's LevelInfo row. False when the level cannot be opened.
    void SetOpenLevelHook(std::function<bool(int, const std::string&)> hook) { m_OpenLevel = std::move(hook); }
    // True once the start scene is ready for commands (the game: its Init ran). Every command
    // that needs a running player first runs frames until it holds, after each start and restart;
    // a scene that is never ready fails the command. Unset: ready from the first frame.
    void SetReadyCheck(std::function<bool()> ready) { m_Ready = std::move(ready); }
    // Game time a start may take before the first command gives up on it.
    static constexpr double kStartTimeout = 30;

private:
    bool Execute(const Command& c);
    void Record(const std::string& kind, nlohmann::json fields);
    bool Fail(const Command& c, const std::string& why, nlohmann::json extra = nlohmann::json::object());
    bool Matches(const nlohmann::json& event, const std::string& kind, const std::vector<std::string>& fields, size_t from) const;
    bool ElementCentre(const Command& c, const std::string& path, float& x, float& y);
    void MovePointer(int pointer, float fromX, float fromY, float toX, float toY, double seconds);
    void Start();
    bool WaitUntilReady(const Command& c);

    RunnerOptions m_Options;
    // What each player's engine is started with; the language and network commands change it,
    // so a restart keeps them as a relaunch on the same phone would.
    engine::EngineSettings m_Settings;
    std::function<void(engine::Player&)> m_StartScene;
    std::ostream& m_Out;
    std::unique_ptr<engine::Player> m_Player;
    std::vector<nlohmann::json> m_Events;
    size_t m_Mark = 0;
    int m_LogListener = 0;
    bool m_Started = false;
    bool m_WasReady = false;  // this player's start scene became ready
    std::string m_Failure;
    std::function<void()> m_Restart;
    std::function<bool(int, const std::string&)> m_OpenLevel;
    std::function<bool()> m_Ready;
};

}  // namespace scenario
