/*
 * Drives buttons, toggles, sliders, layout groups and scroll views with scripted touches and
 * checks their state, geometry and callbacks. A touch starts as a world point, becomes pixels
 * through Screen and goes into ProcessPointers; StepFrame or Advance then moves the manual clock
 * for whatever needs time. The layout tests build small trees of boxes and compare corners or
 * sizes with numbers worked out by hand, after a forced rebuild or after a draw or input call that
 * runs layout itself. The scroll tests add a clipped view with taller content and read the
 * content's anchored position. The touch points hold for the 1080 x 1920 screen at scale 1, with
 * the world origin at its centre.
 */
#include "UiTestSupport.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Widgets.h"

using namespace engine;
using namespace uitest;

namespace {

struct WidgetFixture : UiFixture {
    // Press and release at the same point with a frame after each, so the press and the release
    // never fall in the same frame.
    void Tap(Vector2 world) {
        events->ProcessPointers({TouchDown(0, Screen(world))});
        engine.StepFrame(1 / 60.f);
        events->ProcessPointers({TouchUp(0, Screen(world))});
        engine.StepFrame(1 / 60.f);
    }
};

// The listeners add 1 and 10, so the sum tells which of them ran: 11 means each ran once, 0 means
// neither did.
TEST_F(WidgetFixture, ButtonClicksOnlyWhenInteractable) {
    Image* img = ImageBox("Button", {0, 0}, {200, 80});
    auto* button = img->GetGameObject()->AddComponent<Button>();
    int clicks = 0;
    button->AddOnClick([&] { ++clicks; });
    button->AddOnClick([&] { clicks += 10; });

    struct Case {
        bool interactable, groupInteractable, groupBlocks;
        int clicks;
        // Whether the touch counts as over an object, which is separate from whether it clicks: a
        // disabled button still covers what lies behind it.
        bool pointerOver;
    };
    const Case cases[] = {
        {true, true, true, 11, true},
        {false, true, true, 0, true},
        {true, false, true, 0, true},   // a non-interactable group still catches the touch
        {true, true, false, 0, false},  // a group that lets ray casts through
    };
    // The group sits on the canvas, an ancestor of the button, so its flags have to reach the
    // button down the hierarchy.
    auto* group = canvasGo->AddComponent<CanvasGroup>();
    for (const Case& c : cases) {
        clicks = 0;
        button->SetInteractable(c.interactable);
        group->SetInteractable(c.groupInteractable);
        group->SetBlocksRaycasts(c.groupBlocks);
        // Tap is written out here because the pointer-over check has to run while the finger is
        // still down.
        events->ProcessPointers({TouchDown(0, Screen({0, 0}))});
        EXPECT_EQ(events->IsPointerOverGameObject(0), c.pointerOver);
        engine.StepFrame(1 / 60.f);
        events->ProcessPointers({TouchUp(0, Screen({0, 0}))});
        engine.StepFrame(1 / 60.f);
        EXPECT_EQ(clicks, c.clicks) << c.interactable << c.groupInteractable << c.groupBlocks;
    }
}

// Follows one button through pressed, released and disabled. No frame is stepped, so the state and
// the tint have to change within the call that causes them.
TEST_F(WidgetFixture, ButtonTintFollowsPointerState) {
    Image* img = ImageBox("Button", {0, 0}, {200, 80});
    auto* button = img->GetGameObject()->AddComponent<Button>();
    ColorBlock colors;
    colors.pressed = {0.5f, 0.5f, 0.5f, 1};
    colors.disabled = {0.2f, 0.2f, 0.2f, 0.5f};
    button->SetColors(colors);
    events->ProcessPointers({TouchDown(0, Screen({0, 0}))});
    EXPECT_EQ(button->CurrentState(), Selectable::State::Pressed);
    EXPECT_EQ(img->GetTransitionTint(), colors.pressed);
    DrawList dl;
    canvas->BuildDrawList(dl, {1080, 1920});
    // 0.5 of 255 is 127.5, which becomes 128 in the vertex. This shows that the tint reaches the
    // drawn colour and not just the getter.
    EXPECT_EQ(dl.Vertices()[0].r, 128);  // white image tinted by the pressed colour
    events->ProcessPointers({TouchUp(0, Screen({0, 0}))});
    EXPECT_EQ(button->CurrentState(), Selectable::State::Normal);
    button->SetInteractable(false);
    EXPECT_EQ(img->GetTransitionTint(), colors.disabled);
    EXPECT_EQ(img->GetColor(), Color::White());  // the colour itself is left to game code
}

// Three toggles 200 apart, each 100 wide, so a tap at the origin hits the middle one alone. The
// log records each change as index and sign, which checks the order of the callbacks as well as
// the final state.
TEST_F(WidgetFixture, ToggleGroupKeepsOneOn) {
    auto* group = canvasGo->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> log;
    const char* kToggleNames[] = {"T0", "T1", "T2"};
    for (int i = 0; i < 3; ++i) {
        Image* img = ImageBox(kToggleNames[i], {float(i) * 200 - 200, 0}, {100, 100});
        auto* t = img->GetGameObject()->AddComponent<Toggle>();
        Image* check = ImageBox("Check", {float(i) * 200 - 200, 0}, {50, 50}, img->GetTransform());
        // The check mark lies over the middle of its toggle; out of ray casts, it leaves the touch
        // to the toggle's own image.
        check->SetRaycastTarget(false);
        t->SetGraphic(check);
        t->SetGroup(group);
        // The index is captured by value because the loop variable is gone by the time the
        // listener runs; the log outlives the taps and is captured by reference.
        t->AddOnValueChanged([&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    // Switching on from code notifies too, which is where the leading "0+" in the log comes from.
    toggles[0]->SetIsOn(true);
    Tap({0, 0});  // toggle 1
    // The group switches the old one off before the new one reports.
    EXPECT_EQ(log, (std::vector<std::string>{"0+", "0-", "1+"}));
    EXPECT_FALSE(toggles[0]->GetIsOn());
    EXPECT_TRUE(toggles[1]->GetIsOn());
    // The graphic's enabled flag is what shows or hides the check mark, so it has to agree with
    // the toggle's value.
    EXPECT_TRUE(toggles[1]->GetGraphic()->IsEnabled());
    EXPECT_FALSE(toggles[0]->GetGraphic()->IsEnabled());

    log.clear();
    Tap({0, 0});  // switching the only one off is refused
    EXPECT_TRUE(toggles[1]->GetIsOn());
    EXPECT_TRUE(log.empty());

    // With this set, the same tap that was just refused goes through and reports a single "1-".
    group->SetAllowSwitchOff(true);
    Tap({0, 0});
    EXPECT_FALSE(toggles[1]->GetIsOn());
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(log, (std::vector<std::string>{"1-"}));
}

// Drags across a slider in both directions and checks the value, the anchors of fill and handle,
// and when listeners are told.
TEST_F(WidgetFixture, SliderValueFromPointerUpdatesFillAndHandle) {
    Image* bg = ImageBox("Slider", {0, 0}, {400, 40});
    auto* slider = bg->GetGameObject()->AddComponent<Slider>();
    GameObject* fillArea = Box("FillArea", {0, 0}, {400, 40}, bg->GetTransform());
    GameObject* fill = Box("Fill", {0, 0}, {0, 0}, fillArea->GetTransform());
    GameObject* handleArea = Box("HandleArea", {0, 0}, {400, 40}, bg->GetTransform());
    GameObject* handle = Box("Handle", {0, 0}, {20, 40}, handleArea->GetTransform());
    fill->GetRectTransform()->SetAnchoredPosition({0, 0});
    slider->SetFillRect(fill->GetRectTransform());
    slider->SetHandleRect(handle->GetRectTransform());
    slider->SetRange(0, 10);
    std::vector<float> values;
    slider->AddOnValueChanged([&](float v) { values.push_back(v); });

    struct Case {
        Slider::Direction dir;
        bool whole;
        float pointerX;  // world x; the slider spans -200..200
        float value;
    };
    // Value = 10 * (x + 200) / 400, with the fraction taken from 1 when running right to left. For
    // x = 100 the fraction is 0.75, giving 7.5 one way and 2.5 the other; x = -62 gives 0.345, so
    // 3.45 before rounding.
    const Case cases[] = {
        {Slider::Direction::LeftToRight, false, 100, 7.5f},
        {Slider::Direction::LeftToRight, false, -300, 0},  // past the start: clamped
        {Slider::Direction::RightToLeft, false, 100, 2.5f},
        {Slider::Direction::LeftToRight, true, -62, 3},    // 3.45 rounds to 3
    };
    for (const Case& c : cases) {
        slider->SetDirection(c.dir);
        slider->SetWholeNumbers(c.whole);
        // Puts each case back at the middle, so a result cannot be left over from the case before.
        slider->SetValue(5);
        // The press lands one unit off centre, yet the expected values follow from the final
        // pointer x alone.
        events->ProcessPointers({TouchDown(0, Screen({-1, 0}))});
        events->ProcessPointers({TouchMove(0, Screen({c.pointerX, 0}))});
        events->ProcessPointers({TouchUp(0, Screen({c.pointerX, 0}))});
        EXPECT_NEAR(slider->GetValue(), c.value, 1e-4f);
        // Taken from the slider after rounding, so the whole-number case compares the anchors with
        // 0.3 and not with the pointer's 0.345.
        float n = slider->GetNormalizedValue();
        bool rev = c.dir == Slider::Direction::RightToLeft;
        // The handle sits at one anchor, while the fill stretches from the starting end to it.
        // Right to left with n = 0.25, the handle is at 0.75 and the fill runs from 0.75 to 1.
        EXPECT_NEAR(handle->GetRectTransform()->GetAnchorMin().x, rev ? 1 - n : n, 1e-5f);
        EXPECT_NEAR(fill->GetRectTransform()->GetAnchorMax().x, rev ? 1 : n, 1e-5f);
        EXPECT_NEAR(fill->GetRectTransform()->GetAnchorMin().x, rev ? 1 - n : 0, 1e-5f);
    }
    // Drops the notifications from the drags above, so the checks below see their own calls alone.
    values.clear();
    slider->SetValueWithoutNotify(9);
    // The value is already 9, and setting an equal value must not notify.
    slider->SetValue(9);
    EXPECT_TRUE(values.empty());
    // 42 is clamped to the top of the range, and the listener gets the clamped 10, not the number
    // passed in.
    slider->SetValue(42);
    EXPECT_EQ(slider->GetValue(), 10);
    EXPECT_EQ(values, (std::vector<float>{10}));
}

// ---- Layout

TEST_F(WidgetFixture, VerticalLayoutPlacesChildrenTopDown) {
    GameObject* panel = Box("Panel", {0, 0}, {300, 500});
    auto* v = panel->AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom. Four different numbers make a mix-up of sides show in
    // the corners below.
    v->SetPadding({10, 20, 30, 40});
    v->SetSpacing(5);
    // Otherwise the children would share the spare height of the 500 tall panel instead of keeping
    // 50 and 100.
    v->SetChildForceExpandHeight(false);
    v->SetChildControlHeight(true);
    std::vector<GameObject*> kids;
    for (float h : {50.f, 100.f}) {
        GameObject* k = Box("K", {0, 0}, {10, 10}, panel->GetTransform());
        // The box is 10 tall, so heights of 50 and 100 can come only from the preferred height.
        k->AddComponent<LayoutElement>()->preferredHeight = h;
        kids.push_back(k);
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(panel->GetRectTransform());
    // Panel spans x -150..150, y -250..250. Width 300 - 30 padding; first child top at 250 - 30.
    Vector3 c[4];
    // Corner 0 is bottom left, 1 top left and 2 top right, so c[0] and c[2] give all four edges.
    kids[0]->GetRectTransform()->GetWorldCorners(c);
    EXPECT_NEAR(c[0].x, -140, 1e-3f);
    EXPECT_NEAR(c[2].x, 130, 1e-3f);
    EXPECT_NEAR(c[2].y, 220, 1e-3f);
    EXPECT_NEAR(c[0].y, 170, 1e-3f);
    kids[1]->GetRectTransform()->GetWorldCorners(c);
    // The first child ends at 170; less the spacing of 5 the second starts at 165, and its 100
    // takes it to 65.
    EXPECT_NEAR(c[2].y, 165, 1e-3f);
    EXPECT_NEAR(c[0].y, 65, 1e-3f);
}

// Checks the outer edges of two children in a 400 wide row, spanning -200 to 200. Together they
// need 100 + 20 + 50 = 170, leaving 230 spare: centred they run from -85 to 85, right-aligned from
// 30 to 200, and expanded they fill the row.
TEST_F(WidgetFixture, HorizontalLayoutAlignmentAndExpansion) {
    struct Case {
        TextAnchor align;
        bool expand;
        float firstLeft, secondRight;
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, false, -200, -30},  // 100, 20 spacing, 50
        {TextAnchor::MiddleCenter, false, -85, 85},
        {TextAnchor::MiddleRight, false, 30, 200},
        {TextAnchor::UpperLeft, true, -200, 200},
    };
    for (const Case& c : cases) {
        GameObject* row = Box("Row", {0, 0}, {400, 100});
        auto* h = row->AddComponent<HorizontalLayoutGroup>();
        h->SetSpacing(20);
        h->SetChildAlignment(c.align);
        // Without width control the children keep their box widths of 100 and 50, which equal the
        // preferred widths, so the 170 holds either way.
        h->SetChildControlWidth(c.expand);
        h->SetChildForceExpandWidth(c.expand);
        GameObject* a = Box("A", {0, 0}, {100, 30}, row->GetTransform());
        GameObject* b = Box("B", {0, 0}, {50, 30}, row->GetTransform());
        a->AddComponent<LayoutElement>()->preferredWidth = 100;
        b->AddComponent<LayoutElement>()->preferredWidth = 50;
        LayoutRebuilder::ForceRebuildLayoutImmediate(row->GetRectTransform());
        Vector3 ca[4], cb[4];
        a->GetRectTransform()->GetWorldCorners(ca);
        b->GetRectTransform()->GetWorldCorners(cb);
        EXPECT_NEAR(ca[0].x, c.firstLeft, 1e-3f) << int(c.align) << c.expand;
        EXPECT_NEAR(cb[2].x, c.secondRight, 1e-3f) << int(c.align) << c.expand;
        // Removes the row at once, so rows do not pile up under the canvas from case to case.
        Object::DestroyImmediate(row);
    }
}

TEST_F(WidgetFixture, GridLayoutFillsRowsByConstraint) {
    GameObject* grid = Box("Grid", {0, 0}, {400, 400});
    // With the pivot at the top left and placed at the origin, world corners read directly as
    // offsets into the grid; y points up, so rows go negative.
    grid->GetRectTransform()->SetPivot({0, 1});
    grid->GetRectTransform()->SetPosition({0, 0, 0});  // top-left corner at the origin
    auto* g = grid->AddComponent<GridLayoutGroup>();
    g->SetCellSize({100, 50});
    g->SetSpacing({10, 20});
    g->SetPadding({5, 0, 7, 0});
    g->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    g->SetConstraintCount(3);
    std::vector<GameObject*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(Box("Cell", {0, 0}, {1, 1}, grid->GetTransform()));
    LayoutRebuilder::ForceRebuildLayoutImmediate(grid->GetRectTransform());
    struct Expect {
        int index;
        Vector2 topLeft;
    };
    // Cell i is in column i % 3 and row i / 3, with its left at 5 + 110 * column and its top at
    // -(7 + 70 * row). Cell 4 is column 1, row 1: 115 and -77.
    for (Expect e : {Expect{0, {5, -7}}, Expect{2, {225, -7}}, Expect{3, {5, -77}}, Expect{4, {115, -77}}}) {
        Vector3 c[4];
        cells[size_t(e.index)]->GetRectTransform()->GetWorldCorners(c);
        EXPECT_NEAR(c[1].x, e.topLeft.x, 1e-3f) << e.index;
        EXPECT_NEAR(c[1].y, e.topLeft.y, 1e-3f) << e.index;
        EXPECT_NEAR(c[2].x - c[1].x, 100, 1e-3f);
    }
    // Axis 1 is vertical. Five cells in three columns make two rows with one gap: 127.
    EXPECT_NEAR(g->TotalPreferred(1), 7 + 50 * 2 + 20, 1e-3f);
}

// Checks that layout catches up by itself when children are added, hidden or shown, with no
// explicit rebuild in the test.
TEST_F(WidgetFixture, ContentSizeFitterAndAutomaticRebuild) {
    GameObject* list = Box("List", {0, 0}, {300, 10});
    auto* v = list->AddComponent<VerticalLayoutGroup>();
    v->SetSpacing(10);
    v->SetChildForceExpandHeight(false);
    // The fitter shares the object with the group, so the list takes the height the group asks
    // for: two items of 40 and a gap of 10 make 90, three make 140.
    list->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto add = [&] {
        GameObject* k = Box("Item", {0, 0}, {10, 10}, list->GetTransform());
        k->AddComponent<LayoutElement>()->preferredHeight = 40;
        return k;
    };
    GameObject* first = add();
    add();
    DrawList dl;
    canvas->BuildDrawList(dl, {1080, 1920});  // layout runs before drawing
    EXPECT_NEAR(list->GetRectTransform()->GetSize().y, 90, 1e-3f);
    add();
    // No pointers at all: the call is made purely for the layout pass it runs first.
    events->ProcessPointers({});  // and before input
    EXPECT_NEAR(list->GetRectTransform()->GetSize().y, 140, 1e-3f);

    // Moving a child by hand is not a layout change: it stays where it was put...
    first->GetRectTransform()->SetAnchoredPosition({77, -5});
    canvas->BuildDrawList(dl, {1080, 1920});
    EXPECT_EQ(first->GetRectTransform()->GetAnchoredPosition(), (Vector2{77, -5}));
    // ...until something layout depends on changes.
    first->SetActive(false);
    canvas->BuildDrawList(dl, {1080, 1920});
    // An inactive child takes neither height nor spacing, so three items count as two again.
    EXPECT_NEAR(list->GetRectTransform()->GetSize().y, 90, 1e-3f);
    first->SetActive(true);
    canvas->BuildDrawList(dl, {1080, 1920});
    // 150 is the middle of the 300 wide list measured from its left edge, so the hand-set 77 has
    // been overwritten.
    EXPECT_NEAR(first->GetRectTransform()->GetAnchoredPosition().x, 150, 1e-3f);
}

TEST_F(WidgetFixture, FitterSizesTextToItsPreferredHeight) {
    FakeTextRenderer fake;
    Text::SetRenderer(&fake);
    auto* text = Box("Label", {0, 0}, {100, 10})->AddComponent<Text>();
    text->SetFontSize(20);
    text->SetText(std::string(25, 'a'));  // 10 per line: 3 lines of 20
    text->GetGameObject()->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    // The rebuild starts at the label itself, which has a fitter but no layout group around it.
    LayoutRebuilder::ForceRebuildLayoutImmediate(text->GetRectTransform());
    EXPECT_NEAR(text->GetRectTransform()->GetSize().y, 60, 1e-3f);
    // The renderer is set for all texts and the fake is a local, so it has to be detached before
    // it goes out of scope.
    Text::SetRenderer(nullptr);
}

// ---- ScrollRect

struct ScrollFixture : WidgetFixture {
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    void SetUp() override {
        WidgetFixture::SetUp();
        // A 400 x 400 view over 400 x 1200 of content, its top at the view's top.
        Image* view = ImageBox("View", {0, 0}, {400, 400});
        view->GetGameObject()->AddComponent<RectMask2D>();
        scroll = view->GetGameObject()->AddComponent<ScrollRect>();
        GameObject* c = Box("Content", {0, 0}, {400, 1200}, view->GetTransform());
        content = c->GetRectTransform();
        // Anchored along the view's top edge with the pivot at the content's top, y = 0 shows the
        // top and a larger y scrolls down. The far end is at 1200 - 400 = 800.
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0.5f, 1});
        // Between stretched anchors the x size is an addition to the view's width, so 0 means
        // exactly as wide as the view.
        content->SetSizeDelta({0, 1200});
        content->SetAnchoredPosition({0, 0});
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
        engine.StepFrame(1 / 60.f);
    }
    // Moves one finger through the given world heights at x = 0, with a frame after each event.
    // The list must not be empty, as its first entry is the press. With release false the finger
    // stays down, and the caller has to send the TouchUp.
    void Drag(std::vector<float> ys, bool release = true) {
        events->ProcessPointers({TouchDown(0, Screen({0, ys[0]}))});
        engine.StepFrame(1 / 60.f);
        for (size_t i = 1; i < ys.size(); ++i) {
            events->ProcessPointers({TouchMove(0, Screen({0, ys[i]}))});
            engine.StepFrame(1 / 60.f);
        }
        if (release) {
            events->ProcessPointers({TouchUp(0, Screen({0, ys.back()}))});
            engine.StepFrame(1 / 60.f);
        }
    }
};

TEST_F(ScrollFixture, DragFollowsFingerAndNormalizedPositionTracks) {
    // Inertia would carry the content on after the release and spoil the exact 200.
    scroll->SetInertia(false);
    std::vector<Vector2> changes;
    scroll->AddOnValueChanged([&](Vector2 n) { changes.push_back(n); });
    EXPECT_NEAR(scroll->GetNormalizedPosition().y, 1, 1e-4f);  // top shown
    Drag({0, 50, 100, 200});
    EXPECT_NEAR(content->GetAnchoredPosition().y, 200, 1e-3f);
    // Normalized y is 1 at the top and 0 at the bottom: 1 - 200 / 800 = 0.75.
    EXPECT_NEAR(scroll->GetNormalizedPosition().y, 0.75f, 1e-4f);
    ASSERT_FALSE(changes.empty());
    EXPECT_NEAR(changes.back().y, 0.75f, 1e-4f);
    scroll->SetNormalizedPosition({0, 0});
    EXPECT_NEAR(content->GetAnchoredPosition().y, 800, 1e-3f);
}

// Pulls the content down by 150 while it already shows its top, so y goes below 0 as far as the
// movement type allows.
TEST_F(ScrollFixture, MovementTypesAtTheEdge) {
    struct Case {
        ScrollRect::MovementType type;
        // During the drag y must be at or below the first number; after the release it must lie
        // between the other two.
        float duringDragMax, settledMin, settledMax;
    };
    const Case cases[] = {
        {ScrollRect::MovementType::Clamped, 0, 0, 0},
        {ScrollRect::MovementType::Elastic, -1, 0, 0},  // stretches past, then comes back
        {ScrollRect::MovementType::Unrestricted, -150, -150, -150},
    };
    for (const Case& c : cases) {
        content->SetAnchoredPosition({0, 0});
        // With inertia off, the elastic return is the one thing left that can move the content
        // after the release.
        scroll->SetInertia(false);
        scroll->SetMovementType(c.type);
        // The finger stays down so the stretched position can be read before anything springs
        // back.
        Drag({0, -50, -100, -150}, false);
        float during = content->GetAnchoredPosition().y;
        EXPECT_LE(during, c.duringDragMax + 1e-3f) << int(c.type);
        if (c.type == ScrollRect::MovementType::Elastic) {
            EXPECT_GT(during, -150);  // less than the finger moved
        }
        events->ProcessPointers({TouchUp(0, Screen({0, -150}))});
        // Two seconds give the elastic case time to come back; the checks allow 0.01 for what is
        // left.
        engine.Advance(2.0);
        EXPECT_GE(content->GetAnchoredPosition().y, c.settledMin - 0.01f) << int(c.type);
        EXPECT_LE(content->GetAnchoredPosition().y, c.settledMax + 0.01f) << int(c.type);
    }
}

// Flicks the content and checks the slowing down, the full stop and the case without inertia.
TEST_F(ScrollFixture, InertiaCarriesOnAndSlowsDown) {
    // Without limits no edge can stop or pull the content, so what is measured is the slowing down
    // alone.
    scroll->SetMovementType(ScrollRect::MovementType::Unrestricted);
    Drag({0, 20, 40, 60, 80});
    // Drag steps a frame after the release, so this position and the velocity below are read one
    // frame into the glide.
    float released = content->GetAnchoredPosition().y;
    float v0 = scroll->GetVelocity().y;
    EXPECT_GT(v0, 100);
    engine.StepFrame(0.1f);
    float v1 = scroll->GetVelocity().y;
    EXPECT_LT(v1, v0);
    // The rate is the share of speed left after one second, so after 0.1 s it is raised to 0.1.
    // The check allows 1 % of the starting speed.
    EXPECT_NEAR(v1, v0 * std::pow(scroll->GetDecelerationRate(), 0.1f), v0 * 0.01f);
    engine.Advance(5.0);
    // Decay by a factor never reaches 0 by itself, so an exact 0 means that a small remaining
    // speed is cut off.
    EXPECT_EQ(scroll->GetVelocity().y, 0);
    float settled = content->GetAnchoredPosition().y;
    EXPECT_GT(settled, released + 20);
    // Another second must not move it at all, which is why the comparison is exact.
    engine.Advance(1.0);
    EXPECT_EQ(content->GetAnchoredPosition().y, settled);

    // Without inertia the content stops where the finger let go.
    scroll->SetInertia(false);
    content->SetAnchoredPosition({0, 300});
    Drag({0, 20, 40});
    engine.Advance(1.0);
    EXPECT_NEAR(content->GetAnchoredPosition().y, 340, 1e-3f);
}

TEST_F(ScrollFixture, TogglingEnabledMidDragKeepsScrolling) {
    scroll->SetInertia(false);
    Drag({0, 50}, false);
    EXPECT_NEAR(content->GetAnchoredPosition().y, 50, 1e-3f);
    scroll->SetEnabled(false);
    events->ProcessPointers({TouchMove(0, Screen({0, 100}))});
    engine.StepFrame(1 / 60.f);
    EXPECT_NEAR(content->GetAnchoredPosition().y, 50, 1e-3f);  // locked while disabled
    scroll->SetEnabled(true);
    // The first move after enabling sets the new reference and scrolls nothing; the next, from 120
    // to 170, adds 50 to the 50 already there. Measuring from the original press would give 170
    // instead of 100.
    events->ProcessPointers({TouchMove(0, Screen({0, 120}))});
    engine.StepFrame(1 / 60.f);
    events->ProcessPointers({TouchMove(0, Screen({0, 170}))});
    engine.StepFrame(1 / 60.f);
    EXPECT_NEAR(content->GetAnchoredPosition().y, 100, 1e-3f);  // follows again, from where the finger was
    EXPECT_TRUE(scroll->IsDragging());
    events->ProcessPointers({TouchUp(0, Screen({0, 170}))});
    // No frame is stepped first: the drag ends with the release itself.
    EXPECT_FALSE(scroll->IsDragging());
}

TEST_F(ScrollFixture, ButtonInsideScrollViewClicksOnTapButNotOnScroll) {
    Image* img = ImageBox("Item", {0, 100}, {200, 80}, content);
    auto* button = img->GetGameObject()->AddComponent<Button>();
    int clicks = 0;
    button->AddOnClick([&] { ++clicks; });
    Tap({0, 100});
    EXPECT_EQ(clicks, 1);
    // The content follows the finger, so the button is still under it at the release. The click is
    // missing because the touch became a drag, not because the finger left the button.
    Drag({100, 130, 160});
    EXPECT_EQ(clicks, 1);
    // The scroll view clips the item: outside the view it cannot be tapped.
    content->SetAnchoredPosition({0, 0});
    // The view ends at y = 200 and the button now covers 260 to 340, so the tap hits its rect but
    // falls outside the mask.
    img->GetRectTransform()->SetPosition({0, 300, 0});
    Tap({0, 300});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
