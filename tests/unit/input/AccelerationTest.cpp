#include <cmath>

#include "engine/input/SdlInput.h"
#include "InputTestSupport.h"

using namespace engine;
using namespace inputtest;

namespace {

void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

using Acceleration = InputFrames;

TEST_F(Acceleration, ArrowKeysTiltAFlatDevice) {
    struct Case {
        const char* what;
        std::vector<SDL_Keycode> keys;
        Vector3 expected;
    };
    // The z part keeps the length at 1: one axis at 0.5 leaves sqrt(1 - 0.25) = 0.866, two leave
    // sqrt(1 - 0.25 - 0.25) = 0.707, both negative because a flat device reads -1.
    const float z1 = -std::sqrt(0.75f), z2 = -std::sqrt(0.5f);
    const Case cases[] = {
        {"flat", {}, {0, 0, -1}},
        {"left", {SDLK_LEFT}, {-0.5f, 0, z1}},
        {"right", {SDLK_RIGHT}, {0.5f, 0, z1}},
        {"up", {SDLK_UP}, {0, 0.5f, z1}},
        {"down", {SDLK_DOWN}, {0, -0.5f, z1}},
        {"left and up", {SDLK_LEFT, SDLK_UP}, {-0.5f, 0.5f, z2}},
        {"left and right cancel", {SDLK_LEFT, SDLK_RIGHT}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        for (auto k : c.keys) Send(Key(true, k));
        Frame();
        ExpectNear(Input::Acceleration(), c.expected, c.what);
        EXPECT_NEAR(Input::Acceleration().Magnitude(), 1.0f, 1e-4) << c.what;  // still one g
        for (auto k : c.keys) Send(Key(false, k));
        Frame();
        ExpectNear(Input::Acceleration(), {0, 0, -1}, std::string(c.what) + ", released");
    }
}

TEST_F(Acceleration, ShakeKeyGivesAShortAlternatingBurst) {
    Send(Key(true, SDLK_s));
    Frame();
    EXPECT_FLOAT_EQ(Input::Acceleration().y, 2.5f);  // starts in the frame of the press
    // Releasing the key at once shows that the burst runs to its end by itself.
    Send(Key(false, SDLK_s));
    std::vector<float> ys = {2.5f};
    for (int i = 0; i < 40; ++i) {
        Frame();
        ys.push_back(Input::Acceleration().y);
        EXPECT_FLOAT_EQ(Input::Acceleration().x, 0.f);
        EXPECT_FLOAT_EQ(Input::Acceleration().z, -1.f);
    }
    // 0.3 s at 60 fps: 18 frames, up for 0.15 s (9 frames) and down for as long, then still.
    std::vector<float> expected;
    for (int half = 0; half < 2; ++half)
        for (int f = 0; f < 9; ++f) expected.push_back(half % 2 == 0 ? 2.5f : -2.5f);
    // Pads the 18 burst values with zeros up to the 41 samples taken, one before the loop and 40
    // in it, so late movement fails the comparison.
    expected.resize(ys.size(), 0.f);
    EXPECT_EQ(ys, expected);
}

TEST_F(Acceleration, ShakeAddsToTheTiltAndLastsTheSameRealTimeAtAnyFrameRate) {
    for (float fps : {30.f, 60.f, 144.f}) {
        Restart();
        Send(Key(true, SDLK_UP));
        Send(Key(true, SDLK_s));
        float dt = 1.f / fps;
        int frames = 0;
        for (int i = 0; i < 200; ++i) {
            Frame(dt);
            float y = Input::Acceleration().y;
            // With the up tilt of 0.5 the shake gives y = 3 or -2, both 2.5 away from 0.5; y back
            // at 0.5 marks the end of the burst.
            if (std::fabs(y - 0.5f) < 1e-4f) break;
            EXPECT_NEAR(std::fabs(y - 0.5f), 2.5f, 1e-4) << fps << " fps";
            ++frames;
        }
        // Frames are whole, so the time may be off by up to one: at 144 fps, 0.3 s is 43.2 frames.
        EXPECT_NEAR(frames * dt, 0.3f, dt + 1e-4f) << fps << " fps";
    }
}

TEST_F(Acceleration, QuickWheelWiggleShakesButScrollingDoesNot) {
    Send(Wheel(0, 1));
    Frame();
    EXPECT_EQ(Input::MouseScrollDelta(), Vector2(0, 1));
    Send(Wheel(0, -1));
    Frame();
    EXPECT_FALSE(Input::StandIn().IsShaking());
    for (int f = 0; f < 10; ++f) Frame();  // a short pause still belongs to the wiggle
    // The third notch of alternating direction makes the shake, 11 frames after the second; the
    // first two were not enough.
    Send(Wheel(0, 1));
    Frame();
    EXPECT_TRUE(Input::StandIn().IsShaking());
    EXPECT_FLOAT_EQ(Input::Acceleration().y, 2.5f);

    struct Case {
        const char* what;
        float notches;
        int framesBetween;
        bool alternate;
    };
    for (auto c : {Case{"fast scrolling one way", 5, 1, false}, Case{"slow wiggle", 1, 30, true}}) {
        Restart();
        for (int i = 0; i < 12; ++i) {
            // The condition groups as (alternate and odd i), so the first case keeps one direction
            // and the second turns at each notch, half a second apart.
            Send(Wheel(0, c.alternate && i % 2 ? -c.notches : c.notches));
            for (int f = 0; f < c.framesBetween; ++f) {
                Frame();
                EXPECT_FALSE(Input::StandIn().IsShaking()) << c.what << ", notch " << i;
            }
        }
    }
    EXPECT_EQ(Input::MouseScrollDelta(), Vector2(0, 0));  // only the frame of the notch
}

// The right button places and moves pinned fingers, so no drag shakes: a two-finger level's
// right-drag must not shake the phone as well. The wheel wiggle is the pointer's shake.
TEST_F(Acceleration, NoDragShakesAndTheWheelWiggleCanBeSwitchedOff) {
    auto drag = [&](Uint8 button, int stepPixels) {
        Restart();
        Send(MouseButton(true, 100, 300, button));
        int x = 100;
        bool shook = false;
        for (int i = 0; i < 6; ++i) {
            x += (i % 2 == 0 ? stepPixels : -stepPixels);
            Send(MouseMotion(x, 300));
            Frame();
            shook |= Input::StandIn().IsShaking();
        }
        Send(MouseButton(false, x, 300, button));
        Frame();
        return shook;
    };
    // The screen is 801 wide: back and forth over half of it, quickly.
    EXPECT_FALSE(drag(SDL_BUTTON_RIGHT, 400));
    EXPECT_FALSE(drag(SDL_BUTTON_LEFT, 400));

    // Unlike drag, this does not restart the engine: a restart would turn the gestures back on and
    // undo the setting made before the call.
    auto wiggle = [&] {
        bool shook = false;
        for (int i = 0; i < 4; ++i) {
            Send(Wheel(0, i % 2 ? -1.f : 1.f));
            Frame();
            shook |= Input::StandIn().IsShaking();
        }
        return shook;
    };
    Restart();
    Input::SetShakeGesturesEnabled(false);
    EXPECT_FALSE(wiggle());
    Send(Key(true, SDLK_s));
    Frame();
    EXPECT_TRUE(Input::StandIn().IsShaking()) << "the S key always shakes";
    Restart();
    EXPECT_TRUE(wiggle()) << "a new engine has gestures on again";
}

TEST_F(Acceleration, OverrideBeatsSensorBeatsStandIn) {
    Send(Key(true, SDLK_LEFT));
    Frame();
    ExpectNear(Input::Acceleration(), {-0.5f, 0, -std::sqrt(0.75f)}, "stand-in");

    // The left arrow is still held from here on, yet its tilt no longer shows, and the one reading
    // goes on counting in later frames.
    Input::Enqueue(RawInputEvent::Acceleration({0, -1, 0}));
    Frame();
    ExpectNear(Input::Acceleration(), {0, -1, 0}, "sensor reading");
    Send(Key(true, SDLK_s));
    Frame();
    ExpectNear(Input::Acceleration(), {0, -1, 0}, "shake key ignored with a real sensor");

    Input::SetAccelerationOverride(Vector3(0.1f, 0.2f, -0.9f));
    ExpectNear(Input::Acceleration(), {0.1f, 0.2f, -0.9f}, "override, at once");
    Frame();
    ExpectNear(Input::Acceleration(), {0.1f, 0.2f, -0.9f}, "override, next frame");
    Input::SetAccelerationOverride(std::nullopt);
    ExpectNear(Input::Acceleration(), {0, -1, 0}, "override cleared");
}

TEST_F(Acceleration, NoSensorOnThisMachineMeansTheStandIn) {
    // Desktops have no accelerometer; opening one must fail cleanly and leave the stand-in on.
    Log::SetEcho(false);
    bool opened = Input::OpenAccelerometer();
    Log::SetEcho(true);
    // Either outcome passes as long as the two calls agree, so the test also holds on a machine
    // that has a sensor.
    EXPECT_EQ(opened, Input::HasAccelerometer());
    if (!opened) {
        Frame();
        ExpectNear(Input::Acceleration(), {0, 0, -1}, "flat stand-in");
    }
}

TEST(AccelerationStandInUnit, SettingsShapeTheBurst) {
    AccelerationStandIn::Settings s;
    s.shakeAmplitude = 1.f;
    s.shakeDuration = 0.2f;
    s.shakeHalfPeriod = 0.1f;
    AccelerationStandIn standIn(s);
    standIn.Shake();
    std::vector<float> ys;
    // Each value is read before time advances, at 0, 0.05, 0.1, 0.15, 0.2 and 0.25 s: two up, two
    // down, then still once the 0.2 s are over.
    for (int i = 0; i < 6; ++i) {
        ys.push_back(standIn.Value(false, false, false, false).y);
        standIn.Advance(0.05f);
    }
    EXPECT_EQ(ys, (std::vector<float>{1, 1, -1, -1, 0, 0}));
    // A new shake mid-burst starts over.
    standIn.Shake();
    // At 0.15 s the burst is in its downward half at -1, so reading 1 afterwards shows that the
    // second Shake() began anew.
    standIn.Advance(0.15f);
    standIn.Shake();
    EXPECT_EQ(standIn.Value(false, false, false, false).y, 1.f);
}

}  // namespace
