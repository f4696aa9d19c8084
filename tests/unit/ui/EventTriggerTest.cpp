// Event triggers bound from templates: each item of a set names its own handler argument, the
// handler gets the pointer event, the gate stops calls to a component that takes none, and
// validation names what is wrong.
#include "UiTestSupport.h"

#include "engine/templates/ComponentRegistry.h"
#include "engine/templates/EngineComponents.h"
#include "engine/templates/Template.h"
#include "engine/ui/Widgets.h"

using namespace engine;
using namespace uitest;
using nlohmann::json;

namespace {

// Tests the path from the event fields in a JSON template to the methods of a component. Balls()
// builds a tray whose children carry the triggers, TriggerFixture instantiates it under the canvas
// and collects logged errors, and Run() feeds pointer records to the event system frame by frame.
// Tray writes a line per handler call into its log, so tests can compare calls, arguments and
// order as plain strings. Other tests invoke a call list or the trigger's handlers directly, or
// hand a broken template to the validator and search its messages. Tray has to be registered
// before a template that uses it is instantiated.
std::string At(const PointerEventData& d) { return Str(" @", int(d.position.x), ",", int(d.position.y)); }

// Stands in for a level: every handler writes one line.
class Tray : public Behaviour {
public:
    std::vector<std::string> log;
    bool open = true;
    // Read when a template call is about to reach this component; false drops the call, so a test
    // can close the tray by clearing the flag.
    bool TakesPointerCalls() const override { return open; }

    // The handlers cover the signatures a call can bind: event plus argument, event alone, and
    // argument alone. Between them the arguments are an int, a float, a bool, and a string taken
    // by reference or by value.
    void BallDown(PointerEventData& d, int i) { log.push_back(Str("down ", i, At(d))); }
    void Drag(PointerEventData& d) { log.push_back("drag" + At(d)); }
    void Lifted(int i) { log.push_back(Str("lifted ", i)); }
    void Named(PointerEventData& d, const std::string& s) { log.push_back("click " + s + At(d)); }
    void Weigh(PointerEventData&, float w) { log.push_back(Str("weigh ", w)); }
    void Flag(PointerEventData&, bool b) { log.push_back(Str("flag ", b)); }
    void Hit(PointerEventData&, std::string s) { log.push_back("hit " + s); }

    // The strings here are what a template's "method" entry is matched against, so renaming one
    // breaks the JSON built below even though the C++ still compiles.
    void Reflect(Reflector& r) {
        r.Method("BallDown", &Tray::BallDown);
        r.Method("Drag", &Tray::Drag);
        r.Method("Lifted", &Tray::Lifted);
        r.Method("Named", &Tray::Named);
        r.Method("Weigh", &Tray::Weigh);
        r.Method("Flag", &Tray::Flag);
        r.Method("Hit", &Tray::Hit);
    }
};

json Call(const char* method, json arg = nullptr, const char* target = "") {
    json c = {{"target", target}, {"component", "Tray"}, {"method", method}};
    // A null argument leaves the key out altogether, which is the form for methods such as Drag
    // that take only the event.
    if (!arg.is_null()) c["arg"] = arg;
    // An event field holds a list of calls, so even a single call is wrapped in an array.
    return json::array({c});
}

// A tray with three balls at x = -300, 0, 300 (world), each bound to the tray with its index.
json Balls() {
    json kids = json::array();
    // For i = 2 the ball sits at x = 300 and its calls carry 2, "ball2", 1.0 and false, so a log
    // line shows which ball and which field it came from.
    for (int i = 0; i < 3; ++i)
        kids.push_back({{"name", Str("Ball", i)},
                        {"rect", {{"size", {100, 100}}, {"pos", {-300 + 300 * i, 0}}}},
                        {"components",
                         {{{"type", "Image"}, {"fields", {{"m_RaycastTarget", true}}}},
                          {{"type", "EventTrigger"},
                           {"fields",
                            {{"m_PointerDown", Call("BallDown", i)},
                             {"m_Drag", Call("Drag")},
                             {"m_PointerUp", Call("Lifted", i)},
                             {"m_PointerClick", Call("Named", Str("ball", i))},
                             {"m_BeginDrag", Call("Weigh", 0.5 * i)},
                             {"m_EndDrag", Call("Flag", i == 1)}}}}}}});
    // The Tray component sits on the parent while the triggers sit on the children, so the calls
    // have to find their target outside the object that owns them.
    return {{"name", "Tray"}, {"components", {{{"type", "Tray"}}}}, {"children", kids}};
}

struct TriggerFixture : UiFixture {
    Tray* tray = nullptr;
    GameObject* root = nullptr;
    std::vector<std::string> errors;
    // Handle from Log::AddListener, kept so that TearDown can remove exactly this listener.
    int logId = 0;

    void SetUp() override {
        UiFixture::SetUp();
        RegisterEngineComponents();
        auto& reg = ComponentRegistry::Instance();
        // The registry is one shared instance that outlives a single test, so only the first SetUp
        // in the process registers Tray.
        if (!reg.Find("Tray")) reg.Register<Tray>("Tray");
        // Installed before the template is instantiated, so that errors raised while binding calls
        // are caught too. Other log types are ignored.
        logId = Log::AddListener([this](const std::string& m, const std::string&, LogType t) {
            if (t == LogType::Error) errors.push_back(m);
        });
        Log::SetEcho(false);
        root = Templates::Instantiate(Balls(), canvasGo->GetTransform(), {}, "Tray.json");
        // A fatal failure here makes GoogleTest skip the test body, so tests can use root and tray
        // without checking them.
        ASSERT_TRUE(root);
        tray = root->GetComponent<Tray>();
    }
    void TearDown() override {
        // The listener captures this fixture by pointer; left in place, it would write into a
        // destroyed errors vector when a later test logs.
        Log::RemoveListener(logId);
        Log::SetEcho(true);
    }
    GameObject* Ball(int i) const { return root->GetTransform()->Find(Str("Ball", i))->GetGameObject(); }
    // The outer list is a sequence of frames and the inner list holds the pointer records of one
    // frame. Two touches in the same inner list therefore land together, as in the two-finger
    // case.
    void Run(const std::vector<std::vector<PointerRecord>>& frames) {
        for (auto& f : frames) {
            events->ProcessPointers(f);
            // Stepping after the pointers are processed lets the engine finish the frame before
            // the next records arrive.
            engine.StepFrame(1 / 60.f);
        }
    }
};

// Screen pixels of ball i's centre, and a point 40 pixels above it.
Vector2 BallAt(int i) { return Screen({-300.f + 300.f * float(i), 0}); }
// A ball reaches 50 units from its centre at one pixel per unit, so this point is still on the
// same ball; a drag case thus releases over the object it pressed.
Vector2 Above(int i) { return BallAt(i) + Vector2{0, 40}; }

struct GestureCase {
    const char* name;
    std::vector<std::vector<PointerRecord>> frames;
    std::vector<std::string> expected;
};
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

// Combines the tray setup with a gesture parameter; the separate fixture lets plain TEST_F tests
// share the same setup.
class TriggerGestures : public TriggerFixture, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(TriggerGestures, ReachTheItemsHandlerWithItsArgumentAndTheEvent) {
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    Run(GetParam().frames);
    EXPECT_EQ(tray->log, GetParam().expected);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Ball 0 is at x = -300 from the screen centre 540, hence 240 in the log. In the drag cases the
// move frame yields the begin-drag line and then the drag line, and the release yields pointer-up
// and end-drag but no click. Numbers and bools are printed by Str, so 0.5 * 2 reads "weigh 1" and
// false reads "flag 0".
INSTANTIATE_TEST_SUITE_P(
    Items, TriggerGestures,
    ::testing::Values(
        GestureCase{"TapFirst", {{TouchDown(0, BallAt(0))}, {TouchUp(0, BallAt(0))}},
                    {"down 0 @240,960", "lifted 0", "click ball0 @240,960"}},
        GestureCase{"TapMiddle", {{TouchDown(0, BallAt(1))}, {TouchUp(0, BallAt(1))}},
                    {"down 1 @540,960", "lifted 1", "click ball1 @540,960"}},
        GestureCase{"TapLast", {{TouchDown(0, BallAt(2))}, {TouchUp(0, BallAt(2))}},
                    {"down 2 @840,960", "lifted 2", "click ball2 @840,960"}},
        GestureCase{"DragLast",
                    {{TouchDown(0, BallAt(2))}, {TouchMove(0, Above(2))}, {TouchUp(0, Above(2))}},
                    {"down 2 @840,960", "weigh 1", "drag @840,1000", "lifted 2", "flag 0"}},
        GestureCase{"DragMiddle",
                    {{TouchDown(0, BallAt(1))}, {TouchMove(0, Above(1))}, {TouchUp(0, Above(1))}},
                    {"down 1 @540,960", "weigh 0.5", "drag @540,1000", "lifted 1", "flag 1"}},
        GestureCase{"TwoFingersEachTheirOwnBall",
                    {{TouchDown(0, BallAt(0)), TouchDown(1, BallAt(2))}, {TouchUp(0, BallAt(0)), TouchUp(1, BallAt(2))}},
                    {"down 0 @240,960", "down 2 @840,960", "lifted 0", "click ball0 @240,960", "lifted 2",
                     "click ball2 @840,960"}},
        GestureCase{"MissIsNothing", {{TouchDown(0, Screen({0, 500}))}, {TouchUp(0, Screen({0, 500}))}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerFixture, GateStopsTemplateCallsButNotCode) {
    int codeDowns = 0;
    // Bound on the same trigger and event kind as the template's BallDown call, so one press
    // exercises both routes.
    Ball(1)->GetComponent<EventTrigger>()->AddListener(EventTriggerType::PointerDown,
                                                       [&](PointerEventData&) { ++codeDowns; });
    tray->open = false;
    // A press, drag and release covers handlers that take the event as well as Lifted, which takes
    // only its argument.
    Run({{TouchDown(0, BallAt(1))}, {TouchMove(0, Above(1))}, {TouchUp(0, Above(1))}});
    EXPECT_TRUE(tray->log.empty()) << "calls with and without the event are gated alike: " << tray->log.front();
    EXPECT_EQ(codeDowns, 1) << "code binds its own gate";
    tray->open = true;
    // The log must hold just this tap: calls dropped while the tray was closed are not replayed
    // once it opens.
    Run({{TouchDown(0, BallAt(1))}, {TouchUp(0, BallAt(1))}});
    EXPECT_EQ(tray->log, (std::vector<std::string>{"down 1 @540,960", "lifted 1", "click ball1 @540,960"}));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A spawned copy of an item keeps its call: the tray lies outside the copy, so the copy still
// calls the same tray with the same argument.
TEST_F(TriggerFixture, ACloneOfAnItemCallsTheSameTray) {
    GameObject* copy = Templates::Clone(Ball(2), root->GetTransform());
    ASSERT_TRUE(copy);
    // Moves the copy clear of the original ball, so the touch at y = 960 + 400 = 1360 can only hit
    // the copy.
    copy->GetRectTransform()->SetAnchoredPosition({0, 400});
    Vector2 p = Screen({0, 400});
    Run({{TouchDown(0, p)}, {TouchUp(0, p)}});
    EXPECT_EQ(tray->log, (std::vector<std::string>{"down 2 @540,1360", "lifted 2", "click ball2 @540,1360"}));
}

// A code-built call from a list that passes no event cannot reach a method that wants one.
TEST_F(TriggerFixture, AnEventMethodCalledWithoutAnEventIsRefused) {
    CallList list;
    PersistentCall call;
    call.target = root;
    call.component = "Tray";
    call.method = "BallDown";
    // The argument is a valid int for BallDown, so the missing event is the only reason left for
    // refusing the call.
    call.arg.kind = CallArg::Kind::Int;
    call.arg.i = 1;
    list.Persistent().push_back(call);
    list.Invoke();
    EXPECT_TRUE(tray->log.empty());
    // Asserted rather than expected, because the next line indexes errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Tray.BallDown: the method takes a pointer event"), std::string::npos) << errors[0];
}

struct KindCase {
    EventTriggerType kind;
    const char* field;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.field; }

class TriggerKinds : public TriggerFixture, public ::testing::WithParamInterface<KindCase> {};

// Every field fills its own kind: only that kind is wanted, and only its event makes the call.
TEST_P(TriggerKinds, FieldBindsItsOwnKind) {
    const KindCase& c = GetParam();
    // The field's own name is the argument, so a field wired to the wrong kind would show in the
    // log. This is a second tray beside the fixture's, which is why its own log is read at the
    // end.
    json doc = {{"name", "Tray"},
                {"components",
                 {{{"type", "Tray"}}, {{"type", "EventTrigger"}, {"fields", {{c.field, Call("Hit", c.field)}}}}}}};
    GameObject* go = Templates::Instantiate(doc, canvasGo->GetTransform(), {}, "Kind.json");
    ASSERT_TRUE(go);
    ASSERT_TRUE(errors.empty()) << errors.front();
    auto* t = go->GetComponent<EventTrigger>();
    // Relies on the kinds being numbered from 0 up to Drop; a kind added after Drop would not be
    // covered by this loop.
    for (int k = 0; k <= int(EventTriggerType::Drop); ++k)
        EXPECT_EQ(t->WantsEvent(EventTriggerType(k)), EventTriggerType(k) == c.kind) << c.field << " kind " << k;
    // The handlers are called directly, without the event system, so all ten run whether or not
    // the trigger wants them. Exactly one may produce a log line.
    PointerEventData d;
    t->OnPointerEnter(d);
    t->OnPointerExit(d);
    t->OnPointerDown(d);
    t->OnPointerUp(d);
    t->OnPointerClick(d);
    t->OnInitializePotentialDrag(d);
    t->OnBeginDrag(d);
    t->OnDrag(d);
    t->OnEndDrag(d);
    t->OnDrop(d);
    EXPECT_EQ(go->GetComponent<Tray>()->log, std::vector<std::string>{std::string("hit ") + c.field});
}

using K = EventTriggerType;
// The test name is the field name without its "m_" prefix, for example "PointerEnter".
INSTANTIATE_TEST_SUITE_P(All, TriggerKinds,
                         ::testing::Values(KindCase{K::PointerEnter, "m_PointerEnter"}, KindCase{K::PointerExit, "m_PointerExit"},
                                           KindCase{K::PointerDown, "m_PointerDown"}, KindCase{K::PointerUp, "m_PointerUp"},
                                           KindCase{K::PointerClick, "m_PointerClick"},
                                           KindCase{K::InitializePotentialDrag, "m_InitializePotentialDrag"},
                                           KindCase{K::BeginDrag, "m_BeginDrag"}, KindCase{K::Drag, "m_Drag"},
                                           KindCase{K::EndDrag, "m_EndDrag"}, KindCase{K::Drop, "m_Drop"}),
                         [](const auto& info) { return std::string(info.param.field).substr(2); });

TEST_F(TriggerFixture, TheBallsTemplateValidatesClean) {
    auto problems = Templates::Validate(Balls(), {}, "Tray.json");
    EXPECT_TRUE(problems.empty()) << problems.front();
}

struct BrokenCall {
    const char* what;
    const char* component;  // on the child "Ball"
    const char* field;
    // The whole value of the field rather than one call, so that a case can supply something that
    // is not a list.
    json call;
    const char* expect;  // part of the message, after the file and the path of the call
};
void PrintTo(const BrokenCall& c, std::ostream* os) { *os << c.what; }

class TriggerValidation : public TriggerFixture, public ::testing::WithParamInterface<BrokenCall> {};

TEST_P(TriggerValidation, NamesTheFileAndThePathOfTheCall) {
    const BrokenCall& c = GetParam();
    json doc = {{"name", "Tray"},
                {"components", {{{"type", "Tray"}}}},
                {"children",
                 {{{"name", "Ball"},
                   {"components", {{{"type", "Image"}}, {{"type", c.component}, {"fields", {{c.field, c.call}}}}}}}}}};
    auto problems = Templates::Validate(doc, {}, "Level9.json");
    // For the first case this gives "Level9.json: root/Ball[EventTrigger].m_PointerDown", and the
    // message continues with the index of the call.
    std::string prefix = Str("Level9.json: root/Ball[", c.component, "].", c.field);
    bool found = false;
    // rfind with position 0 tests only for a match at the start. Prefix and expected text must
    // occur in the same problem, but other problems may be reported beside it.
    for (auto& p : problems) found |= p.rfind(prefix, 0) == 0 && p.find(c.expect) != std::string::npos;
    EXPECT_TRUE(found) << c.what << ": got " << (problems.empty() ? std::string("nothing") : problems.front());
}

// Like Call, but with the component free to choose, so that cases can name one that does not
// exist. A null argument again omits the key.
json Raw(const char* target, const char* component, const char* method, json arg = nullptr) {
    json c = {{"target", target}, {"component", component}, {"method", method}};
    if (!arg.is_null()) c["arg"] = arg;
    return json::array({c});
}

// The "[0]" is the position of the call in its list; the case that is not a list has no index. The
// child has no Tray, so targeting "Ball" fails on the component while "Nowhere" already fails on
// the path. In the last case the argument fits, and only the button's lack of a pointer event is
// wrong.
INSTANTIATE_TEST_SUITE_P(
    Broken, TriggerValidation,
    ::testing::Values(
        BrokenCall{"unknown component", "EventTrigger", "m_PointerDown", Raw("", "Nope", "BallDown", 1),
                   "[0]: unknown component \"Nope\""},
        BrokenCall{"unknown method", "EventTrigger", "m_Drag", Raw("", "Tray", "Fly"), "[0]: unknown method \"Tray.Fly\""},
        BrokenCall{"string for an int", "EventTrigger", "m_PointerDown", Raw("", "Tray", "BallDown", "x"),
                   "[0]: argument \"x\" does not fit Tray.BallDown"},
        BrokenCall{"missing int", "EventTrigger", "m_PointerDown", Raw("", "Tray", "BallDown"),
                   "[0]: argument null does not fit Tray.BallDown"},
        BrokenCall{"argument for a method without one", "EventTrigger", "m_Drag", Raw("", "Tray", "Drag", 1),
                   "[0]: argument 1 does not fit Tray.Drag"},
        BrokenCall{"number for a bool", "EventTrigger", "m_EndDrag", Raw("", "Tray", "Flag", 1),
                   "[0]: argument 1 does not fit Tray.Flag"},
        BrokenCall{"unknown target path", "EventTrigger", "m_PointerUp", Raw("Nowhere", "Tray", "Lifted", 0),
                   "[0]: no call target at \"Nowhere\""},
        BrokenCall{"target lacks the component", "EventTrigger", "m_PointerUp", Raw("Ball", "Tray", "Lifted", 0),
                   "[0]: \"Ball\" has no Tray component"},
        BrokenCall{"not a list", "EventTrigger", "m_PointerClick", json(3), "must be an array of calls"},
        BrokenCall{"event method from a button", "Button", "m_OnClick", Raw("", "Tray", "BallDown", 1),
                   "[0]: Tray.BallDown takes a pointer event"}),
    [](const auto& info) {
        std::string n = info.param.what;
        // GoogleTest does not accept spaces in parameter names, so "missing int" becomes
        // "missing_int". The cast is needed because isalnum is undefined for negative char values.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
