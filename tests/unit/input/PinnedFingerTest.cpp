// The mouse's second finger: raw SDL event sequences, frame by frame, and the pointer records
// Input leaves for the event system after each frame.
#include <string>
#include <vector>

#include "InputTestSupport.h"

using namespace engine;
using namespace inputtest;

namespace {

// On the 801 x 601 screen SDL (x, y) is (x, 600 - y); a pinned finger reaches 25 px (45 of 1080,
// of the shorter side), and a press on one may wander 7.5 px and still be a click.
SDL_Event Right(bool down, int x, int y) { return MouseButton(down, x, y, SDL_BUTTON_RIGHT); }
// Both button helpers leave out the device argument, so their events count as a real mouse's; the
// touch case passes SDL_TOUCH_MOUSEID itself.
SDL_Event Left(bool down, int x, int y) { return MouseButton(down, x, y, SDL_BUTTON_LEFT); }
// This sends the left Ctrl only. The Ctrl case builds one SDLK_RCTRL event itself, to show that
// either key turns a left press into a pin or a lift.
SDL_Event Ctrl(bool down) { return Key(down, SDLK_LCTRL); }

// "id kind flags x,y" per record, " | " between them: "-2 touch down held 100,500".
std::string Records() {
    // The records are written in the order Input lists them, so an expected string fixes their
    // order as well as their contents. A flag that is off adds nothing: a resting finger reads "-2
    // touch held 100,500", one lifted this frame "-2 touch up 105,500". No case expects
    // "canceled", so such a record would fail the frame it appears in.
    std::string out;
    for (const PointerRecord& r : Input::Pointers()) {
        if (!out.empty()) out += " | ";
        out += Str(r.id, r.isTouch ? " touch" : " mouse", r.downThisFrame ? " down" : "", r.held ? " held" : "",
                   r.upThisFrame ? " up" : "", r.canceled ? " canceled" : "", " ", r.position.x, ",", r.position.y);
    }
    return out;
}

// Events and expectation are paired by frame, not by event: what happens between two events of one
// step is seen only through its result at the end of the frame.
struct Step {
    // All of these reach Input before the frame runs, so a press and its release can share a
    // frame. Input then lets out one button edge a frame: press, release, press, release sent
    // together put the finger down in frame 1 and lift it in frame 4. An empty list is a frame
    // without new input, in which such a waiting edge can still come out.
    std::vector<SDL_Event> events;  // sent, then one frame
    const char* expected;           // Records() after that frame
};

// The steps share one Input state and run in order, so each expectation rests on the steps before
// it. A step added in the middle can change what the later ones should expect.
struct Case {
    const char* what;
    std::vector<Step> steps;
};

// Every case starts by pinning a finger at SDL (100, 100): a right press, then its release.
#define PIN_AT_100_100                                                          \
    {{Right(true, 100, 100)}, "-1 mouse 100,500 | -2 touch down held 100,500"}, \
    {{Right(false, 100, 100)}, "-1 mouse 100,500 | -2 touch held 100,500"}

// Id -1 is the mouse, 0 a real touch, -2 and -3 pinned fingers. A pin made after -2 was lifted
// takes -2 again, but is listed after -3, which was down before it. In the drag case the press at
// SDL (110, 100) is 10 px right of the finger, within the 25 px reach, so a mouse at 310,450 puts
// the finger at 300,450. In the wobble case the press moves 5 px, less than 7.5, so its release
// lifts the finger, at 105,500 where the wobble took it.
const Case kCases[] = {
    {"a right-click pins a finger where it was put, and it stays",
     {PIN_AT_100_100,
      {{MouseMotion(300, 300)}, "-1 mouse 300,300 | -2 touch held 100,500"},
      {{}, "-1 mouse 300,300 | -2 touch held 100,500"}}},

    {"a right-click inside one frame: the release comes the frame after and the finger stays",
     {{{Right(true, 100, 100), Right(false, 100, 100)}, "-1 mouse 100,500 | -2 touch down held 100,500"},
      {{}, "-1 mouse 100,500 | -2 touch held 100,500"},
      {{}, "-1 mouse 100,500 | -2 touch held 100,500"}}},

    {"a right-drag from a pinned finger moves it, keeping the grip's offset, and it stays",
     {PIN_AT_100_100,
      {{Right(true, 110, 100)}, "-1 mouse 110,500 | -2 touch held 100,500"},
      {{MouseMotion(200, 100), MouseMotion(310, 150)}, "-1 mouse 310,450 | -2 touch held 300,450"},
      {{Right(false, 310, 150)}, "-1 mouse 310,450 | -2 touch held 300,450"},
      {{MouseMotion(500, 500)}, "-1 mouse 500,100 | -2 touch held 300,450"}}},

    {"a drag back to where it started is still a drag: the finger stays",
     {PIN_AT_100_100,
      {{Right(true, 100, 100), MouseMotion(200, 100)}, "-1 mouse 200,500 | -2 touch held 200,500"},
      {{MouseMotion(100, 100), Right(false, 100, 100)}, "-1 mouse 100,500 | -2 touch held 100,500"},
      {{}, "-1 mouse 100,500 | -2 touch held 100,500"}}},

    {"a right-press away from the pinned fingers puts one down that follows the drag",
     {{{Right(true, 100, 100), MouseMotion(100, 200)}, "-1 mouse 100,400 | -2 touch down held 100,400"},
      {{MouseMotion(100, 300)}, "-1 mouse 100,300 | -2 touch held 100,300"},
      {{Right(false, 100, 300)}, "-1 mouse 100,300 | -2 touch held 100,300"}}},

    {"a right-click on a pinned finger lifts it; a slight wobble is still a click",
     {PIN_AT_100_100,
      {{Right(true, 115, 100), MouseMotion(120, 100)}, "-1 mouse 120,500 | -2 touch held 105,500"},
      {{Right(false, 120, 100)}, "-1 mouse 120,500 | -2 touch up 105,500"},
      {{}, "-1 mouse 120,500"}}},

    {"a right-click away from a pinned finger pins another; each lifts alone",
     {PIN_AT_100_100,
      {{Right(true, 400, 100)}, "-1 mouse 400,500 | -2 touch held 100,500 | -3 touch down held 400,500"},
      {{Right(false, 400, 100)}, "-1 mouse 400,500 | -2 touch held 100,500 | -3 touch held 400,500"},
      {{Right(true, 100, 100)}, "-1 mouse 100,500 | -2 touch held 100,500 | -3 touch held 400,500"},
      {{Right(false, 100, 100)}, "-1 mouse 100,500 | -2 touch up 100,500 | -3 touch held 400,500"},
      {{Right(true, 100, 100)}, "-1 mouse 100,500 | -3 touch held 400,500 | -2 touch down held 100,500"}}},

    {"the left button is a separate pointer while a finger is pinned",
     {PIN_AT_100_100,
      {{Left(true, 400, 300)}, "-1 mouse down held 400,300 | -2 touch held 100,500"},
      {{MouseMotion(450, 300)}, "-1 mouse held 450,300 | -2 touch held 100,500"},
      {{Left(false, 450, 300)}, "-1 mouse up 450,300 | -2 touch held 100,500"}}},

    {"a left press on a pinned finger is the mouse pointer's, and moves nothing",
     {PIN_AT_100_100,
      {{Left(true, 100, 100)}, "-1 mouse down held 100,500 | -2 touch held 100,500"},
      {{MouseMotion(300, 100), Left(false, 300, 100)}, "-1 mouse up 300,500 | -2 touch held 100,500"},
      {{}, "-1 mouse 300,500 | -2 touch held 100,500"}}},

    {"the right button drags a pinned finger while the left button holds the mouse pointer",
     {PIN_AT_100_100,
      {{Left(true, 400, 300)}, "-1 mouse down held 400,300 | -2 touch held 100,500"},
      {{Right(true, 400, 300)}, "-1 mouse held 400,300 | -2 touch held 100,500 | -3 touch down held 400,300"},
      {{MouseMotion(400, 400)}, "-1 mouse held 400,200 | -2 touch held 100,500 | -3 touch held 400,200"},
      {{Right(false, 400, 400)}, "-1 mouse held 400,200 | -2 touch held 100,500 | -3 touch held 400,200"}}},

    {"Ctrl+left-click pins and lifts as the right button does, without pressing the mouse pointer",
     {{{Ctrl(true), Left(true, 100, 100)}, "-1 mouse 100,500 | -2 touch down held 100,500"},
      {{Left(false, 100, 100), Ctrl(false)}, "-1 mouse 100,500 | -2 touch held 100,500"},
      {{Ctrl(true), Left(true, 100, 100)}, "-1 mouse 100,500 | -2 touch held 100,500"},
      {{Ctrl(false), MouseMotion(100, 300)}, "-1 mouse 100,300 | -2 touch held 100,300"},  // Ctrl let go mid-drag
      {{Left(false, 100, 300)}, "-1 mouse 100,300 | -2 touch held 100,300"},
      {{Left(true, 100, 300)}, "-1 mouse down held 100,300 | -2 touch held 100,300"},  // no Ctrl: a plain press
      {{Left(false, 100, 300), Key(true, SDLK_RCTRL)}, "-1 mouse up 100,300 | -2 touch held 100,300"},
      {{Left(true, 100, 300)}, "-1 mouse 100,300 | -2 touch held 100,300"},
      {{Left(false, 100, 300)}, "-1 mouse 100,300 | -2 touch up 100,300"}}},

    {"a click on a finger pinned in the same frame lifts it, one edge a frame",
     {{{Right(true, 100, 100), Right(false, 100, 100), Right(true, 100, 100), Right(false, 100, 100)},
       "-1 mouse 100,500 | -2 touch down held 100,500"},
      {{}, "-1 mouse 100,500 | -2 touch held 100,500"},
      {{}, "-1 mouse 100,500 | -2 touch held 100,500"},
      {{}, "-1 mouse 100,500 | -2 touch up 100,500"},
      {{}, "-1 mouse 100,500"}}},

    {"losing focus ends a drag but leaves the finger pinned",
     {PIN_AT_100_100,
      {{Right(true, 100, 100), Window(SDL_WINDOWEVENT_FOCUS_LOST)}, "-1 mouse 100,500 | -2 touch held 100,500"},
      {{}, "-1 mouse 100,500 | -2 touch held 100,500"},  // the focus loss waited for the press's frame to end
      {{Right(false, 100, 100), MouseMotion(300, 300)}, "-1 mouse 300,300 | -2 touch held 100,500"}}},

    {"touches neither pin nor move nor lift a pinned finger",
     {{{Finger(SDL_FINGERDOWN, 1, 7, 0.125f, 0.5f), MouseButton(true, 100, 300, SDL_BUTTON_RIGHT, SDL_TOUCH_MOUSEID)},
       "0 touch down held 100,300"},
      {{Finger(SDL_FINGERUP, 1, 7, 0.125f, 0.5f), MouseButton(false, 100, 300, SDL_BUTTON_RIGHT, SDL_TOUCH_MOUSEID)},
       "0 touch up 100,300"},
      PIN_AT_100_100,
      {{Finger(SDL_FINGERDOWN, 1, 8, 0.125f, 1 / 6.f), Finger(SDL_FINGERMOTION, 1, 8, 0.5f, 0.5f)},
       "-1 mouse 100,500 | 0 touch down held 400,300 | -2 touch held 100,500"},
      {{Finger(SDL_FINGERUP, 1, 8, 0.5f, 0.5f)}, "-1 mouse 100,500 | 0 touch up 400,300 | -2 touch held 100,500"},
      {{}, "-1 mouse 100,500 | -2 touch held 100,500"}}},
};

#undef PIN_AT_100_100

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// The fixture serves both TEST_P and TEST_F below. GetParam() has a value only in the TEST_P;
// calling it from the TEST_F would abort.
class PinnedFingers : public InputFrames, public ::testing::WithParamInterface<Case> {};

TEST_P(PinnedFingers, PointerRecordsFrameByFrame) {
    const Case& c = GetParam();
    for (size_t i = 0; i < c.steps.size(); ++i) {
        // The result is ignored on purpose, since it only tells whether the event was input.
        for (const SDL_Event& e : c.steps[i].events) Input::HandleSdlEvent(e);  // some are not input
        Frame();
        // A mismatch does not stop the loop, so the later frames are reported too. Records() is a
        // std::string, so the text is compared and not the pointer; frames are numbered from 1 in
        // the message.
        EXPECT_EQ(Records(), c.steps[i].expected) << c.what << ", frame " << i + 1;
    }
}

// Each entry becomes its own test, numbered by its index in kCases, so inserting a case renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Mouse, PinnedFingers, ::testing::ValuesIn(kCases));

TEST_F(PinnedFingers, MarkersAreTheHeldOnesAndScaleWithTheScreen) {
    // The shorter side is 601, which gives about 25.04 px.
    EXPECT_FLOAT_EQ(Input::PinnedFingerRadius(), 45.f * 601 / 1080);
    Send(Right(true, 100, 100));
    // The motion falls in the same frame as the press, and the new finger has already followed it:
    // SDL y 200 is 400 from the bottom.
    Send(MouseMotion(100, 200));
    Frame();
    // A fatal check, because the lines after it read element 0.
    ASSERT_EQ(Input::PinnedFingers().size(), 1u);
    EXPECT_TRUE(Input::PinnedFingers()[0].grabbed);
    EXPECT_EQ(Input::PinnedFingers()[0].position, Vector2(100, 400));
    // This press put the finger down, so its release only lets go of it; the marker stays and is
    // no longer grabbed.
    Send(Right(false, 100, 200));
    Frame();
    ASSERT_EQ(Input::PinnedFingers().size(), 1u);
    EXPECT_FALSE(Input::PinnedFingers()[0].grabbed);
    // The second press lands on the finger and does not move, so its release is a click and lifts
    // it.
    Send(Right(true, 100, 200));
    Frame();
    Send(Right(false, 100, 200));
    Frame();
    EXPECT_TRUE(Input::PinnedFingers().empty()) << "a finger lifted this frame has no marker";
    // Now the width is the shorter side, and at 1080 the radius is the full 45 px.
    Screen::SetSize(1080, 1920);
    EXPECT_FLOAT_EQ(Input::PinnedFingerRadius(), 45.f);
    Restart();
    EXPECT_TRUE(Input::PinnedFingers().empty());
}

}  // namespace
