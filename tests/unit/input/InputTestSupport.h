#pragma once
// SDL event builders and a fixture that runs frames through the engine with Input attached.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"

namespace inputtest {

inline SDL_Event Blank(Uint32 type) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    return e;
}

inline SDL_Event MouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e = Blank(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e = Blank(SDL_MOUSEMOTION);
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event Wheel(float x, float y, bool flipped = false) {
    SDL_Event e = Blank(SDL_MOUSEWHEEL);
    e.wheel.x = int(x);
    e.wheel.y = int(y);
    e.wheel.preciseX = x;
    e.wheel.preciseY = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

inline SDL_Event Finger(Uint32 type, SDL_TouchID touch, SDL_FingerID finger, float x, float y) {
    SDL_Event e = Blank(type);
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

inline SDL_Event Key(bool down, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e = Blank(down ? SDL_KEYDOWN : SDL_KEYUP);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    return e;
}

inline SDL_Event Window(Uint8 event, int data1 = 0, int data2 = 0) {
    SDL_Event e = Blank(SDL_WINDOWEVENT);
    e.window.event = event;
    e.window.windowID = 9999;  // no such window
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

inline SDL_Event Sensor(Sint32 which, float x, float y, float z) {
    SDL_Event e = Blank(SDL_SENSORUPDATE);
    e.sensor.which = which;
    e.sensor.data[0] = x;
    e.sensor.data[1] = y;
    e.sensor.data[2] = z;
    return e;
}

// An 801 x 601 screen makes the flip easy to read: SDL (x, y) -> (x, 600 - y), and a finger at
// normalised (u, v) -> (800 u, 600 - 600 v).
class InputFrames : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }
    void TearDown() override { m_Engine.reset(); }
    // A new engine: input from its defaults, on the 801 x 601 screen.
    void Restart() {
        m_Engine.reset();  // first: engines are current in the order they were made
        m_Engine = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
        engine::Screen::SetSize(801, 601);
        m_InputHook = engine::Input::Attach(*m_Engine);
    }
    void Frame(float dt = 1.0f / 60.0f) { m_Engine->StepFrame(dt); }
    void Send(const SDL_Event& e) { EXPECT_TRUE(engine::Input::HandleSdlEvent(e)); }

    std::unique_ptr<engine::Engine> m_Engine;
    engine::PhaseHook m_InputHook;
};

}  // namespace inputtest
