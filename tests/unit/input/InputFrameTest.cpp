/*
 * Checks how queued events turn into the state that Input reports for one frame: mouse buttons,
 * keys, touches and pointer records. Send() translates and queues an SDL event, Input::Enqueue()
 * queues a raw one, and Frame() consumes the queue. A key, button or finger makes at most one
 * transition in a frame; a second one waits for the next frame, and what was queued behind it
 * waits too, so order is kept. The fixture makes a new engine for each test, so held keys and
 * touches do not carry over.
 */
#include <functional>

#include "InputTestSupport.h"

using namespace engine;
using namespace inputtest;

namespace {

using Mouse = InputFrames;

TEST_F(Mouse, PressMoveReleaseAcrossFrames) {
    EXPECT_TRUE(Input::Pointers().empty());  // no mouse seen yet
    Send(MouseButton(true, 100, 50));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::MousePosition(), Vector2(100, 550));
    ASSERT_EQ(Input::Pointers().size(), 1u);
    PointerRecord p = Input::Pointers()[0];
    // The mouse has the negative id -1, which keeps it apart from fingers, whose ids start at 0.
    EXPECT_EQ(p.id, -1);
    EXPECT_TRUE(p.downThisFrame && p.held && !p.upThisFrame && !p.isTouch);

    // Both moves fall in one frame, so the delta spans the whole way from the last frame's
    // position: (100, 550) to (110, 560) gives (10, 10), not the last step of (5, 5).
    Send(MouseMotion(105, 45));
    Send(MouseMotion(110, 40));
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::MousePosition(), Vector2(110, 560));
    p = Input::Pointers()[0];
    EXPECT_EQ(p.delta, Vector2(10, 10));  // y up: moving up the window is +y
    EXPECT_FALSE(p.downThisFrame);

    Send(MouseButton(false, 110, 40));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    p = Input::Pointers()[0];
    EXPECT_TRUE(p.upThisFrame && !p.held);
    EXPECT_EQ(p.delta, Vector2(0, 0));

    Frame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0) || Input::GetMouseButtonDown(0) || Input::GetMouseButton(0));
    EXPECT_EQ(Input::Pointers().size(), 1u);  // the mouse stays, hovering
}

TEST_F(Mouse, ButtonsAreIndependentAndBadButtonsReadFalse) {
    Send(MouseButton(true, 1, 1, SDL_BUTTON_RIGHT));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::Pointers()[0].held);  // the pointer record is the left button
    Log::SetEcho(false);
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_FALSE(Input::GetMouseButtonDown(-1));
    Log::SetEcho(true);
}

using Touches = InputFrames;

TEST_F(Touches, TwoFingersAtOnce) {
    Send(Finger(SDL_FINGERDOWN, 1, 500, 0.25f, 0.25f));
    Send(Finger(SDL_FINGERDOWN, 1, 501, 0.75f, 0.5f));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    // SDL's finger ids 500 and 501 become the lowest free ids, 0 and 1. Finger 500 at (0.25, 0.25)
    // lands at x = 800 * 0.25 = 200 and y = 600 - 150 = 450.
    Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    EXPECT_EQ(a.fingerId, 0);
    EXPECT_EQ(b.fingerId, 1);
    EXPECT_EQ(a.position, Vector2(200, 450));
    EXPECT_EQ(b.position, Vector2(600, 300));
    EXPECT_EQ(a.phase, TouchPhase::Began);
    EXPECT_EQ(b.phase, TouchPhase::Began);
    // The first finger is the primary pointer; no mouse pointer appears.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vector2(200, 450));
    ASSERT_EQ(Input::Pointers().size(), 2u);
    EXPECT_TRUE(Input::Pointers()[0].isTouch && Input::Pointers()[1].isTouch);

    Send(Finger(SDL_FINGERMOTION, 1, 500, 0.5f, 0.25f));
    Frame();
    EXPECT_STREQ(TouchPhaseName(Input::GetTouch(0).phase), "Moved");
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(200, 0));
    // A finger that sent nothing this frame is still listed, as Stationary.
    EXPECT_STREQ(TouchPhaseName(Input::GetTouch(1).phase), "Stationary");
    EXPECT_EQ(Input::MousePosition(), Vector2(400, 450));

    Send(Finger(SDL_FINGERUP, 1, 500, 0.5f, 0.25f));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);  // an ended touch is still reported in its last frame
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::Pointers()[0].upThisFrame);

    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    // The index is only a place in the list: with the ended touch gone, finger 1 moves down to
    // index 0 and keeps its id.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    // The second finger does not become primary in the middle of a gesture.
    EXPECT_FALSE(Input::GetMouseButton(0));

    Send(Finger(SDL_FINGERDOWN, 1, 502, 0.1f, 0.1f));  // gets the free id 0
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    // The reused id does not bring back the old place: the new touch is listed after finger 1. It
    // is not the primary pointer either, since finger 1 is still down.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
}

TEST_F(Touches, OutOfRangeIndexGivesANeutralTouch) {
    Log::SetEcho(false);
    int warnings = 0;
    // The listener holds a reference to the local counter, so it must be removed before the test
    // returns.
    int id = Log::AddListener([&](const std::string&, const std::string&, LogType t) { warnings += t == LogType::Warning; });
    Frame();
    Touch t = Input::GetTouch(0);
    Log::RemoveListener(id);
    Log::SetEcho(true);
    EXPECT_EQ(t.phase, TouchPhase::Canceled);
    EXPECT_EQ(t.position, Vector2(0, 0));
    EXPECT_EQ(warnings, 1);
}

// --- transitions that fit in one frame ------------------------------------------------------

struct QuickCase {
    const char* what;
    std::vector<SDL_Event> events;            // all sent before one frame
    // These read Input at the moment they are called, so they mean something only after a Frame().
    std::function<bool()> down, held, up;
};

// The parameter is an index into QuickCases(), so the values given to the suite must stay within
// that list, and a new case needs a new value.
class QuickPresses : public InputFrames, public ::testing::WithParamInterface<int> {};

std::vector<QuickCase> QuickCases() {
    // The count is tested first, so GetTouch(0) is not asked for when the list is empty, which
    // would log a warning.
    auto touchPhase = [](TouchPhase p) {
        return [p] { return Input::TouchCount() == 1 && Input::GetTouch(0).phase == p; };
    };
    return {
        {"mouse click",
         {MouseButton(true, 10, 10), MouseButton(false, 10, 10)},
         [] { return Input::GetMouseButtonDown(0); },
         [] { return Input::GetMouseButton(0); },
         [] { return Input::GetMouseButtonUp(0); }},
        {"tap",
         {Finger(SDL_FINGERDOWN, 1, 9, 0.5f, 0.5f), Finger(SDL_FINGERUP, 1, 9, 0.5f, 0.5f)},
         touchPhase(TouchPhase::Began),
         [] { return Input::Pointers().size() == 1 && Input::Pointers()[0].held; },
         touchPhase(TouchPhase::Ended)},
        {"key stroke",
         {Key(true, SDLK_ESCAPE), Key(false, SDLK_ESCAPE)},
         [] { return Input::GetKeyDown(KeyCode::Escape); },
         [] { return Input::GetKey(KeyCode::Escape); },
         [] { return Input::GetKeyUp(KeyCode::Escape); }},
    };
}

TEST_P(QuickPresses, PressAndReleaseInOneFrameAreBothSeen) {
    QuickCase c = QuickCases()[size_t(GetParam())];
    for (auto& e : c.events) Send(e);
    // The first frame takes the press and leaves the release queued, so the input reads as held;
    // the second takes the release; the third has no edge left and the queue is empty.
    Frame();
    EXPECT_TRUE(c.down()) << c.what;
    EXPECT_TRUE(c.held()) << c.what;
    EXPECT_FALSE(c.up()) << c.what;
    Frame();
    EXPECT_FALSE(c.down()) << c.what;
    EXPECT_FALSE(c.held()) << c.what;
    EXPECT_TRUE(c.up()) << c.what;
    Frame();
    EXPECT_FALSE(c.down() || c.held() || c.up()) << c.what;
    EXPECT_EQ(Input::QueuedEventCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Devices, QuickPresses, ::testing::Values(0, 1, 2));

TEST_F(InputFrames, DoubleClickInOneFrameBecomesFourEdgesInOrder) {
    for (bool down : {true, false, true, false}) Send(MouseButton(down, 10, 10));
    std::string seen;
    for (int i = 0; i < 5; ++i) {
        Frame();
        // Four events need four frames, one edge in each, and the fifth frame shows a dash because
        // nothing is left.
        seen += Input::GetMouseButtonDown(0) ? 'D' : Input::GetMouseButtonUp(0) ? 'U' : '-';
    }
    EXPECT_EQ(seen, "DUDU-");
}

TEST_F(InputFrames, QuickTapThenNewFingerOnTheSameId) {
    Send(Finger(SDL_FINGERDOWN, 1, 1, 0.1f, 0.1f));
    Send(Finger(SDL_FINGERUP, 1, 1, 0.1f, 0.1f));
    Send(Finger(SDL_FINGERDOWN, 1, 2, 0.9f, 0.9f));  // the translator hands out id 0 again
    std::vector<std::string> phases;
    for (int i = 0; i < 4; ++i) {
        Frame();
        std::string s;
        // Each touch adds its id, phase and a space, so two touches in the same frame would show
        // up as a longer string. The second finger may only begin once the first has been reported
        // as Ended, because both carry id 0.
        for (auto& t : Input::Touches()) s += Str(t.fingerId, TouchPhaseName(t.phase), " ");
        phases.push_back(s);
    }
    EXPECT_EQ(phases, (std::vector<std::string>{"0Began ", "0Ended ", "0Began ", "0Stationary "}));
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(720, 60));
}

TEST_F(InputFrames, ADeferredReleaseDoesNotHoldBackEarlierEvents) {
    Send(MouseButton(true, 10, 10));
    Send(Key(true, SDLK_a));
    Send(MouseButton(false, 10, 10));  // waits for the next frame
    Send(Key(true, SDLK_b));           // after it in time, so it waits too
    // Frame one takes the mouse press and A, then stops at the release; B is not taken ahead of
    // it. Frame two takes the release and B, while A is by now held and no longer a new press.
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::B));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::B));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
}

TEST_F(InputFrames, HeldKeysStayHeldAndRepeatsAreNotPresses) {
    Send(Key(true, SDLK_LEFT));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftArrow));
    EXPECT_TRUE(Input::AnyKeyDown());
    // Called directly because Send() expects true, and a repeat is refused: the key stays held
    // without a second press.
    EXPECT_FALSE(Input::HandleSdlEvent(Key(true, SDLK_LEFT, 1)));
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftArrow));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::LeftArrow));
    EXPECT_FALSE(Input::AnyKeyDown());
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
}

TEST_F(InputFrames, FocusLossReleasesEverythingAndCancelsTouches) {
    Send(Key(true, SDLK_a));
    Send(MouseButton(true, 10, 10));
    Send(Finger(SDL_FINGERDOWN, 1, 1, 0.5f, 0.5f));
    Frame();
    // Losing focus lets go of the key and the button as ordinary releases, but the touch ends as
    // Canceled, not Ended. It is still listed for this one frame and gone in the next.
    Send(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    // The mouse has a pointer record here too, so the touch one is searched for. Starting from
    // false makes the test fail if there is none.
    bool touchCanceled = false;
    for (auto& p : Input::Pointers())
        if (p.isTouch) touchCanceled = p.canceled && p.upThisFrame && !p.held;
    EXPECT_TRUE(touchCanceled);
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputFrames, FocusLossRightAfterAPressWaitsAFrame) {
    Send(Key(true, SDLK_a));
    Send(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    // The loss of focus obeys the same rule as a real release: the press gets its own frame first,
    // otherwise it would not be seen.
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
}

TEST_F(InputFrames, WindowResizeUpdatesTheScreen) {
    // The event gives false, hence no Send(), yet the new size applies at once without a frame.
    EXPECT_FALSE(Input::HandleSdlEvent(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768)));
    EXPECT_EQ(Screen::Width(), 1024);
    EXPECT_EQ(Screen::Height(), 768);
    Send(MouseButton(true, 0, 0));
    Frame();
    // The flip uses the new height: 768 - 1 - 0 = 767.
    EXPECT_EQ(Input::MousePosition(), Vector2(0, 767));
}

TEST_F(InputFrames, InjectedEventsNeedNoSdl) {
    // Raw events carry the finger id and the position as Input reports them, y up, so neither is
    // converted: id 4 stays 4 and (12, 34) stays (12, 34).
    Input::Enqueue(RawInputEvent::TouchDown(4, {12, 34}));
    Input::Enqueue(RawInputEvent::Key(KeyCode::Return, true));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(12, 34));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    // Bad injections are dropped with a warning and do not block the queue.
    Log::SetEcho(false);
    Input::Enqueue(RawInputEvent::TouchDown(-3, {0, 0}));
    Input::Enqueue(RawInputEvent::MouseButton(9, true, {0, 0}));
    Input::Enqueue(RawInputEvent::Key(KeyCode::None, true));
    // Finger 4 is still down from the first frame. Its release is queued behind the three bad
    // events, so seeing it Ended after one frame proves that they did not hold it back.
    Input::Enqueue(RawInputEvent::TouchUp(4, {50, 60}));
    Frame();
    Log::SetEcho(true);
    EXPECT_EQ(Input::QueuedEventCount(), 0u);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(50, 60));
}

}  // namespace
