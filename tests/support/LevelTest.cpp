/*
 * Drives the real game for level tests: it boots a headless player, opens a level, feeds it raw
 * input and compares what the game logged and saved with what the test expects. SetUp must have
 * run before anything else, because the other calls work on the Game record it creates, and
 * OpenLevel must run before the verdicts, because it notes the saved progress and clears the event
 * list they count from. Input calls put a raw event in the engine's queue and then run one frame,
 * so the game has handled the event when the call returns. Verdicts step frames until the outcome
 * shows or a time limit passes, then check the events, the windows and the save file on disk.
 * TearDown turns each error logged during the test into a test failure.
 */
#include "tests/support/LevelTest.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/scenes/StartScenes.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/Texture2D.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/runtime/Player.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/core/AppConst.h"
#include "game/core/AssetBundleManager.h"
#include "game/core/GameManager.h"
#include "game/core/ProgramState.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveCodec.h"
#include "game/levels/LevelBase.h"
#include "game/sound/SoundManager.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowManager.h"
#include "game/ui/Window_Game.h"
#include "game/ui/Window_Start.h"

namespace quelt::testing {

namespace fs = std::filesystem;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr int kStartUpFrames = 600;  // bundles load between frames; start-up takes a few
constexpr int kOpenFrames = 600;
// In game seconds: at 60 frames a second the verdicts step about 300 frames before they give up.
constexpr float kVerdictWait = 5;

::testing::ScopedTrace Trace(const std::source_location& where, const char* what) {
    // The trace lasts as long as the returned object, so callers keep it in a named variable; a
    // discarded result would drop the caller's location before the first check.
    return ::testing::ScopedTrace(where.file_name(), int(where.line()), what);
}

// The loading background blocks play by catching raycasts, so its raycast target flag is what
// tells. Before the UI root exists this answers false, so it can't stand alone as a sign that the
// game is ready.
bool InputBlocked() {
    UIRoot* root = UIRoot::Instance();
    return root && root->m_LoadingBG && root->m_LoadingBG->GetRaycastTarget();
}

// Null while there is no window manager yet, which lets the start-up loop poll it from the first
// frame.
template <class W>
W* OpenWindowOf(WindowName name) {
    WindowManager* windows = WindowManager::Instance();
    return windows ? windows->GetShownWindow<W>(name) : nullptr;
}
}  // namespace

// State of one test, made in SetUp and dropped in TearDown. It is defined here so that the header
// needs no engine or game types.
struct LevelTest::Game {
    fs::path root;
    std::unique_ptr<engine::Player> player;
    // Kind and fields of each logged event, in order; OpenLevel empties it once the level is
    // ready.
    std::vector<std::pair<std::string, nlohmann::json>> events;
    std::mutex logMutex;  // the ad client logs from its own thread
    std::vector<std::string> errors;
    int eventListener = 0;
    int logListener = 0;
    // Becomes null when the level object is destroyed, so loops that run frames test it instead of
    // keeping a raw pointer.
    engine::Ref<LevelBase> level;
    double openedAt = 0;
    // The unlocked level on disk before the press; ExpectDied checks that a death left it
    // unchanged.
    std::string levelMaxAtOpen;
    // Last world position given for each finger, which is where a Release without a position lifts
    // it.
    Vector2 fingers[10];
    // The resting reading that Shake swings around and returns to; it starts as a phone lying
    // flat.
    Vector3 tilt{0, 0, -1};
};

// Both are defaulted here and not in the header, because unique_ptr can only destroy Game where
// the type is complete.
LevelTest::LevelTest() = default;
LevelTest::~LevelTest() = default;

void LevelTest::SetUp() {
    m_Game = std::make_unique<Game>();
    Game& g = *m_Game;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests have slashes in their names, which would turn the folder name into
    // nested folders: "All/Doors.Open/3" becomes "All_Doors.Open_3".
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id keeps test processes that run side by side out of each other's saves. A
    // folder left under the same name is removed first, so no old progress is read.
    g.root = fs::temp_directory_path() / ("quelt-level-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(g.root);
    fs::create_directories(g.root);

    ResetProgramState();
    // Added before the player is built, so errors during its construction and the start-up count
    // too.
    g.logListener = engine::Log::AddListener([this](const std::string& message, const std::string&, engine::LogType type) {
        // Plain logs and warnings are let through; every other type fails the test in TearDown.
        if (type == engine::LogType::Log || type == engine::LogType::Warning) return;
        std::lock_guard lock(m_Game->logMutex);
        m_Game->errors.push_back(message);
    });

    engine::PlayerOptions options;
    options.headless = true;
    options.width = m_ScreenWidth;
    options.height = m_ScreenHeight;
    // A fresh player is a fresh engine: input, screen, services and the event log start anew.
    options.settings.persistentDataPath = g.root.string();
    options.settings.streamingAssetsPath = std::string(QUELT_BUILD_DIR) + "/StreamingAssets";
    g.player = std::make_unique<engine::Player>(options);
    // Added only after the player exists, since a new player starts the event log anew.
    g.eventListener = engine::EventLog::AddListener([this](const std::string& kind, const nlohmann::json& fields) {
        m_Game->events.emplace_back(kind, fields);
    });
    app::BuildGameStartScene(*g.player);
    // Stops at the first frame that shows the start window. The limit turns a start-up that hangs
    // into the failure below instead of an endless loop.
    for (int i = 0; i < kStartUpFrames && !OpenWindowOf<Window_Start>(WindowName::Window_Start); ++i) g.player->Frame();
    ASSERT_NE(OpenWindowOf<Window_Start>(WindowName::Window_Start), nullptr)
        << "the game did not start from " << QUELT_BUILD_DIR << "/StreamingAssets (is the content built?)";
}

// The order matters: the event listener goes before the player, so shutdown adds no events, while
// the log listener stays until the player is gone, so errors logged during destruction still fail
// the test. Both listeners use m_Game, which is therefore reset last.
void LevelTest::TearDown() {
    if (!m_Game) return;
    Game& g = *m_Game;
    engine::EventLog::RemoveListener(g.eventListener);
    g.player.reset();  // every object goes while sound and input still exist
    engine::Log::RemoveListener(g.logListener);
    {
        std::lock_guard lock(g.logMutex);
        for (const std::string& e : g.errors) ADD_FAILURE() << "logged: " << e;
    }
    ResetProgramState();
    std::error_code ec;
    // The error_code form doesn't throw, so a folder that can't be removed doesn't fail the test.
    fs::remove_all(g.root, ec);
    m_Game.reset();
}

// Presses the level through whichever window is open, checks that the right level came up, then
// runs frames until it can be played. Returns null after a reported failure, or if the level was
// destroyed while opening.
LevelBase* LevelTest::OpenLevel(int levelIndex, const std::string& templateName, Where where) {
    auto trace = Trace(where, "Open");
    Game& g = *m_Game;
    const std::vector<std::string>* row = GameDataManager::GetData(DataFile::LevelInfo, std::to_string(levelIndex));
    // Column 1 holds the template name, so a row needs at least two columns.
    if (!row || row->size() < 2) {
        ADD_FAILURE() << "no LevelInfo row " << levelIndex;
        return nullptr;
    }
    const std::string name = templateName.empty() ? (*row)[1] : templateName;
    // Read before the level opens, so that nothing the level does can be in it.
    g.levelMaxAtOpen = SaveOnDisk(AppConst::KeyLevelMax);
    g.openedAt = engine::Time::GameTime();
    Window_Game* game = nullptr;
    if (Window_Start* start = OpenWindowOf<Window_Start>(WindowName::Window_Start)) {
        start->Btn_OpenLevel(levelIndex, name);
        game = OpenWindowOf<Window_Game>(WindowName::Window_Game);
    } else if ((game = OpenWindowOf<Window_Game>(WindowName::Window_Game))) {
        // As the failure window's restart and the next-level trigger do.
        game->OpenLevel(levelIndex, name);
        WindowManager::Instance()->CloseWindow(WindowName::Window_Result);
    }
    LevelBase* level = game ? game->LevelNow() : nullptr;
    // Index and name are both checked, because a window still holding the level before would
    // otherwise pass for the new one.
    if (!level || level->LevelIndex() != levelIndex || level->m_LevelName != name) {
        ADD_FAILURE() << "the game window did not open " << name;
        return nullptr;
    }
    g.level = level;
    engine::Ref<Window_Game> gameRef(game);
    // Ready means three things at once: the start window has closed, input is no longer blocked,
    // and the game root holds a single child.
    auto ready = [&] {
        if (OpenWindowOf<Window_Start>(WindowName::Window_Start) || InputBlocked()) return false;
        // The level before, fading out, is still a second child of the game root.
        return gameRef && gameRef->m_GameRoot && gameRef->m_GameRoot->GetTransform()->GetChildCount() == 1;
    };
    // Also stops when the new level is destroyed, as more frames could not make it ready.
    for (int i = 0; i < kOpenFrames && !ready() && g.level; ++i) g.player->Frame();
    EXPECT_TRUE(ready()) << name << " was not ready to play after " << kOpenFrames << " frames";
    Frames(1);
    // Clears what opening the level logged, so that the counts cover only what the test does from
    // here on.
    g.events.clear();
    return g.level.Get();
}

LevelBase* LevelTest::Level() const { return m_Game->level.Get(); }
double LevelTest::LevelTime() const { return engine::Time::GameTime() - m_Game->openedAt; }

void LevelTest::WaitUntilLevelTime(double seconds) {
    // The half frame of tolerance absorbs rounding in the summed steps. Waiting for 1.0 s ends on
    // the first frame past about 0.992 s, which is frame 60, and not one frame late when the sum
    // falls just short of 1.
    EXPECT_LE(LevelTime(), seconds + kFrame / 2) << "the level has already run that long";
    while (LevelTime() < seconds - kFrame / 2) m_Game->player->Frame();
}

void LevelTest::Frames(int n) {
    for (int i = 0; i < n; ++i) m_Game->player->Frame();
}

// Rounds to the nearest frame: 0.03 s is 1.8 frames and runs 2, while anything under half a frame
// runs none.
void LevelTest::Seconds(float seconds) { Frames(int(seconds / kFrame + 0.5f)); }

// ---- fingers

namespace {
// Takes the array by reference so that its size of 10 is part of the type. A number out of range
// fails the test and yields a spare slot, so callers can still read and write through the result.
Vector2& Finger(Vector2 (&fingers)[10], int finger) {
    static Vector2 spare;
    if (finger < 0 || finger >= 10) {
        ADD_FAILURE() << "fingers are 0 to 9, not " << finger;
        return spare;
    }
    return fingers[finger];
}
}  // namespace

// Notes the position, queues the touch, then runs the frame that delivers it. Move and Release
// follow the same steps.
void LevelTest::Press(int finger, Vector2 at) {
    Finger(m_Game->fingers, finger) = at;
    engine::Input::Enqueue(engine::RawInputEvent::TouchDown(finger, ScreenOf(at)));
    Frames(1);
}

void LevelTest::Move(int finger, Vector2 to) {
    Finger(m_Game->fingers, finger) = to;
    engine::Input::Enqueue(engine::RawInputEvent::TouchMove(finger, ScreenOf(to)));
    Frames(1);
}

void LevelTest::Release(int finger, Vector2 at) {
    Finger(m_Game->fingers, finger) = at;
    engine::Input::Enqueue(engine::RawInputEvent::TouchUp(finger, ScreenOf(at)));
    Frames(1);
}

void LevelTest::Release(int finger) { Release(finger, Finger(m_Game->fingers, finger)); }
void LevelTest::Press(int finger, const std::string& path) { Press(finger, PointOf(path)); }
void LevelTest::Move(int finger, const std::string& path) { Move(finger, PointOf(path)); }
void LevelTest::Release(int finger, const std::string& path) { Release(finger, PointOf(path)); }

void LevelTest::Tap(int finger, Vector2 at) {
    Press(finger, at);
    Release(finger, at);
}

void LevelTest::Tap(int finger, const std::string& path) { Tap(finger, PointOf(path)); }

// The press takes a frame of its own before the moves. With 0.1 s there are 6 moves, at 1/6, 2/6
// and so on up to 6/6 of the way, so the drag takes 7 frames and ends at the target.
void LevelTest::DragAndHold(int finger, Vector2 from, Vector2 to, float seconds) {
    Press(finger, from);
    int steps = std::max(1, int(seconds / kFrame + 0.5f));
    for (int i = 1; i <= steps; ++i) Move(finger, from + (to - from) * (float(i) / float(steps)));
}

// The release comes one frame after the last move, at the same point.
void LevelTest::Drag(int finger, Vector2 from, Vector2 to, float seconds) {
    DragAndHold(finger, from, to, seconds);
    Release(finger, to);
}

// ---- the mouse

void LevelTest::MouseDown(int button, Vector2 at, bool ctrl) {
    // Queued ahead of the button, so Ctrl is already down when the click of the same frame is
    // handled.
    if (ctrl) engine::Input::Enqueue(engine::RawInputEvent::Key(engine::KeyCode::LeftControl, true));
    engine::Input::Enqueue(engine::RawInputEvent::MouseButton(button, true, ScreenOf(at)));
    Frames(1);
}

void LevelTest::MouseMove(Vector2 to) {
    engine::Input::Enqueue(engine::RawInputEvent::MouseMove(ScreenOf(to)));
    Frames(1);
}

void LevelTest::MouseUp(int button, Vector2 at, bool ctrl) {
    engine::Input::Enqueue(engine::RawInputEvent::MouseButton(button, false, ScreenOf(at)));
    // Queued after the button, so Ctrl is still held when the button goes up.
    if (ctrl) engine::Input::Enqueue(engine::RawInputEvent::Key(engine::KeyCode::LeftControl, false));
    Frames(1);
}

// Spaced like DragAndHold. Ctrl, if asked for, stays down until MouseUp is called with ctrl as
// well.
void LevelTest::MouseDragAndHold(int button, Vector2 from, Vector2 to, float seconds, bool ctrl) {
    MouseDown(button, from, ctrl);
    int steps = std::max(1, int(seconds / kFrame + 0.5f));
    for (int i = 1; i <= steps; ++i) MouseMove(from + (to - from) * (float(i) / float(steps)));
}

int LevelTest::PinnedFingerCount() const { return int(engine::Input::PinnedFingers().size()); }

// ---- acceleration

void LevelTest::Tilt(Vector3 g) {
    m_Game->tilt = g;
    engine::Input::Enqueue(engine::RawInputEvent::Acceleration(g));
    Frames(1);
}

void LevelTest::Shake(float seconds, float strength) {
    // At least two frames, so there is a swing in each direction.
    int frames = std::max(2, int(seconds / kFrame + 0.5f));
    Vector3 rest = m_Game->tilt;
    for (int i = 0; i < frames; ++i) {
        float swing = i % 2 == 0 ? strength : -strength;
        // Queued directly and not through Tilt, which would overwrite the resting tilt. With
        // strength 1.2 and the phone lying flat, y goes 1.2, -1.2, 1.2, so neighbouring readings
        // differ by 2.4 g.
        engine::Input::Enqueue(engine::RawInputEvent::Acceleration({rest.x, rest.y + swing, rest.z}));
        Frames(1);
    }
    // One more frame puts the resting reading back, so the last swing doesn't linger as the
    // current acceleration.
    Tilt(rest);
}

// ---- what the player sees and keeps

std::vector<std::pair<int, std::string>> LevelTest::BuiltLevels() {
    LoadedAssetBundle* prefabs = nullptr;
    std::vector<std::pair<int, std::string>> levels;
    AssetBundleManager* bundles = AssetBundleManager::Instance();
    if (!bundles || !bundles->GetLoadedAssetBundle(AssetBundleNames::prefabs, prefabs) || !prefabs->m_AssetBundle)
        return levels;
    for (int n = 0; n < AppConst::LevelMax; ++n) {
        const auto* row = GameDataManager::GetData(DataFile::LevelInfo, std::to_string(n));
        if (row && row->size() >= 2 && prefabs->m_AssetBundle->Contains((*row)[1])) levels.emplace_back(n, (*row)[1]);
    }
    return levels;
}

std::unique_ptr<engine::Texture2D> LevelTest::ScreenPicture() const {
    // Through the player's own screenshot, as a player's capture would be.
    fs::path path = m_Game->root / "screen.png";
    if (!m_Game->player->Screenshot(path.string())) return nullptr;
    auto picture = ReadPicture(path.string());
    fs::remove(path);
    return picture;
}

std::unique_ptr<engine::Texture2D> LevelTest::ReadPicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return engine::Texture2D::FromPng(bytes, fs::path(path).filename().string());
}

// Needs both door objects: a missing level or a missing door counts as not open, and so does a
// moment when both doors are shown or both hidden.
bool LevelTest::DoorOpen(const LevelBase* level) {
    return level && level->m_DoorOpen && level->m_DoorOpen->ActiveInHierarchy() && level->m_DoorClose &&
           !level->m_DoorClose->ActiveInHierarchy();
}

void LevelTest::ExpectWon(const LevelBase* level, Where where) {
    auto trace = Trace(where, "ExpectWon");
    ASSERT_NE(level, nullptr);
    // The raw pointer can't tell when the level is destroyed during the frames below, but the Ref
    // can. The cast is there only because Ref holds a non-const type.
    engine::Ref<LevelBase> ref(const_cast<LevelBase*>(level));
    for (int i = 0; i < int(kVerdictWait / kFrame) && ref && !DoorOpen(ref.Get()); ++i) Frames(1);
    // Must stay ahead of the checks that read through the raw pointer.
    ASSERT_TRUE(ref) << "the level is gone";
    EXPECT_TRUE(DoorOpen(level)) << "the door is not open " << kVerdictWait << " s on";
    EXPECT_EQ(Count("success"), 1);
    EXPECT_EQ(Count("failure"), 0);
    // Winning level 3 expects "4"; the expected value never goes above LevelMax.
    EXPECT_EQ(SaveOnDisk(AppConst::KeyLevelMax), std::to_string(std::min(level->LevelIndex() + 1, AppConst::LevelMax)))
        << "the next level is unlocked on disk";
    EXPECT_EQ(SaveOnDisk(level->m_LevelName + "Death"), "") << "no death saved";
}

// Waits for the logged opening of the failure window, then checks that the window is open and that
// the counts and the save file show a death and no win.
void LevelTest::ExpectDied(const LevelBase* level, int deaths, Where where) {
    auto trace = Trace(where, "ExpectDied");
    ASSERT_NE(level, nullptr);
    engine::Ref<LevelBase> ref(const_cast<LevelBase*>(level));
    auto resultOpened = [this] {
        for (auto& [k, f] : m_Game->events)
            if (k == "window_opened" && f.value("name", "") == "Window_Result") return true;
        return false;
    };
    for (int i = 0; i < int(kVerdictWait / kFrame) && !resultOpened(); ++i) Frames(1);
    EXPECT_TRUE(resultOpened()) << "no failure window " << kVerdictWait << " s on";
    EXPECT_TRUE(WindowOpen("Window_Result"));
    EXPECT_EQ(Count("failure"), 1);
    EXPECT_EQ(Count("success"), 0);
    // The checks below read the level itself, so it must have outlived the wait.
    ASSERT_TRUE(ref) << "the level is gone";
    EXPECT_EQ(SaveOnDisk(level->m_LevelName + "Death"), std::to_string(deaths)) << "the death count on disk";
    EXPECT_EQ(SaveOnDisk(AppConst::KeyLevelMax), m_Game->levelMaxAtOpen) << "nothing unlocked";
    EXPECT_FALSE(DoorOpen(level));
}

// Reads the file back through the game's own decoder, so a change held only in memory doesn't
// count. Each step passes on an empty result, so a missing file, undecodable text, an absent key
// and an entry without data all give "".
std::string LevelTest::SaveOnDisk(const std::string& key) const {
    GameDataManager::FlushSaves();  // the writer thread may still hold the latest change
    std::string path = engine::FileSystem::Join(engine::Application::PersistentDataPath(), SerializeFile::GameGlobal);
    auto bytes = engine::FileSystem::ReadText(path);
    auto text = bytes ? DecodeSaveFile(*bytes) : std::nullopt;
    auto map = text ? ParseSaveJson(*text) : std::nullopt;
    const GameData* d = map ? map->Find(key) : nullptr;
    return d && !d->Data.empty() ? d->Data[0] : "";
}

int LevelTest::Count(const std::string& event) const {
    int n = 0;
    for (auto& [k, f] : m_Game->events) n += k == event;
    return n;
}

int LevelTest::PlayCount(const std::string& clip) const {
    int n = 0;
    // The kind is tested first, so the clip field is read only from sound events.
    for (auto& [k, f] : m_Game->events) n += k == "sound" && f.value("clip", "") == clip;
    return n;
}

std::string LevelTest::LoopClip() const {
    SoundManager* s = SoundManager::Instance();
    if (!s || !s->m_ASEffectLoop || !s->m_ASEffectLoop->IsPlaying() || !s->m_ASEffectLoop->GetClip()) return "";
    return s->m_ASEffectLoop->GetClip()->GetName();
}

// An unknown name fails the test, because a plain false would let a misspelt name pass a check
// that a window is closed.
bool LevelTest::WindowOpen(const std::string& name) const {
    for (int i = 0; i < kWindowCount; ++i)
        if (name == WindowNameText(WindowName(i))) return OpenWindowOf<WindowBase>(WindowName(i)) != nullptr;
    ADD_FAILURE() << "no window is called " << name;
    return false;
}

// ---- places

Vector2 LevelTest::WorldOf(const engine::Component* c) {
    Vector3 p = c->GetTransform()->GetPosition();
    return {p.x, p.y};
}

Vector2 LevelTest::WorldOf(const engine::GameObject* go) {
    Vector3 p = go->GetTransform()->GetPosition();
    return {p.x, p.y};
}

// Takes the rect's centre in the object's own space and transforms it to world units. With a local
// centre of (50, 20) the finger lands there and not at the object's position, and scale or
// rotation is followed too. The object needs a RectTransform.
Vector2 LevelTest::PointOf(const std::string& path) const {
    LevelBase* level = Level();
    engine::Transform* t = level ? level->GetTransform()->Find(path) : nullptr;
    if (!t) {
        ADD_FAILURE() << "no object \"" << path << "\" below the level's root";
        return {};
    }
    engine::Rect r = t->GetGameObject()->GetRectTransform()->GetRect();
    Vector3 world = t->TransformPoint({r.Center().x, r.Center().y, 0});
    return {world.x, world.y};
}

Vector2 LevelTest::ScreenOf(Vector2 world) const {
    // Prefers the canvas the level is drawn on; with no level open it falls back to the last root
    // canvas.
    engine::Canvas* canvas = Level() ? engine::Canvas::RootCanvasOf(Level()) : nullptr;
    if (!canvas) {
        auto roots = engine::Canvas::RootCanvases();
        canvas = roots.empty() ? nullptr : roots.back();
    }
    // With no canvas, assumes the 1080 x 1920 reference screen at scale 1: the world origin is the
    // screen's centre, so (0, 0) maps to (540, 960) and (-540, -960) to the bottom left corner.
    if (!canvas) return world + Vector2{540, 960};
    return canvas->WorldToScreen({world.x, world.y, 0});
}

}  // namespace quelt::testing
