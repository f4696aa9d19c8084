#pragma once
// A level test on the real game, headless: the player with no window on a 1080 x 1920 screen at
// 60 frames a second, the bundles the content build made, a fresh save folder per test, the real
// start-up (GameManager, the screen root, the start window). Open<L>(n) opens level n through the
// game window as the start window's level button does, so a success unlocks the next level on
// disk. Fingers go in as raw touches through engine::Input and reach the level's handlers through
// the event system's feed, as a player's do; the mouse goes in as raw mouse events, tilts and
// shakes as raw acceleration readings.
//
// Points are world units: layout units of the 1080 x 1920 reference screen, origin at its centre.
// Every finger or mouse call (Press, Move, Release, MouseDown, ...) is one frame. Time is game time on the player's fixed
// frame step; nothing here looks at the wall clock.
//
// The header is kept light (a level test includes only its level's header beside it); the game
// and engine machinery lives in LevelTest.cpp, compiled once into level_test_support.
#include <gtest/gtest.h>

#include <memory>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Component;
class GameObject;
class Texture2D;
}  // namespace engine

namespace quelt {
class LevelBase;
}

namespace quelt::testing {

class LevelTest : public ::testing::Test {
public:
    static constexpr float kFrame = 1.0f / 60;  // the player's fixed frame step
    using Where = std::source_location;

    // Public, so that tables of cases can play through a reference to the test.
    LevelTest();
    ~LevelTest() override;
    // The screen the next SetUp starts the player on; the reference phone unless a test says.
    void SetScreen(int width, int height) { m_ScreenWidth = width, m_ScreenHeight = height; }
    void SetUp() override;
    void TearDown() override;

    // Opens level `levelIndex` (its name from the LevelInfo table) and returns once the player
    // can touch it: the start window (or the level before) has gone and the input block is lifted,
    // by when the grow-in is over; that is about 2 s of game time after the button press, during
    // which the level already runs (LevelTime counts from the press). The events so far are
    // forgotten. A fresh game opens it from the start window; later calls from the game window.
    template <class L>
    L* Open(int levelIndex, Where where = Where::current()) {
        return Open<L>(levelIndex, "", where);
    }
    // The same with a template of another name than the LevelInfo row's (the skeleton level,
    // which has no row of its own, borrows a number).
    template <class L>
    L* Open(int levelIndex, const std::string& templateName, Where where = Where::current()) {
        LevelBase* base = OpenLevel(levelIndex, templateName, where);
        L* level = dynamic_cast<L*>(base);
        if (base && !level) ADD_FAILURE_AT(where.file_name(), where.line()) << "level " << levelIndex << " is of another class";
        return level;
    }
    LevelBase* OpenLevel(int levelIndex, Where where = Where::current()) { return OpenLevel(levelIndex, "", where); }
    LevelBase* OpenLevel(int levelIndex, const std::string& templateName, Where where = Where::current());
    LevelBase* Level() const;  // the level on screen, or null
    // Game seconds since the level's button was pressed; WaitUntilLevelTime waits for that clock.
    double LevelTime() const;
    void WaitUntilLevelTime(double seconds);

    // --- time -----------------------------------------------------------------------------------
    void Frames(int n);
    void Seconds(float seconds);  // whole frames, rounded

    // --- fingers (0, 1, ...), one frame per call ------------------------------------------------
    void Press(int finger, engine::Vector2 at);
    void Move(int finger, engine::Vector2 to);
    void Release(int finger, engine::Vector2 at);
    void Release(int finger);  // where it is
    // By the path of an object below the level's root ("Handle/Grip"): its rect's centre.
    void Press(int finger, const std::string& path);
    void Move(int finger, const std::string& path);
    void Release(int finger, const std::string& path);
    void Tap(int finger, engine::Vector2 at);  // press, and release the frame after
    void Tap(int finger, const std::string& path);
    // Press at `from`, then one move a frame, evenly, reaching `to` after `seconds` (at least one
    // move), then release there. DragAndHold keeps the finger down at `to`.
    void Drag(int finger, engine::Vector2 from, engine::Vector2 to, float seconds);
    void DragAndHold(int finger, engine::Vector2 from, engine::Vector2 to, float seconds);

    // --- the mouse, one frame per call ----------------------------------------------------------
    // Raw mouse events through engine::Input, as the desktop player's window gives them: button 0
    // left (the mouse pointer), 1 right (pins a second finger, drags and lifts it). With `ctrl`,
    // Ctrl goes down in MouseDown's frame and up in MouseUp's, the touchpad's way to pin.
    void MouseDown(int button, engine::Vector2 at, bool ctrl = false);
    void MouseMove(engine::Vector2 to);
    void MouseUp(int button, engine::Vector2 at, bool ctrl = false);
    // Press at `from`, then one move a frame, evenly, reaching `to` after `seconds`; still down.
    void MouseDragAndHold(int button, engine::Vector2 from, engine::Vector2 to, float seconds, bool ctrl = false);
    int PinnedFingerCount() const;  // fingers the mouse holds pinned now

    // --- the phone's acceleration, in g (lying flat, screen up: (0, 0, -1)) -----------------------
    void Tilt(engine::Vector3 g);  // one reading that stays; one frame
    // Readings swinging by `strength` g along y around the current tilt, reversing every frame,
    // for `seconds`; then the tilt again.
    void Shake(float seconds, float strength = 1.2f);

    // --- what the player sees and keeps ---------------------------------------------------------
    // The door as drawn: the open door shown and the shut one hidden.
    static bool DoorOpen(const LevelBase* level);
    // Waits (up to 5 s of game time) for the door, then: the door is open, one success and no
    // failure were reported, "LevelMax" on disk is the next level and no death of it is saved.
    void ExpectWon(const LevelBase* level, Where where = Where::current());
    // Waits (up to 5 s of game time) for the failure window, then: it is open, one failure and no
    // success were reported, the level's death count on disk is `deaths`, nothing was unlocked
    // and the door is shut.
    void ExpectDied(const LevelBase* level, int deaths = 1, Where where = Where::current());
    // A key of the save file as written on disk ("" when absent or unreadable).
    std::string SaveOnDisk(const std::string& key) const;
    // The levels whose templates the built bundles hold, as (number, name) from the LevelInfo
    // table; call once the game has started.
    static std::vector<std::pair<int, std::string>> BuiltLevels();
    // The screen as the player sees it now (rows from the top), or null if it could not be taken.
    std::unique_ptr<engine::Texture2D> ScreenPicture() const;
    // A PNG file as a picture (rows from the top), or null if it is missing or not a PNG.
    static std::unique_ptr<engine::Texture2D> ReadPicture(const std::string& path);
    // Events of the game's event log since Open: "success", "failure", "door_opened", ...
    int Count(const std::string& event) const;
    // One-shot sounds started since Open, by clip name.
    int PlayCount(const std::string& clip) const;
    bool Played(const std::string& clip) const { return PlayCount(clip) > 0; }
    // The clip the looping effect source plays now, "" when it is silent.
    std::string LoopClip() const;
    // Whether an active window of that name ("Window_Result") is open.
    bool WindowOpen(const std::string& name) const;

    // --- places ---------------------------------------------------------------------------------
    static engine::Vector2 WorldOf(const engine::Component* c);  // its transform's position
    static engine::Vector2 WorldOf(const engine::GameObject* go);
    engine::Vector2 PointOf(const std::string& path) const;     // rect centre, below the level's root
    engine::Vector2 ScreenOf(engine::Vector2 world) const;      // screen pixels, y up

private:
    struct Game;
    std::unique_ptr<Game> m_Game;
    int m_ScreenWidth = 1080;
    int m_ScreenHeight = 1920;
};

}  // namespace quelt::testing
