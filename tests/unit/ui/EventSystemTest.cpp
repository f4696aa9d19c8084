/*
 * Feeds scripted pointer samples to the event system and compares the events that reach the
 * elements, in exact order. Listeners on the elements append entries such as "A:Down" to one
 * shared log, so a missing, extra or misplaced event fails the comparison. Run plays a script
 * frame by frame: an optional change to the scene, then the pointer samples, then one engine
 * frame. The table of scripts covers the usual tap, drag, hover and cancel sequences on two fixed
 * targets. The tests after it build their own elements for bubbling, ray casts, click counts and
 * destroyed targets.
 */
#include "UiTestSupport.h"

using namespace engine;
using namespace uitest;

namespace {

// Two targets side by side: A centred at (-200, 0), B at (200, 0), both 100 x 100; each logs
// every event kind. Screen points below are in world units, converted by Screen().
struct Frame {
    // The pointers reported in this frame. An empty list means that none were, which is how a
    // script makes a touch vanish.
    std::vector<PointerRecord> samples;
    // Runs before the samples are handled, so a change made here already counts for this frame's
    // hit test. The `struct` keyword declares the fixture on the spot, since its definition
    // follows only below.
    std::function<void(struct EventFixture&)> before = nullptr;
};

// One script with the complete log it must leave. The name also becomes part of the gtest name, so
// it has to be unique and made of letters, digits or underscores.
struct ScriptCase {
    const char* name;
    std::vector<Frame> frames;
    std::vector<std::string> expected;
};

// Both targets listen to each event kind, so the log also shows events that should not have come.
// Elements added by a test stay silent until it calls Listen for them.
struct EventFixture : UiFixture {
    std::vector<std::string> log;
    Image* a = nullptr;
    Image* b = nullptr;
    void SetUp() override {
        UiFixture::SetUp();
        a = ImageBox("A", {-200, 0}, {100, 100});
        b = ImageBox("B", {200, 0}, {100, 100});
        Listen(a->GetGameObject(), log, AllKinds());
        Listen(b->GetGameObject(), log, AllKinds());
    }
    void Run(const std::vector<Frame>& frames) {
        for (const Frame& f : frames) {
            // The hook comes first and the engine frame last; scripts that move an element or
            // raise the drag threshold depend on this order.
            if (f.before) f.before(*this);
            events->ProcessPointers(f.samples);
            engine.StepFrame(1 / 60.f);
        }
    }
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class EventScripts : public EventFixture, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(EventScripts, DeliverEventsInOrder) {
    Run(GetParam().frames);
    EXPECT_EQ(log, GetParam().expected);
}

const Vector2 kA = Screen({-200, 0});
const Vector2 kB = Screen({200, 0});
// 300 units above the centre, well clear of the two targets, which reach up only 50.
const Vector2 kNone = Screen({0, 300});

// Offsets are added after Screen() has converted the point, so they are in screen pixels. The pair
// of small moves brackets the drag threshold: (6, 7) is about 9.2 pixels long and still clicks,
// while (6, 8) is exactly 10 and drags.
std::vector<ScriptCase> Scripts() {
    // A press belongs to the element it began on: Up goes to A even when the finger is over B, and
    // a click needs the release on A without a drag. Drop goes to whatever lies under the pointer,
    // which can be the dragged element itself, and is absent when nothing is hit. Enter and Exit
    // follow the pointer during a drag too. A touch ends with Exit because the finger is gone,
    // while a mouse keeps hovering after its click.
    return {
        {"TouchTap", {{{TouchDown(0, kA)}}, {{TouchUp(0, kA)}}}, {"A:Enter", "A:Down", "A:Up", "A:Click", "A:Exit"}},
        {"TapInOneFrame", {{{Touch(0, kA, true, false, true)}}}, {"A:Enter", "A:Down", "A:Up", "A:Click", "A:Exit"}},
        {"SmallMoveStillClicks",
         {{{TouchDown(0, kA)}}, {{TouchMove(0, kA + Vector2{6, 7})}}, {{TouchUp(0, kA + Vector2{6, 7})}}},
         {"A:Enter", "A:Down", "A:Up", "A:Click", "A:Exit"}},
        {"PastThresholdDragsInsteadOfClicking",
         {{{TouchDown(0, kA)}}, {{TouchMove(0, kA + Vector2{6, 8})}}, {{TouchUp(0, kA + Vector2{6, 8})}}},
         {"A:Enter", "A:Down", "A:BeginDrag", "A:Drag", "A:Up", "A:Drop", "A:EndDrag", "A:Exit"}},
        {"DragAcrossToAnotherElement",
         {{{TouchDown(0, kA)}}, {{TouchMove(0, kB)}}, {{TouchUp(0, kB)}}},
         {"A:Enter", "A:Down", "A:Exit", "B:Enter", "A:BeginDrag", "A:Drag", "A:Up", "B:Drop", "A:EndDrag", "B:Exit"}},
        {"ReleaseOverOtherWithoutDragIsNoClick",
         {{{TouchDown(0, kA)}, [](EventFixture& f) { f.events->SetDragThreshold(1000); }},
          {{TouchMove(0, kB)}},
          {{TouchUp(0, kB)}}},
         {"A:Enter", "A:Down", "A:Exit", "B:Enter", "A:Up", "B:Exit"}},
        {"EnterExitFlowDuringAnotherDrag",
         {{{TouchDown(0, kA)}}, {{TouchMove(0, kB)}}, {{TouchMove(0, kNone)}}, {{TouchMove(0, kA)}}, {{TouchUp(0, kA)}}},
         {"A:Enter", "A:Down", "A:Exit", "B:Enter", "A:BeginDrag", "A:Drag", "B:Exit", "A:Drag", "A:Enter", "A:Drag",
          "A:Up", "A:Drop", "A:EndDrag", "A:Exit"}},
        {"TwoFingersEachDragTheirOwn",
         {{{TouchDown(0, kA), TouchDown(1, kB)}},
          {{TouchMove(0, kA + Vector2{20, 0}), TouchMove(1, kB + Vector2{-20, 0})}},
          {{TouchUp(0, kA + Vector2{20, 0}), TouchUp(1, kB + Vector2{-20, 0})}}},
         {"A:Enter", "A:Down", "B:Enter", "B:Down", "A:BeginDrag", "A:Drag", "B:BeginDrag", "B:Drag", "A:Up", "A:Drop",
          "A:EndDrag", "A:Exit", "B:Up", "B:Drop", "B:EndDrag", "B:Exit"}},
        {"DragStaysAfterRaycastTargetOff",
         {{{TouchDown(0, kA)}},
          {{TouchMove(0, kA + Vector2{20, 0})}},
          {{TouchMove(0, kA + Vector2{30, 0})}, [](EventFixture& f) { f.a->SetRaycastTarget(false); }},
          {{TouchUp(0, kA + Vector2{30, 0})}}},
         {"A:Enter", "A:Down", "A:BeginDrag", "A:Drag", "A:Exit", "A:Drag", "A:Up", "A:EndDrag"}},
        {"ElementMovingAwayGetsExit",
         {{{TouchDown(0, kA)}, [](EventFixture& f) { f.events->SetDragThreshold(1000); }},
          {{TouchMove(0, kA)}, [](EventFixture& f) { f.a->GetRectTransform()->SetPosition({-500, 0, 0}); }},
          {{TouchUp(0, kA)}}},
         {"A:Enter", "A:Down", "A:Exit", "A:Up"}},
        {"MouseHoverWithoutPress",
         {{{Mouse(kNone)}}, {{Mouse(kA)}}, {{Mouse(kA)}}, {{Mouse(kB)}}, {{Mouse(kNone)}}},
         {"A:Enter", "A:Exit", "B:Enter", "B:Exit"}},
        {"MouseClickKeepsHover",
         {{{Mouse(kA)}}, {{Mouse(kA, true, true)}}, {{Mouse(kA, false, false, true)}}, {{Mouse(kNone)}}},
         {"A:Enter", "A:Down", "A:Up", "A:Click", "A:Exit"}},
        {"VanishedTouchIsCancelledWithoutClick",
         {{{TouchDown(0, kA)}}, {{}}, {{}}},
         {"A:Enter", "A:Down", "A:Up", "A:Exit"}},
        {"CancelledTouchEndsWithoutClick",
         {{{TouchDown(0, kA)}}, {{TouchCancel(0, kA)}}, {{}}},
         {"A:Enter", "A:Down", "A:Up", "A:Exit"}},
        {"TouchOnNothing", {{{TouchDown(0, kNone)}}, {{TouchUp(0, kNone)}}}, {}},
    };
}

// Names each test after its script instead of by a running index.
INSTANTIATE_TEST_SUITE_P(Pointer, EventScripts, ::testing::ValuesIn(Scripts()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventFixture, DragDeltasAddUpToTheFingerMovement) {
    Vector2 total;
    int drags = 0;
    a->GetComponent<EventTrigger>()->AddListener(EventTriggerType::Drag, [&](PointerEventData& d) {
        // Summing the deltas shows whether any movement gets lost on the way to the listener.
        total += d.delta;
        ++drags;
        EXPECT_TRUE(d.dragging);
        EXPECT_EQ(d.pointerDrag.Get(), a->GetGameObject());
        EXPECT_EQ(d.pressPosition, kA);
    });
    // The first move of 4 pixels is below the threshold and sends nothing. The drag begins at 12,
    // and its first delta must include those 4 pixels; with 8 instead of 12 the total would end at
    // 26 rather than 30.
    Run({{{TouchDown(3, kA)}}, {{TouchMove(3, kA + Vector2{4, 0})}}, {{TouchMove(3, kA + Vector2{12, 0})}},
         {{TouchMove(3, kA + Vector2{12, 0})}}, {{TouchMove(3, kA + Vector2{30, -5})}}, {{TouchUp(3, kA + Vector2{30, -5})}}});
    EXPECT_EQ(drags, 2);  // no drag event for a frame without movement
    EXPECT_EQ(total, (Vector2{30, -5}));
}

TEST_F(EventFixture, BubblesToNearestParentHandler) {
    GameObject* parent = Box("P", {0, 400}, {300, 300});
    Image* child = ImageBox("C", {0, 400}, {100, 100}, parent->GetTransform());
    // Only the parent listens at first. The child is what the pointer hits, so the events have to
    // climb to the parent.
    Listen(parent, log, {EventTriggerType::PointerDown, EventTriggerType::PointerUp, EventTriggerType::PointerClick});
    Run({{{TouchDown(0, Screen({0, 400}))}}, {{TouchUp(0, Screen({0, 400}))}}});
    EXPECT_EQ(log, (std::vector<std::string>{"P:Down", "P:Up", "P:Click"}));

    // A child that takes the press itself keeps the press; the parent's click does not follow.
    log.clear();
    // Now the child handles the press but has no listener for the release or the click. Neither of
    // them passes on to the parent, because the press was not the parent's.
    Listen(child->GetGameObject(), log, {EventTriggerType::PointerDown});
    Run({{{TouchDown(0, Screen({0, 400}))}}, {{TouchUp(0, Screen({0, 400}))}}});
    EXPECT_EQ(log, (std::vector<std::string>{"C:Down"}));
}

TEST_F(EventFixture, DragGoesToParentAndCancelsChildPress) {
    GameObject* list = Box("List", {0, 400}, {300, 300});
    Image* item = ImageBox("Item", {0, 400}, {100, 100}, list->GetTransform());
    Listen(list, log, {EventTriggerType::BeginDrag, EventTriggerType::Drag, EventTriggerType::EndDrag});
    Listen(item->GetGameObject(), log, {EventTriggerType::PointerDown, EventTriggerType::PointerUp, EventTriggerType::PointerClick});
    Vector2 p = Screen({0, 400});
    Run({{{TouchDown(0, p)}}, {{TouchMove(0, p + Vector2{0, 20})}}, {{TouchUp(0, p + Vector2{0, 20})}}});
    // Moving 20 pixels passes the threshold and hands the gesture to the list. The item gets its
    // Up at that moment, before the first Drag, so it does not stay pressed, and no click follows
    // the release.
    EXPECT_EQ(log, (std::vector<std::string>{"Item:Down", "List:BeginDrag", "Item:Up", "List:Drag", "List:EndDrag"}));
}

TEST_F(EventFixture, CanvasGroupBlockingAndMasksDecideWhatIsHit) {
    // Created before the group, so it lies beneath it and is hit whenever the group lets the ray
    // through.
    Image* under = ImageBox("Under", {0, -400}, {400, 400});
    GameObject* group = Box("Group", {0, -400}, {400, 400});
    Image* over = ImageBox("Over", {0, -400}, {200, 200}, group->GetTransform());
    auto* cg = group->AddComponent<CanvasGroup>();
    Vector2 p = Screen({0, -400});
    EXPECT_EQ(events->Raycast(p).gameObject.Get(), over->GetGameObject());
    cg->SetInteractable(false);  // not interactable still takes ray casts
    EXPECT_EQ(events->Raycast(p).gameObject.Get(), over->GetGameObject());
    // With blocking off, the image inside the group is passed over and the one beneath is found.
    cg->SetBlocksRaycasts(false);
    EXPECT_EQ(events->Raycast(p).gameObject.Get(), under->GetGameObject());
    // A disabled group has no say any more, so its setting from above stops counting and the image
    // is hit again.
    cg->SetEnabled(false);
    EXPECT_EQ(events->Raycast(p).gameObject.Get(), over->GetGameObject());
    over->SetEnabled(false);  // a disabled graphic is not hit
    EXPECT_EQ(events->Raycast(p).gameObject.Get(), under->GetGameObject());
    // Enabled again so that only the inactive object can explain the next miss.
    over->SetEnabled(true);
    over->GetGameObject()->SetActive(false);
    EXPECT_EQ(events->Raycast(p).gameObject.Get(), under->GetGameObject());

    // A mask covering only the left half of a target clips its hit area too.
    GameObject* mask = Box("Mask", {-250, 600}, {100, 200});
    // The mask covers x from -300 to -200 and the image from -300 to -100. The point at -240 lies
    // in both, the point at -160 only in the image.
    mask->AddComponent<RectMask2D>();
    Image* masked = ImageBox("Masked", {-200, 600}, {200, 200}, mask->GetTransform());
    EXPECT_EQ(events->Raycast(Screen({-240, 600})).gameObject.Get(), masked->GetGameObject());
    EXPECT_FALSE(events->Raycast(Screen({-160, 600})).IsValid());
    // Without the mask the image's whole rect can be hit again.
    mask->GetComponent<RectMask2D>()->SetEnabled(false);
    EXPECT_EQ(events->Raycast(Screen({-160, 600})).gameObject.Get(), masked->GetGameObject());
}

TEST_F(EventFixture, ForeshortenedCardIsHitOnItsProjection) {
    Image* card = ImageBox("Card", {0, 500}, {200, 300});
    card->GetRectTransform()->SetLocalEulerAngles({0, 60, 0});  // 200 wide seen as 100
    struct Case {
        float x;
        bool hit;
        float localX;
    };
    // A hit is mapped back onto the card: 45 seen at 60 degrees is 45 / 0.5 = 90 on a card that
    // reaches 100. At 55 it would be 110, past the edge. The local value of the misses is not
    // checked.
    for (Case c : {Case{0, true, 0}, Case{45, true, 90}, Case{-45, true, -90}, Case{55, false, 0}, Case{-55, false, 0}}) {
        RaycastResult r = events->Raycast(Screen({c.x, 500}));
        EXPECT_EQ(r.IsValid(), c.hit) << c.x;
        if (c.hit) {
            EXPECT_NEAR(r.localPosition.x, c.localX, 0.01f);
        }
    }
    // Edge-on, the card has no visible width, so even its centre is missed.
    card->GetRectTransform()->SetLocalEulerAngles({0, 90, 0});
    EXPECT_FALSE(events->Raycast(Screen({0, 500})).IsValid());
    // Turned about x instead: the height is foreshortened.
    card->GetRectTransform()->SetLocalEulerAngles({60, 0, 0});
    // Half the height, 150, is seen as 75, which puts the upper edge at 575, between the two
    // points tested.
    EXPECT_TRUE(events->Raycast(Screen({0, 570})).IsValid());
    EXPECT_FALSE(events->Raycast(Screen({0, 580})).IsValid());
}

TEST_F(EventFixture, TopMostCanvasAndSiblingWin) {
    // It lies exactly over A and was created later, so as the later sibling it is on top until it
    // is moved to the front of the order.
    Image* top = ImageBox("Top", {-200, 0}, {100, 100});
    EXPECT_EQ(events->Raycast(kA).gameObject.Get(), top->GetGameObject());
    top->GetTransform()->SetAsFirstSibling();
    EXPECT_EQ(events->Raycast(kA).gameObject.Get(), a->GetGameObject());

    GameObject* overlayGo = GameObject::Create("Overlay");
    auto* overlay = overlayGo->AddComponent<Canvas>();
    overlay->SetScreenSize({1080, 1920});
    // The sorting order decides between canvases before sibling order matters: at 5 the popup
    // covers A, at -5 it falls behind the fixture's canvas.
    overlay->SetSortingOrder(5);
    Image* popup = ImageBox("Popup", {-200, 0}, {50, 50}, overlayGo->GetTransform());
    EXPECT_EQ(events->Raycast(kA).gameObject.Get(), popup->GetGameObject());
    overlay->SetSortingOrder(-5);
    EXPECT_EQ(events->Raycast(kA).gameObject.Get(), a->GetGameObject());
}

TEST_F(EventFixture, PointerOverGameObjectPerPointer) {
    // Samples go in directly, without engine frames, so each call stands for one frame of input.
    events->ProcessPointers({TouchDown(0, kA), TouchDown(1, kNone)});
    EXPECT_TRUE(events->IsPointerOverGameObject(0));
    EXPECT_FALSE(events->IsPointerOverGameObject(1));
    // An id that was not reported is over nothing; it is not an error.
    EXPECT_FALSE(events->IsPointerOverGameObject(7));
    // Asked without an id, the answer is true here although finger 1 is over nothing.
    EXPECT_TRUE(events->IsPointerOverGameObject());
    // A tap that ended this frame still answers until the next frame's input.
    events->ProcessPointers({TouchUp(0, kA), TouchMove(1, kNone)});
    EXPECT_TRUE(events->IsPointerOverGameObject(0));
    // Finger 0 is no longer among the samples, so its last answer is dropped.
    events->ProcessPointers({TouchMove(1, kNone)});
    EXPECT_FALSE(events->IsPointerOverGameObject(0));
}

TEST_F(EventFixture, DoubleTapCountsClicks) {
    std::vector<int> counts;
    a->GetComponent<EventTrigger>()->AddListener(EventTriggerType::PointerClick,
                                                 [&](PointerEventData& d) { counts.push_back(d.clickCount); });
    // Four frames of 1/60 s put the second tap close behind the first, so it counts as click 2.
    Run({{{TouchDown(0, kA)}}, {{TouchUp(0, kA)}}, {{TouchDown(0, kA)}}, {{TouchUp(0, kA)}}});
    // A second of waiting breaks the series, and the next tap counts from 1 again.
    engine.Advance(1.0);
    Run({{{TouchDown(0, kA)}}, {{TouchUp(0, kA)}}});
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
}

TEST_F(EventFixture, DestroyedTargetMidDragIsDroppedQuietly) {
    // A move of 20 pixels is past the threshold, so A is being dragged when it is destroyed.
    Run({{{TouchDown(0, kA)}}, {{TouchMove(0, kA + Vector2{20, 0})}}});
    Object::Destroy(a->GetGameObject());
    // The engine frame lets the destruction go through before the next samples arrive.
    engine.StepFrame(1 / 60.f);
    // Only what happens after the destruction is of interest; the events of the drag's beginning
    // are discarded.
    log.clear();
    Run({{{TouchMove(0, kB)}}, {{TouchUp(0, kB)}}});
    // The dragged object is gone, so nothing is dropped on B.
    EXPECT_EQ(log, (std::vector<std::string>{"B:Enter", "B:Exit"}));
}

TEST_F(EventFixture, TriggerWithoutDragListenersLetsParentDrag) {
    GameObject* list = Box("List", {0, 400}, {300, 300});
    Image* item = ImageBox("Item", {0, 400}, {100, 100}, list->GetTransform());
    Listen(list, log, {EventTriggerType::BeginDrag, EventTriggerType::Drag});
    // The item has a trigger that listens to clicks alone. It must not count as a drag handler, or
    // the list above it could not be dragged by its items. The click itself is missing below
    // because the drag took the press away.
    Listen(item->GetGameObject(), log, {EventTriggerType::PointerClick});
    Vector2 p = Screen({0, 400});
    Run({{{TouchDown(0, p)}}, {{TouchMove(0, p + Vector2{0, 20})}}, {{TouchUp(0, p + Vector2{0, 20})}}});
    EXPECT_EQ(log, (std::vector<std::string>{"List:BeginDrag", "List:Drag"}));
}

}  // namespace
