/*
 * Feeds single SDL events to an SdlInputTranslator and checks the RawInputEvents it appends,
 * without running any input frames. Positions come out in pixels with y counted from the bottom,
 * so they depend on the Screen size that is set before the call. The translator also remembers
 * things between calls, namely which fingers are down and which sensor is the accelerometer, so a
 * test either starts a new one or builds on that memory on purpose. The last test needs no
 * translator: it checks that key names and key codes convert both ways.
 */
#include "engine/input/SdlInput.h"

#include "InputTestSupport.h"

using namespace engine;
using namespace inputtest;

namespace {

// The engine is a member, so it is built before SetUp() runs and sets the size of the screen it
// holds.
class SdlTranslation : public ::testing::Test {
protected:
    // The last pixel is then (800, 600), which keeps the expected numbers round: SDL y 50 becomes
    // 550, and a normalised x of 0.25 becomes 200.
    void SetUp() override { Screen::SetSize(801, 601); }
    Engine engine{std::make_unique<ManualClock>()};  // holds the screen
};

// Turns a list into one line of text, so that two lists can be compared at once and a failure is
// readable. Only what ToString() prints takes part in the comparison.
std::string Describe(const std::vector<RawInputEvent>& events) {
    std::string s;
    for (auto& e : events) s += e.ToString() + "; ";
    return s.empty() ? "(nothing)" : s;
}

TEST_F(SdlTranslation, SingleEventsTable) {
    struct Case {
        const char* what;
        SDL_Event event;
        std::vector<RawInputEvent> expected;
    };
    // An empty expected list means that the event must be ignored. For the clamped finger, x -0.5
    // becomes 0 and y 1.5 becomes 1, the bottom edge, hence (0, 0). A flipped wheel has both axes
    // negated: (1.5, -2) becomes (-1.5, 2).
    const Case cases[] = {
        {"left press flips y", MouseButton(true, 100, 50), {RawInputEvent::MouseButton(0, true, {100, 550})}},
        {"right release at top-left", MouseButton(false, 0, 0, SDL_BUTTON_RIGHT),
         {RawInputEvent::MouseButton(1, false, {0, 600})}},
        {"middle press", MouseButton(true, 5, 600, SDL_BUTTON_MIDDLE), {RawInputEvent::MouseButton(2, true, {5, 0})}},
        {"side button ignored", MouseButton(true, 5, 5, SDL_BUTTON_X1), {}},
        {"motion to bottom-right", MouseMotion(800, 600), {RawInputEvent::MouseMove({800, 0})}},
        {"mouse made from a touch", MouseMotion(10, 10, SDL_TOUCH_MOUSEID), {}},
        {"press made from a touch", MouseButton(true, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), {}},
        {"wheel away", Wheel(0, 2), {RawInputEvent::MouseWheel({0, 2})}},
        {"natural scrolling is unflipped", Wheel(1.5f, -2, true), {RawInputEvent::MouseWheel({-1.5f, 2})}},
        {"finger down", Finger(SDL_FINGERDOWN, 3, 42, 0.25f, 0.25f), {RawInputEvent::TouchDown(0, {200, 450})}},
        {"finger at the far corner", Finger(SDL_FINGERDOWN, 3, 42, 1.f, 1.f), {RawInputEvent::TouchDown(0, {800, 0})}},
        {"finger outside is clamped", Finger(SDL_FINGERDOWN, 3, 42, -0.5f, 1.5f), {RawInputEvent::TouchDown(0, {0, 0})}},
        {"touch made from the mouse", Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 1, 0.5f, 0.5f), {}},
        {"motion of an unknown finger", Finger(SDL_FINGERMOTION, 3, 42, 0.5f, 0.5f), {}},
        {"space down", Key(true, SDLK_SPACE), {RawInputEvent::Key(KeyCode::Space, true)}},
        {"F5 up", Key(false, SDLK_F5), {RawInputEvent::Key(KeyCode::F5, false)}},
        {"letter", Key(true, SDLK_q), {RawInputEvent::Key(KeyCode::Q, true)}},
        {"digit", Key(true, SDLK_7), {RawInputEvent::Key(KeyCode::Alpha7, true)}},
        {"keypad enter is return", Key(true, SDLK_KP_ENTER), {RawInputEvent::Key(KeyCode::Return, true)}},
        {"auto-repeat ignored", Key(true, SDLK_SPACE, 1), {}},
        {"unmapped key", Key(true, SDLK_CAPSLOCK), {}},
        {"focus lost", Window(SDL_WINDOWEVENT_FOCUS_LOST), {RawInputEvent::FocusLost()}},
        {"other window event", Window(SDL_WINDOWEVENT_SHOWN), {}},
        {"sensor without an opened accelerometer", Sensor(0, 0, 0, 9.8f), {}},
        {"quit is not input", Blank(SDL_QUIT), {}},
    };
    for (const auto& c : cases) {
        // A new translator for each row: several rows put down the same finger and expect pointer
        // 0, and the motion row needs that finger to be unknown.
        SdlInputTranslator t;
        std::vector<RawInputEvent> out;
        bool input = t.Translate(c.event, out);
        EXPECT_EQ(Describe(out), Describe(c.expected)) << c.what;
        // The return value has to agree with the output: true exactly when something was appended.
        EXPECT_EQ(input, !c.expected.empty()) << c.what;
    }
}

// The mouse at (100, 50) points is at (200, 100) pixels, and 1201 - 100 gives y 1101. The finger
// is scaled by the pixel size alone: 0.5 of 1601 is 800.5, and 0.5 of 1201 is 600.5.
TEST_F(SdlTranslation, HighDensityWindowsScalePointsToPixels) {
    Screen::SetSize(1602, 1202);
    Screen::SetPixelsPerPoint(2);
    SdlInputTranslator t;
    std::vector<RawInputEvent> out;
    t.Translate(MouseMotion(100, 50), out);
    t.Translate(Finger(SDL_FINGERDOWN, 1, 1, 0.5f, 0.5f), out);  // normalised: no point scale
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].position, Vector2(200, 1101));
    EXPECT_EQ(out[1].position, Vector2(800.5f, 600.5f));
}

TEST_F(SdlTranslation, FingersGetTheLowestFreeSmallId) {
    SdlInputTranslator t;
    // Gives the pointer id of the first event produced, or -100 if there was none. It holds t by
    // reference, so the fingers put down by one call are still down in the next.
    auto pointerOf = [&](const SDL_Event& e) {
        std::vector<RawInputEvent> out;
        t.Translate(e, out);
        return out.empty() ? -100 : out[0].pointer;
    };
    EXPECT_EQ(pointerOf(Finger(SDL_FINGERDOWN, 1, 1001, 0, 0)), 0);
    EXPECT_EQ(pointerOf(Finger(SDL_FINGERDOWN, 1, 77, 0, 0)), 1);
    EXPECT_EQ(pointerOf(Finger(SDL_FINGERDOWN, 2, 1001, 0, 0)), 2);  // same finger id, other device
    EXPECT_EQ(pointerOf(Finger(SDL_FINGERMOTION, 1, 77, 0.1f, 0)), 1);
    EXPECT_EQ(pointerOf(Finger(SDL_FINGERUP, 1, 1001, 0, 0)), 0);
    // Three fingers went down and one came up.
    EXPECT_EQ(t.ActiveFingers(), 2);
    EXPECT_EQ(pointerOf(Finger(SDL_FINGERDOWN, 1, 5, 0, 0)), 0);  // 0 is free again
    // Ids 0, 1 and 2 are taken at this point, so the next is 3.
    EXPECT_EQ(pointerOf(Finger(SDL_FINGERDOWN, 1, 6, 0, 0)), 3);
    EXPECT_EQ(pointerOf(Finger(SDL_FINGERUP, 1, 1001, 0, 0)), -100);  // already up
    // Focus loss forgets every finger: their releases will never arrive.
    std::vector<RawInputEvent> out;
    t.Translate(Window(SDL_WINDOWEVENT_FOCUS_LOST), out);
    EXPECT_EQ(t.ActiveFingers(), 0);
    // This finger had id 1 before the focus loss; with all ids free again it gets 0.
    EXPECT_EQ(pointerOf(Finger(SDL_FINGERDOWN, 1, 77, 0, 0)), 0);
}

TEST_F(SdlTranslation, AccelerometerReadingsBecomeGravityInG) {
    SdlInputTranslator t;
    // Sensor events are taken only from the sensor named here; the table above expects nothing
    // when none was set.
    t.SetAccelerometerSensor(7);
    struct Case {
        const char* what;
        Vector3 sdl;  // m/s^2, SDL's sign
        Vector3 expected;
    };
    // Each reading is divided by this and its sign is turned round: (2g, 0, g) becomes (-2, 0,
    // -1).
    const float g = SDL_STANDARD_GRAVITY;
    for (auto c : {Case{"lying flat, screen up", {0, 0, g}, {0, 0, -1}},
                   Case{"upright portrait", {0, g, 0}, {0, -1, 0}},
                   Case{"on its left side", {-g, 0, 0}, {1, 0, 0}},
                   Case{"shaken", {2 * g, 0, g}, {-2, 0, -1}}}) {
        std::vector<RawInputEvent> out;
        ASSERT_TRUE(t.Translate(Sensor(7, c.sdl.x, c.sdl.y, c.sdl.z), out)) << c.what;
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NEAR(out[0].acceleration.x, c.expected.x, 1e-5) << c.what;
        EXPECT_NEAR(out[0].acceleration.y, c.expected.y, 1e-5) << c.what;
        EXPECT_NEAR(out[0].acceleration.z, c.expected.z, 1e-5) << c.what;
    }
    std::vector<RawInputEvent> out;
    EXPECT_FALSE(t.Translate(Sensor(8, 0, 0, g), out));  // another sensor (a gyroscope, say)
    EXPECT_TRUE(out.empty());
}

TEST(KeyCodeNames, RoundTripEveryKey) {
    // Goes through all values below Count, so a new key without a name of its own fails here: two
    // keys sharing a name cannot both convert back.
    for (int i = 1; i < int(KeyCode::Count); ++i) {
        auto k = KeyCode(i);
        std::string name = KeyCodeName(k);
        EXPECT_NE(name, "None");
        EXPECT_EQ(KeyCodeFromName(name), k) << name;
    }
    EXPECT_STREQ(KeyCodeName(KeyCode::Alpha3), "Alpha3");
    EXPECT_STREQ(KeyCodeName(KeyCode::F12), "F12");
    // A name in lower case is accepted too, while an unknown one gives None.
    EXPECT_EQ(KeyCodeFromName("space"), KeyCode::Space);
    EXPECT_EQ(KeyCodeFromName("Hyper"), KeyCode::None);
}

}  // namespace
