/*
 * Plays a parsed script against a headless game and reports what happened as JSON lines. Run hands
 * the commands one by one to Execute, which turns them into input events, frames, settings or
 * checks, and stops at the first that fails. The player is created late, by the first command that
 * needs it, so that sizes, settings and a prepared save can be in place before. Game events, log
 * warnings and the runner's own results all pass through Record into one list, and the expect
 * commands search that list from the last mark.
 */
#include "tools/scenario/ScenarioRunner.h"

#include <filesystem>
#include <ostream>

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/runtime/Player.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveCodec.h"

namespace scenario {

using engine::Application;
using engine::GameObject;
using engine::Input;
using engine::RawInputEvent;
using engine::Vector2;
using json = nlohmann::json;

namespace {
// Depth first, parent before children, and it goes on below a match, so nested objects of the same
// name are found too. FindObject relies on this order to choose between equals.
void CollectByName(engine::Transform* t, const std::string& name, std::vector<GameObject*>& out) {
    if (t->GetGameObject()->GetName() == name) out.push_back(t->GetGameObject());
    for (engine::Transform* c : t->Children()) CollectByName(c, name, out);
}

// Gives strings without their quotes, so the script's level=3 matches both the number 3 and the
// string "3". Other values use their JSON text: a floating-point 3.0 reads "3.0" and does not
// match "3".
std::string FieldText(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    return v.dump();
}
}  // namespace

ScenarioRunner::ScenarioRunner(RunnerOptions options, std::function<void(engine::Player&)> startScene, std::ostream& out)
    : m_Options(std::move(options)), m_StartScene(std::move(startScene)), m_Out(out) {
    if (!m_Options.dataDir.empty()) {
        engine::FileSystem::MakeDirectories(m_Options.dataDir);
        m_Settings.persistentDataPath = m_Options.dataDir;
    }
    // Registered here and not in Start, so warnings from before the first player are recorded as
    // well, and the one listener serves all players across restarts. It captures this, so the
    // destructor has to remove it. Plain log messages are dropped.
    m_LogListener = engine::Log::AddListener([this](const std::string& m, const std::string&, engine::LogType t) {
        if (t == engine::LogType::Log) return;
        Record(t == engine::LogType::Warning ? "warning" : "error", {{"message", m}, {"type", engine::LogTypeName(t)}});
    });
}

// The player goes first, while the log listener still stands, so warnings from its teardown are
// recorded. reset() clears m_Player before deleting, so Record then leaves out the frame and time
// instead of asking a dying engine.
ScenarioRunner::~ScenarioRunner() {
    m_Player.reset();  // its event listener goes with its engine
    engine::Log::RemoveListener(m_LogListener);
}

// Frame and time are added only while a player exists. The time is rounded to milliseconds:
// 1.23456 becomes 1.235. Fields are copied last, so one named "event", "frame" or "t" replaces the
// standard value. Quiet mode silences the stream but still fills m_Events, which the expect
// commands need; the flush gets each line out even if the process dies later.
void ScenarioRunner::Record(const std::string& kind, json fields) {
    json line = json::object();
    if (m_Player) {
        line["frame"] = engine::Time::FrameCount();
        line["t"] = std::round(engine::Time::UnscaledTime() * 1000.0) / 1000.0;
    }
    line["event"] = kind;
    for (auto& [k, v] : fields.items()) line[k] = v;
    m_Events.push_back(line);
    if (!m_Options.quiet) m_Out << line.dump() << '\n' << std::flush;
}

// Always returns false, so a command can end with "return Fail(...)" and Run stops there. The
// event is "expect_failed" for every kind of command, not just the expect ones. Keys in extra are
// kept, except that line, command and why are overwritten.
bool ScenarioRunner::Fail(const Command& c, const std::string& why, json extra) {
    extra["line"] = c.line;
    extra["command"] = c.verb;
    extra["why"] = why;
    Record("expect_failed", extra);
    m_Failure = why;
    return false;
}

// Does nothing when already started, so any command may call it. The order matters: the options
// are copied into the player, so size and settings must be set by then; the event log belongs to
// the new engine, so listening comes after its creation, but before the scene starts, or the
// scene's first events would be lost.
void ScenarioRunner::Start() {
    if (m_Started) return;
    m_Started = true;
    m_WasReady = false;
    engine::PlayerOptions po;
    po.headless = true;
    po.width = m_Options.width;
    po.height = m_Options.height;
    po.settings = m_Settings;
    m_Player = std::make_unique<engine::Player>(po);
    // Each player's engine has its own event log; this one hears everything from its start.
    engine::EventLog::AddListener([this](const std::string& kind, const json& fields) { Record(kind, fields); });
    m_StartScene(*m_Player);
}

// Runs frames until the m_Ready callback agrees, once per started player; without a callback there
// is nothing to wait for. The test comes before each frame, so a game that is ready at once spends
// none. The limit counts game frames, not real time, so a slow machine gets no fewer. A quit
// request ends the wait as a failure too.
bool ScenarioRunner::WaitUntilReady(const Command& c) {
    if (m_WasReady || !m_Ready) return true;
    const int limit = int(kStartTimeout / m_Player->Options().fixedFrameTime);
    for (int frame = 0; !m_Ready(); ++frame) {
        if (frame >= limit || Application::IsQuitRequested())
            return Fail(c, engine::Str("the game was not ready within ", kStartTimeout, " s of starting"));
        m_Player->Frame();
    }
    m_WasReady = true;
    return true;
}

// Tries the exact path first, then takes the first part as a name at any depth: "Window/Close"
// looks at each object called Window until one has a child Close. Returns null when there is no
// engine or no match.
GameObject* ScenarioRunner::FindObject(const std::string& path) {
    engine::Engine* e = engine::Engine::TryCurrent();
    if (!e) return nullptr;
    if (GameObject* go = e->GetScene().FindByPath(path)) return go;
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    std::vector<GameObject*> found;
    for (engine::Transform* r : e->GetScene().Roots()) CollectByName(r, first, found);
    // Active ones first: a hidden copy of a window should not shadow the one on screen.
    std::stable_partition(found.begin(), found.end(), [](GameObject* g) { return g->ActiveInHierarchy(); });
    for (GameObject* go : found) {
        if (slash == std::string::npos) return go;
        if (engine::Transform* t = go->GetTransform()->Find(path.substr(slash + 1))) return t->GetGameObject();
    }
    return nullptr;
}

// Takes the middle of the rectangle rather than the object's position, which depends on the pivot.
// The result is in input coordinates, from the bottom-left, so callers must not flip y again. On
// failure it has already recorded the reason and x and y are not set.
bool ScenarioRunner::ElementCentre(const Command& c, const std::string& path, float& x, float& y) {
    GameObject* go = FindObject(path);
    if (!go) return Fail(c, "no object at \"" + path + "\"");
    engine::Canvas* canvas = engine::Canvas::RootCanvasOf(go->GetTransform());
    if (!canvas) return Fail(c, "\"" + path + "\" is not under a canvas");
    engine::Rect r = go->GetRectTransform()->GetRect();
    engine::Vector3 world = go->GetTransform()->TransformPoint({r.Center().x, r.Center().y, 0});
    Vector2 s = canvas->WorldToScreen(world);
    x = s.x;
    y = s.y;
    return true;
}

// Sends one move per frame so the game sees the path and not a jump, and ends on the target. With
// frames of 1/60 s, 0.3 s from x 0 to 90 gives 18 steps of 5. Starts at step 1 because the pointer
// is expected to be down at the starting point already; it is still down afterwards.
void ScenarioRunner::MovePointer(int pointer, float fromX, float fromY, float toX, float toY, double seconds) {
    float frame = m_Player->Options().fixedFrameTime;
    int steps = std::max(2, int(seconds / frame + 0.5));
    for (int i = 1; i <= steps; ++i) {
        float u = float(i) / float(steps);
        Input::Enqueue(RawInputEvent::TouchMove(pointer, {fromX + (toX - fromX) * u, fromY + (toY - fromY) * u}));
        m_Player->Frame();
    }
}

// All the given key=value pairs must hold; other fields of the event are ignored. The split is at
// the first '=', so a value may contain more of them. contains() has to come before e[k], since
// reading a missing key of a const json is undefined.
bool ScenarioRunner::Matches(const json& e, const std::string& kind, const std::vector<std::string>& fields, size_t) const {
    if (!e.contains("event") || e["event"] != kind) return false;
    for (const std::string& f : fields) {
        size_t eq = f.find('=');
        std::string k = f.substr(0, eq), v = f.substr(eq + 1);
        if (!e.contains(k) || FieldText(e[k]) != v) return false;
    }
    return true;
}

// Returns true to go on to the next command, false after Fail. The branches are in order of need:
// those above the common Start() may run without a player and must check m_Player; those below it
// have a started, ready game.
bool ScenarioRunner::Execute(const Command& c) {
    const auto& a = c.args;
    const std::string& v = c.verb;
    // ParseScript has checked every number against what the command reads it as.
    auto f = [&](size_t i) {
        float x = 0;
        ParseNumber(a[i], x);
        return x;
    };
    auto n = [&](size_t i) {
        int x = 0;
        ParseCount(a[i], x);
        return x;
    };
    auto height = [&] { return float(m_Options.height); };
    // Script points are from the top-left; input is from the bottom-left.
    auto flipY = [&](float y) { return height() - 1 - y; };

    // Fails after a restart as well, since restart starts the new player itself.
    if (v == "size") {
        if (m_Started) return Fail(c, "size must come before the first frame");
        m_Options.width = n(0);
        m_Options.height = n(1);
        return true;
    }
    if (v == "language") {
        engine::SystemLanguage lang = engine::SystemLanguageFromName(a[0]);
        // Unknown is both the answer for a bad name and a name of its own, so it is accepted only
        // when the script spells it out.
        if (lang == engine::SystemLanguage::Unknown && a[0] != "Unknown") return Fail(c, "unknown language \"" + a[0] + "\"");
        m_Settings.systemLanguage = lang;
        // m_Settings serves the next player, this line the running one. Setting both lets the
        // command work at any point and last through a restart.
        if (m_Player) m_Player->GetEngine().Settings().systemLanguage = lang;
        return true;
    }
    if (v == "network") {
        m_Settings.reachability =
            a[0] == "on" ? engine::NetworkReachability::ViaLocalAreaNetwork : engine::NetworkReachability::NotReachable;
        if (m_Player) m_Player->GetEngine().Settings().reachability = m_Settings.reachability;
        return true;
    }
    if (v == "prepare-save") {
        if (m_Started) return Fail(c, "prepare-save must come before the first frame");
        // No player yet: the folder the first one will be given.
        const std::string folder =
            m_Settings.persistentDataPath.empty() ? Application::PersistentDataPath() : m_Settings.persistentDataPath;
        std::string path = engine::FileSystem::Join(folder, "GameGlobal");
        // Begins from the save already there, so several prepare-save commands add up and only the
        // named entry is replaced. If the file is absent or fails to decode or parse, the map
        // stays empty and the new file holds this entry alone.
        quelt::GameDataMap map;
        if (auto bytes = engine::FileSystem::ReadText(path))
            if (auto text = quelt::DecodeSaveFile(*bytes))
                if (auto old = quelt::ParseSaveJson(*text)) map = *old;
        map.GetOrAdd(a[0]).Data = {a[1]};
        engine::FileSystem::MakeDirectories(folder);
        if (!engine::FileSystem::WriteAtomic(path, quelt::EncodeSaveFile(quelt::SaveJson(map))))
            return Fail(c, "cannot write the save file");
        return true;
    }
    if (v == "seed") {
        // Starts the player but skips the wait for readiness, so the seed is set before the frames
        // that wait would run.
        Start();
        engine::Random::InitState(uint64_t(n(0)));
        return true;
    }
    Start();
    if (!WaitUntilReady(c)) return false;
    engine::Player& p = *m_Player;
    if (v == "wait") {
        double seconds;
        int frames;
        ParseDuration(a[0], seconds, frames);
        // A count of zero or more means the script gave frames; otherwise the length is in
        // seconds.
        if (frames >= 0)
            for (int i = 0; i < frames; ++i) p.Frame();
        else
            p.Advance(seconds);
        return true;
    }
    if (v == "wait-until") {
        // As a player watching a gauge: frame by frame until the object's local x or y has passed
        // the value, as long as the timeout (default 30 s of game time).
        if (a[1] != "x" && a[1] != "y") return Fail(c, "the axis must be x or y, not \"" + a[1] + "\"");
        if (a[2] != "below" && a[2] != "above") return Fail(c, "the test must be below or above, not \"" + a[2] + "\"");
        double timeout = 30;
        int timeoutFrames = -1;
        if (a.size() > 4) ParseDuration(a[4], timeout, timeoutFrames);
        // Seconds become frames at 60 a second, so the default 30 gives 1800. The position is
        // tested before the first frame and after each one, so a condition that already holds
        // costs no time.
        if (timeoutFrames < 0) timeoutFrames = int(timeout * 60 + 0.5);
        const bool below = a[2] == "below";
        const float value = f(3);
        for (int i = 0;; ++i) {
            GameObject* go = FindObject(a[0]);
            if (!go) return Fail(c, "no object at \"" + a[0] + "\"");
            engine::Vector3 at = go->GetTransform()->GetLocalPosition();
            float got = a[1] == "x" ? at.x : at.y;
            if (below ? got < value : got > value) return true;
            if (i >= timeoutFrames)
                return Fail(c, "\"" + a[0] + "\" " + a[1] + " is still " + engine::Str(got));
            p.Frame();
        }
    }
    if (v == "press" || v == "move") {
        Vector2 at{f(1), flipY(f(2))};
        int id = n(0);
        Input::Enqueue(v == "press" ? RawInputEvent::TouchDown(id, at) : RawInputEvent::TouchMove(id, at));
        p.Frame();
        return true;
    }
    if (v == "release") {
        int id = n(0);
        const auto& ptrs = Input::Pointers();
        // The release goes where the touch was last seen, so the script need not repeat the
        // position and the pointer does not jump as it lifts.
        Vector2 at;
        for (auto& r : ptrs)
            if (r.id == id && r.isTouch) at = r.position;
        Input::Enqueue(RawInputEvent::TouchUp(id, at));
        p.Frame();
        return true;
    }
    if (v == "tap" || v == "press-on") {
        float x, y;
        if (!ElementCentre(c, a[0], x, y)) return false;
        // A tap always uses pointer 0. press-on leaves its pointer down, for a later move-by or
        // release with the same id.
        int id = v == "press-on" && a.size() > 1 ? n(1) : 0;
        Input::Enqueue(RawInputEvent::TouchDown(id, {x, y}));
        p.Frame();
        if (v == "tap") {
            Input::Enqueue(RawInputEvent::TouchUp(id, {x, y}));
            p.Frame();
        }
        return true;
    }
    if (v == "press-at") {
        float x, y;
        if (!ElementCentre(c, a[0], x, y)) return false;
        int id = a.size() > 3 ? n(3) : 0;
        // The offset is a distance, not a point, so y is only negated and not passed through
        // flipY.
        Input::Enqueue(RawInputEvent::TouchDown(id, {x + f(1), y - f(2)}));
        p.Frame();
        return true;
    }
    if (v == "drag" || v == "drag-to") {
        float x, y, tx, ty;
        if (!ElementCentre(c, a[0], x, y)) return false;
        size_t next;
        if (v == "drag") {
            tx = x + f(1);
            ty = y - f(2);  // script y goes down
            next = 3;
        } else {
            // Both centres are taken before the press, so the drag aims at where the target was
            // then, even if it moves meanwhile.
            if (!ElementCentre(c, a[1], tx, ty)) return false;
            next = 2;
        }
        double seconds = 0.3;
        int frames, id = 0;
        if (a.size() > next) ParseDuration(a[next], seconds, frames);
        if (a.size() > next + 1) id = n(next + 1);
        if (seconds < 0) seconds = 0.3;
        Input::Enqueue(RawInputEvent::TouchDown(id, {x, y}));
        p.Frame();
        MovePointer(id, x, y, tx, ty, seconds);
        Input::Enqueue(RawInputEvent::TouchUp(id, {tx, ty}));
        p.Frame();
        return true;
    }
    if (v == "move-by") {
        int id = n(0);
        Vector2 at;
        bool found = false;
        // Only a touch still held can be moved. Its position is copied before MovePointer runs
        // frames, which change the pointer list's state.
        for (auto& r : Input::Pointers())
            if (r.id == id && r.isTouch && r.held) at = r.position, found = true;
        if (!found) return Fail(c, "pointer " + a[0] + " is not pressed");
        double seconds = 0.3;
        int frames;
        if (a.size() > 3) ParseDuration(a[3], seconds, frames);
        MovePointer(id, at.x, at.y, at.x + f(1), at.y - f(2), seconds < 0 ? 0.3 : seconds);
        return true;
    }
    if (v == "accel") {
        // The override stays for all later frames until "accel off" or a shake clears it.
        if (a[0] == "off") Input::SetAccelerationOverride(std::nullopt);
        else Input::SetAccelerationOverride(engine::Vector3{f(0), f(1), f(2)});
        p.Frame();
        return true;
    }
    if (v == "shake") {
        double seconds = 0.3;
        int frames;
        if (!a.empty()) ParseDuration(a[0], seconds, frames);
        double t = 0;
        while (t < seconds) {
            // Up, then down, along the phone's long axis: as the shake key gives.
            const auto& shake = Input::StandIn().GetSettings();
            // The sign flips each half period: with 0.1 s, t = 0.05 gives up, 0.15 down and 0.25
            // up again.
            float sign = int(t / shake.shakeHalfPeriod) % 2 == 0 ? 1.f : -1.f;
            Input::SetAccelerationOverride(engine::Vector3{0, shake.shakeAmplitude * sign, -1});
            p.Frame();
            t += p.Options().fixedFrameTime;
        }
        // Clears any override, also one set earlier by accel; the extra frame lets the game see
        // the shake end.
        Input::SetAccelerationOverride(std::nullopt);
        p.Frame();
        return true;
    }
    if (v == "screenshot") {
        std::filesystem::path path = a[0];
        // Only relative names go into the screenshot folder; an absolute path is used as it is.
        if (path.is_relative() && !m_Options.screenshotDir.empty()) path = std::filesystem::path(m_Options.screenshotDir) / path;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        if (!p.Screenshot(path.string())) return Fail(c, "screenshot failed");
        Record("screenshot", {{"file", path.string()}});
        return true;
    }
    if (v == "mark") {
        // Later expects see only events from here on. They do not move the mark, so two of them
        // can match the same event.
        m_Mark = m_Events.size();
        return true;
    }
    if (v == "expect" || v == "expect-not") {
        std::vector<std::string> fields(a.begin() + 1, a.end());
        bool found = false;
        // Looks only at what is already recorded and runs no frames, so a script must wait first
        // for an event that takes time.
        for (size_t i = m_Mark; i < m_Events.size() && !found; ++i) found = Matches(m_Events[i], a[0], fields, i);
        if (found != (v == "expect")) return Fail(c, (found ? "unexpected event " : "no event ") + a[0]);
        return true;
    }
    if (v == "expect-save" || v == "expect-no-save") {
        quelt::GameDataManager::FlushSaves();  // what was handed to the writer thread is on disk first
        std::string path = engine::FileSystem::Join(Application::PersistentDataPath(), "GameGlobal");
        auto bytes = engine::FileSystem::ReadText(path);
        // A missing, undecodable or unparsable file ends as an empty map here. expect-no-save
        // passes then, while expect-save fails. Only the entry's first data string is compared,
        // but its mere presence fails expect-no-save, even with no data.
        auto text = bytes ? quelt::DecodeSaveFile(*bytes) : std::nullopt;
        auto map = text ? quelt::ParseSaveJson(*text) : std::nullopt;
        const quelt::GameData* d = map ? map->Find(a[0]) : nullptr;
        std::string got = d && !d->Data.empty() ? d->Data[0] : "";
        if (v == "expect-no-save") {
            if (d) return Fail(c, "the save holds " + a[0], {{"value", got}});
            return true;
        }
        if (!map) return Fail(c, "no readable save file at " + path);
        if (!d || got != a[1]) return Fail(c, "save " + a[0] + " is \"" + got + "\"", {{"expected", a[1]}});
        return true;
    }
    if (v == "expect-active" || v == "expect-inactive") {
        GameObject* go = FindObject(a[0]);
        // A missing object counts as inactive, so expect-inactive also passes for one that was
        // destroyed or never made.
        bool active = go && go->ActiveInHierarchy();
        if (active != (v == "expect-active")) return Fail(c, "\"" + a[0] + (active ? "\" is active" : "\" is not active"));
        return true;
    }
    if (v == "expect-file") {
        if (!engine::FileSystem::Exists(engine::FileSystem::Join(Application::PersistentDataPath(), a[0])))
            return Fail(c, "no file " + a[0]);
        return true;
    }
    if (v == "open-level") {
        std::string name = a.size() > 1 ? a[1] : "";
        if (!m_OpenLevel || !m_OpenLevel(n(0), name)) return Fail(c, "level " + a[0] + " cannot be opened");
        p.Frame();
        return true;
    }
    if (v == "restart") {
        // A new process would start with nothing in memory: the same here, but the data folder.
        m_Player.reset();
        m_Started = false;
        if (m_Restart) m_Restart();
        Start();
        Record("restarted", {});
        return true;
    }
    if (v == "quit") return true;
    return Fail(c, "command not handled");
}

// Returns 0 when all went well, 1 when a command failed and 2 when the script did not parse, in
// which case no player is started.
int ScenarioRunner::Run(const Script& script) {
    if (!script.ok()) {
        Record("script_error", {{"message", script.error}});
        return 2;
    }
    for (const Command& c : script.commands) {
        if (!Execute(c)) return 1;
        if (c.verb == "quit") break;
    }
    // A script of nothing but setup commands has no player yet; starting one here still shows that
    // the scene comes up. The count below is the length of the whole script, including commands
    // after a quit.
    Start();
    Record("scenario_done", {{"commands", script.commands.size()}});
    return 0;
}

}  // namespace scenario
