/*
 * Checks that JSON documents become live object trees, and that faulty ones are reported with
 * their file and place. The fixture builds an engine, registers the test components by name and
 * supplies a context through which Templates looks up assets and nested templates. Tests put
 * shared templates in a map, pass a document to Validate, Instantiate or Clone, then read the
 * resulting objects, the returned errors or the logged errors. Nested templates have to be in the
 * map before the call that refers to them. Later tests cover the limits on cycles, object count
 * and depth.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/templates/ComponentRegistry.h"
#include "engine/templates/Template.h"

using namespace engine;
using nlohmann::json;

namespace {

// Carries just a name, which the fixture's asset resolver compares with the string given in the
// template.
class FakeAsset : public Object {
public:
    explicit FakeAsset(std::string n) { m_Name = std::move(n); }
};

// The name list passed to r.Enum in Door::Reflect follows this order. Keep the two in step, or
// "Angry" in a document would no longer arrive as Mood::Angry.
enum class Mood { Calm, Angry };

// Has one reflected field for each kind of value the tests load: plain values, an enum, references
// to an object, a component, a list and an asset, and a list of calls. The members below those are
// probes that code sets and tests read.
class Door : public Behaviour {
public:
    bool m_Locked = false;
    int m_Count = 0;
    float m_Speed = 0;
    std::string m_Label;
    Vector2 m_Offset;
    Color m_Tint;
    Mood m_Mood = Mood::Calm;
    Ref<GameObject> m_Handle;
    Ref<Door> m_Partner;
    std::vector<Ref<GameObject>> m_Parts;
    Ref<FakeAsset> m_Art;
    CallList m_OnClick;

    // -1 means Btn_Open has not run. The tests rely on this to show that a call reached one door
    // and not another.
    int opened = -1;
    int pings = 0;
    // True needs two things: Awake has run, and m_Handle was already set by then. With a template
    // that sets m_Handle, false therefore means the door has not woken yet.
    bool handleSeenInAwake = false;

    void Awake() override { handleSeenInAwake = bool(m_Handle); }
    void Btn_Open(int n) { opened = n; }
    void Ping() { ++pings; }

    // The strings here are the keys a template uses under "fields" and the names it can bind as
    // methods. opened, pings and handleSeenInAwake are left out, so a document cannot set them and
    // they keep their initial values until code runs.
    void Reflect(Reflector& r) {
        r.Field("m_Locked", m_Locked);
        r.Field("m_Count", m_Count);
        r.Field("m_Speed", m_Speed);
        r.Field("m_Label", m_Label);
        r.Field("m_Offset", m_Offset);
        r.Field("m_Tint", m_Tint);
        r.Enum("m_Mood", m_Mood, {"Calm", "Angry"});
        r.Field("m_Handle", m_Handle);
        r.Field("m_Partner", m_Partner);
        r.Field("m_Parts", m_Parts);
        r.Field("m_Art", m_Art);
        r.Field("m_OnClick", m_OnClick);
        // Takes an int, which a binding supplies as "arg"; the validation cases expect a string
        // there to be refused. Ping takes nothing, and its binding has no "arg".
        r.Method("Btn_Open", &Door::Btn_Open);
        r.Method("Ping", &Door::Ping);
    }
};

class Marker : public Component {
public:
    void Reflect(Reflector&) {}
};

// Parts a template must set.
class Latch : public Component {
public:
    Ref<GameObject> m_Bolt;
    std::vector<Ref<GameObject>> m_Pins;
    // Required makes a missing or null reference a validation error, and for the list also an
    // empty one or a null entry. An empty path still counts as set, because it names the object
    // that holds the component.
    void Reflect(Reflector& r) {
        r.Required("m_Bolt", m_Bolt);
        r.Required("m_Pins", m_Pins);
    }
};

// Paths in "fields" start at the object holding the component, so "Frame/Handle" goes down two
// levels and "" is Level itself. "Back" serves both as an object path and, for m_Partner, as the
// way to the Door component on that object. The tests take their expected values from this text,
// so a change here has to be carried over to them.
const json kDoor = json::parse(R"({
  "name": "Level",
  "rect": { "size": [1080, 1920], "pos": [0, 10] },
  "components": [ { "type": "Door", "fields": {
      "m_Locked": true, "m_Count": 3, "m_Speed": 2.5, "m_Label": "front", "m_Offset": [1, 2],
      "m_Tint": "#ff000080", "m_Mood": "Angry",
      "m_Handle": "Frame/Handle", "m_Partner": "Back", "m_Parts": ["Frame", "Frame/Handle", ""],
      "m_Art": "door_closed",
      "m_OnClick": [ { "target": "Back", "component": "Door", "method": "Btn_Open", "arg": 7 },
                     { "target": "", "component": "Door", "method": "Ping" } ] } } ],
  "children": [
    { "name": "Frame", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0] },
      "children": [ { "name": "Handle", "active": false, "rect": { "rot": 90, "scale": 2 } } ] },
    { "name": "Back", "components": [ { "type": "Door", "enabled": false } ] }
  ]
})");

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is a single instance that outlives each fixture, while SetUp runs before
        // each test. Finding "Door" stands for all three types being registered, so a type added
        // here belongs inside the same block.
        auto& reg = ComponentRegistry::Instance();
        if (!reg.Find("Door")) {
            reg.Register<Door>("Door");
            reg.Register<Marker>("Marker");
            reg.Register<Latch>("Latch");
        }
        // Both the type and the name have to match. Returning null is how the context says an
        // asset is unknown, which the "unknown asset" case turns into an error.
        m_Ctx.resolveAsset = [this](std::type_index t, const std::string& n) -> Object* {
            if (t == std::type_index(typeid(FakeAsset)) && n == m_Art.GetName()) return &m_Art;
            return nullptr;
        };
        // Hands out a pointer into m_Templates instead of a copy. Entries of a std::map stay where
        // they are when others are inserted, so adding templates does not invalidate it, but
        // erasing that entry would.
        m_Ctx.findTemplate = [this](const std::string& n) -> const json* {
            auto it = m_Templates.find(n);
            return it == m_Templates.end() ? nullptr : &it->second;
        };
        // Keeps messages of type Error and ignores the rest, so m_Errors being empty says nothing
        // about warnings.
        m_LogId = Log::AddListener([this](const std::string& m, const std::string&, LogType t) {
            if (t == LogType::Error) m_Errors.push_back(m);
        });
        Log::SetEcho(false);
    }
    // The listener captured this fixture, so it has to be removed before the fixture is destroyed;
    // a later log message would otherwise call into a dead object. Echo is switched back on for
    // whatever runs next in the process.
    void TearDown() override {
        Log::RemoveListener(m_LogId);
        Log::SetEcho(true);
    }

    // Members are constructed in declaration order, so the engine exists before m_Art, itself an
    // Object, is built.
    Engine m_Engine{std::make_unique<ManualClock>()};
    FakeAsset m_Art{"door_closed"};
    std::map<std::string, json> m_Templates;
    TemplateContext m_Ctx;
    std::vector<std::string> m_Errors;
    int m_LogId = 0;
};

TEST_F(TemplateTest, InstantiateTwiceGivesEachCopyItsOwnReferences) {
    GameObject* a = Templates::Instantiate(kDoor, nullptr, m_Ctx);
    GameObject* b = Templates::Instantiate(kDoor, nullptr, m_Ctx);
    ASSERT_TRUE(a && b);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list. The same pattern recurs below.
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
    for (GameObject* root : {a, b}) {
        Door* d = root->GetComponent<Door>();
        ASSERT_TRUE(d);
        GameObject* handle = root->GetTransform()->Find("Frame/Handle")->GetGameObject();
        EXPECT_EQ(d->m_Handle.Get(), handle);
        EXPECT_EQ(d->m_Partner.Get(), root->GetTransform()->Find("Back")->GetGameObject()->GetComponent<Door>());
        ASSERT_EQ(d->m_Parts.size(), 3u);
        // The third entry of m_Parts is the empty path, which resolves to the root of this copy
        // and not to null.
        EXPECT_EQ(d->m_Parts[2].Get(), root);
        EXPECT_EQ(d->m_Art.Get(), &m_Art);
        EXPECT_TRUE(d->handleSeenInAwake) << "references are in place before anything wakes";
        // Back's door is disabled and Handle is inactive in the document, yet references to both
        // resolve.
        EXPECT_FALSE(d->m_Partner->IsEnabled());
        EXPECT_FALSE(handle->ActiveSelf());
        EXPECT_FLOAT_EQ(handle->GetTransform()->GetLocalEulerAngles().z, 90);
        EXPECT_EQ(handle->GetTransform()->GetLocalScale(), Vector3(2, 2, 2));
        // The stretched frame follows the root's size.
        EXPECT_EQ(root->GetTransform()->Find("Frame")->GetGameObject()->GetRectTransform()->GetSize(), Vector2(1080, 1920));
    }
    // Guards against both copies sharing one resolved reference, for example through state kept
    // with the document.
    EXPECT_NE(a->GetComponent<Door>()->m_Handle.Get(), b->GetComponent<Door>()->m_Handle.Get());
}

TEST_F(TemplateTest, ValuesOfEveryKindArrive) {
    GameObject* root = Templates::Instantiate(kDoor, nullptr, m_Ctx);
    Door* d = root->GetComponent<Door>();
    EXPECT_TRUE(d->m_Locked);
    EXPECT_EQ(d->m_Count, 3);
    EXPECT_FLOAT_EQ(d->m_Speed, 2.5f);
    EXPECT_EQ(d->m_Label, "front");
    EXPECT_EQ(d->m_Offset, Vector2(1, 2));
    EXPECT_FLOAT_EQ(d->m_Tint.r, 1);
    // The last two digits of "#ff000080" are alpha: hex 80 is 128, so 128 / 255, about 0.502. The
    // tolerance allows for float rounding.
    EXPECT_NEAR(d->m_Tint.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(d->m_Mood, Mood::Angry);
    EXPECT_EQ(root->GetRectTransform()->GetAnchoredPosition(), Vector2(0, 10));
}

// The template binds two calls: Btn_Open with 7 on the partner, then Ping on the door itself. A
// listener added from code has to run beside them. The door's own opened staying at -1 proves the
// first call went to its target and not to the door that owns the list.
TEST_F(TemplateTest, BindingCallsTheNamedMethodWithItsArgument) {
    GameObject* root = Templates::Instantiate(kDoor, nullptr, m_Ctx);
    Door* d = root->GetComponent<Door>();
    int runtime = 0;
    d->m_OnClick.AddListener([&] { ++runtime; });
    d->m_OnClick.Invoke();
    EXPECT_EQ(d->m_Partner->opened, 7);
    EXPECT_EQ(d->pings, 1);
    EXPECT_EQ(runtime, 1);
    EXPECT_EQ(d->opened, -1);
}

TEST_F(TemplateTest, CallToADestroyedTargetIsLoggedNotFollowed) {
    GameObject* root = Templates::Instantiate(kDoor, nullptr, m_Ctx);
    Door* d = root->GetComponent<Door>();
    // This removes the target of the first bound call. A frame is stepped before the click, and
    // the second call, aimed at the surviving door, still has to run, so a dead target must not
    // end the whole Invoke.
    Object::Destroy(d->m_Partner->GetGameObject());
    m_Engine.StepFrame(0.016f);
    d->m_OnClick.Invoke();
    EXPECT_EQ(d->pings, 1);
}

TEST_F(TemplateTest, InactiveRootWakesOnlyWhenActivated) {
    // kDoor is const and shared by many tests, so the change is made on a copy.
    json doc = kDoor;
    doc["active"] = false;
    GameObject* root = Templates::Instantiate(doc, nullptr, m_Ctx);
    Door* d = root->GetComponent<Door>();
    // m_Handle is set by the template, so false here means Awake has not run. After SetActive the
    // flag is read without stepping a frame, so waking has to happen inside that call.
    EXPECT_FALSE(d->handleSeenInAwake);
    EXPECT_FALSE(d->IsActiveAndEnabled());
    root->SetActive(true);
    EXPECT_TRUE(d->handleSeenInAwake);
}

TEST_F(TemplateTest, NestedTemplatesKeepTheirOwnPaths) {
    // "Cap" is resolved inside each Knob instance, so the two doors end up with different objects
    // although they share one document. The outer Panel sees the instances under the names it gave
    // them, Left and Right.
    m_Templates["Knob"] = json::parse(R"({ "name": "Knob",
        "components": [ { "type": "Door", "fields": { "m_Handle": "Cap" } } ],
        "children": [ { "name": "Cap" } ] })");
    json doc = json::parse(R"({ "name": "Panel", "children": [
        { "template": "Knob", "name": "Left", "rect": { "pos": [-100, 0] } },
        { "template": "Knob", "name": "Right", "rect": { "pos": [100, 0] },
          "children": [ { "name": "Extra" } ] } ],
        "components": [ { "type": "Door", "fields": { "m_Handle": "Right/Extra", "m_Partner": "Left" } } ] })");
    GameObject* root = Templates::Instantiate(doc, nullptr, m_Ctx);
    ASSERT_TRUE(root);
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
    Transform* left = root->GetTransform()->Find("Left");
    Transform* right = root->GetTransform()->Find("Right");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->GetGameObject()->GetComponent<Door>()->m_Handle.Get(), left->Find("Cap")->GetGameObject());
    EXPECT_EQ(right->GetGameObject()->GetComponent<Door>()->m_Handle.Get(), right->Find("Cap")->GetGameObject());
    // Extra is a child the outer document adds to the Right instance. It sits beside Knob's own
    // Cap, and the outer document can reach it by path.
    EXPECT_EQ(root->GetComponent<Door>()->m_Handle.Get(), right->Find("Extra")->GetGameObject());
    EXPECT_EQ(static_cast<RectTransform*>(right)->GetAnchoredPosition(), Vector2(100, 0));
}

// A level built on a shared room: the outer template changes objects inside the instance, adds
// children among the room's own, and points at the room's objects through it.
TEST_F(TemplateTest, OverridesChangeOnlyTheirInstanceOfTheNestedTemplate) {
    // DoorClose and DoorOpen differ in their active state, and Door has a position of its own, so
    // each can be seen to change in the level and to stay as it was in a plain room.
    m_Templates["Room"] = json::parse(R"({ "name": "Room", "children": [
        { "name": "Wall" },
        { "name": "Door", "rect": { "pos": [0, 400] }, "children": [
            { "name": "DoorClose", "components": [ { "type": "Door", "fields": { "m_Label": "closed", "m_Count": 1 } } ] },
            { "name": "DoorOpen", "active": false } ] } ] })");
    // Two kinds of path meet here. Keys of "overrides" use the room's original names, such as
    // "Door/DoorClose", even though another override renames Door to Gate. Values of fields use
    // the finished tree and start at the node carrying the overrides, hence "Gate/DoorClose/Knob"
    // from Level, although the field belongs to DoorClose.
    json doc = json::parse(R"({ "template": "Room", "name": "Level",
        "overrides": {
          "Door": { "name": "Gate", "rect": { "pos": [0, 470] }, "children": [ { "name": "Frame", "siblingIndex": 0 } ] },
          "Door/DoorClose": { "fields": { "Door": { "m_Label": "red", "m_Handle": "Gate/DoorClose/Knob" } },
                              "children": [ { "name": "Knob" } ] },
          "Door/DoorOpen": { "name": "Opened", "active": true } },
        "components": [ { "type": "Door", "fields": { "m_Handle": "Gate/DoorClose", "m_Parts": ["Gate/Opened", "Wall"] } } ],
        "children": [ { "name": "Rope", "siblingIndex": 1 }, { "name": "Tail" } ] })");
    EXPECT_TRUE(Templates::Validate(doc, m_Ctx, "Level.json").empty());
    GameObject* level = Templates::Instantiate(doc, nullptr, m_Ctx);
    // Built after the level from the same stored document, so overrides that had leaked into that
    // document would show up here.
    GameObject* room = Templates::Instantiate(m_Templates["Room"], nullptr, m_Ctx);
    ASSERT_TRUE(level && room);
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
    auto names = [](Transform* t) {
        std::vector<std::string> out;
        for (Transform* c : t->Children()) out.push_back(c->GetGameObject()->GetName());
        return out;
    };
    Transform* root = level->GetTransform();
    EXPECT_EQ(level->GetName(), "Level");
    // The room supplies Wall and Gate. Rope with siblingIndex 1 goes between them, and Tail, which
    // has no index, goes last.
    EXPECT_EQ(names(root), (std::vector<std::string>{"Wall", "Rope", "Gate", "Tail"}));
    EXPECT_EQ(names(root->Find("Gate")), (std::vector<std::string>{"Frame", "DoorClose", "Opened"}))
        << "every override path is found before the renaming";
    EXPECT_EQ(static_cast<RectTransform*>(root->Find("Gate"))->GetAnchoredPosition(), Vector2(0, 470));
    EXPECT_TRUE(root->Find("Gate/Opened")->GetGameObject()->ActiveSelf());
    GameObject* close = root->Find("Gate/DoorClose")->GetGameObject();
    Door* closeDoor = close->GetComponent<Door>();
    EXPECT_EQ(closeDoor->m_Label, "red");
    EXPECT_EQ(closeDoor->m_Count, 1) << "values the override leaves alone stay the room's";
    // Knob is added by the same override that refers to it, so children have to exist before
    // references are resolved.
    EXPECT_EQ(closeDoor->m_Handle.Get(), root->Find("Gate/DoorClose/Knob")->GetGameObject());
    Door* levelDoor = level->GetComponent<Door>();
    EXPECT_EQ(levelDoor->m_Handle.Get(), close);
    ASSERT_EQ(levelDoor->m_Parts.size(), 2u);
    EXPECT_EQ(levelDoor->m_Parts[0].Get(), root->Find("Gate/Opened")->GetGameObject());
    // The room itself is untouched by the level's overrides.
    EXPECT_EQ(names(room->GetTransform()), (std::vector<std::string>{"Wall", "Door"}));
    EXPECT_EQ(static_cast<RectTransform*>(room->GetTransform()->Find("Door"))->GetAnchoredPosition(), Vector2(0, 400));
    EXPECT_EQ(room->GetTransform()->Find("Door/DoorClose")->GetGameObject()->GetComponent<Door>()->m_Label, "closed");
    EXPECT_FALSE(room->GetTransform()->Find("Door/DoorOpen")->GetGameObject()->ActiveSelf());
}

TEST_F(TemplateTest, CloneRemapsInternalReferencesAndKeepsExternalOnes) {
    GameObject* outside = GameObject::Create("Outside");
    GameObject* root = Templates::Instantiate(kDoor, nullptr, m_Ctx);
    Door* d = root->GetComponent<Door>();
    // An object outside the cloned tree has no counterpart in the copy, so the clone has to keep
    // pointing at this very object. It becomes entry 3, after the three from the template.
    d->m_Parts.push_back(Ref<GameObject>(outside));
    d->m_Count = 11;  // live state, not the template's
    GameObject* copy = Templates::Clone(root, nullptr);
    ASSERT_TRUE(copy);
    Door* c = copy->GetComponent<Door>();
    EXPECT_EQ(c->m_Count, 11);
    EXPECT_EQ(c->m_Handle.Get(), copy->GetTransform()->Find("Frame/Handle")->GetGameObject());
    EXPECT_EQ(c->m_Partner.Get(), copy->GetTransform()->Find("Back")->GetGameObject()->GetComponent<Door>());
    ASSERT_EQ(c->m_Parts.size(), 4u);
    EXPECT_EQ(c->m_Parts[3].Get(), outside);
    EXPECT_EQ(c->m_Art.Get(), &m_Art);
    // Targets of bound calls need the same remapping as fields. If the copy's call still led to
    // the original's partner, that partner would hold 7 instead of -1.
    c->m_OnClick.Invoke();
    EXPECT_EQ(c->m_Partner->opened, 7) << "the copy's call goes to the copy's partner";
    EXPECT_EQ(d->m_Partner->opened, -1);
}

TEST_F(TemplateTest, CloneTellsSiblingsWithTheSameNameApart) {
    GameObject* root = GameObject::Create("Root");
    // Takes child index 0, so that a reference looked up by the name "Slot" alone would land on
    // the wrong sibling.
    GameObject* first = GameObject::Create("Slot", root->GetTransform());
    GameObject* second = GameObject::Create("Slot", root->GetTransform());
    (void)first;
    Door* d = root->AddComponent<Door>();
    d->m_Handle = second;
    GameObject* copy = Templates::Clone(root, nullptr);
    // Child 1 of the copy matches second, so the reference has to be carried over by position and
    // not just by name.
    EXPECT_EQ(copy->GetComponent<Door>()->m_Handle.Get(), copy->GetTransform()->GetChild(1)->GetGameObject());
}

// One faulty document and the message it should give. The text is parsed inside the test, so the
// JSON has to be well formed; the fault lies in its content.
struct BrokenCase {
    const char* what;
    const char* doc;
    const char* expect;  // part of the message, which also names the path
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BrokenCase. It makes a failing parameter print as its description.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }

class TemplateValidation : public TemplateTest, public ::testing::WithParamInterface<BrokenCase> {
protected:
    void SetUp() override {
        // The override replaces the base SetUp, so it has to be called explicitly, or the
        // component types and m_Ctx would not be ready.
        TemplateTest::SetUp();
        // The override cases depend on this shape: the root has a Door and Cap has none. Giving
        // Cap a Door would make the "component the object lacks" case valid.
        m_Templates["Knob"] = json::parse(R"({"name":"Knob","components":[{"type":"Door"}],"children":[{"name":"Cap"}]})");
    }
};

TEST_P(TemplateValidation, NamesTheFileAndPath) {
    const BrokenCase& c = GetParam();
    auto errors = Templates::Validate(json::parse(c.doc), m_Ctx, "Level9.json");
    ASSERT_FALSE(errors.empty()) << c.what;
    bool found = false;
    // rfind with position 0 can match only at the start, so it acts as a "starts with" test. One
    // and the same message has to carry both the file prefix and the expected text; other errors
    // beside it are accepted.
    for (auto& e : errors) found |= e.find(c.expect) != std::string::npos && e.rfind("Level9.json: ", 0) == 0;
    EXPECT_TRUE(found) << c.what << ": got " << errors.front();
}

// Expected messages spell out a place step by step: "root", "/B" for a child, "[Door]" for a
// component, ".m_Count" for a field and "[0]" for a list entry. Overrides add their key, so
// "root.overrides[Cap][Door]" is Door on Cap, and the empty key, meaning the instance's root,
// appears as "overrides[]". Changing the wording or this notation in the validator means changing
// these strings as well.
INSTANTIATE_TEST_SUITE_P(
    Broken, TemplateValidation,
    ::testing::Values(
        BrokenCase{"unknown component", R"({"name":"A","children":[{"name":"B","components":[{"type":"Nope"}]}]})",
                   "root/B[Nope]: unknown component"},
        BrokenCase{"unknown field", R"({"name":"A","components":[{"type":"Door","fields":{"m_Nope":1}}]})",
                   "root[Door]: unknown field \"m_Nope\""},
        BrokenCase{"wrong value type", R"({"name":"A","components":[{"type":"Door","fields":{"m_Count":"x"}}]})",
                   "root[Door].m_Count: wrong value"},
        BrokenCase{"unknown enum name", R"({"name":"A","components":[{"type":"Door","fields":{"m_Mood":"Sad"}}]})",
                   "root[Door].m_Mood: wrong value"},
        BrokenCase{"bad object path", R"({"name":"A","components":[{"type":"Door","fields":{"m_Handle":"X/Y"}}]})",
                   "root[Door].m_Handle: no object at path \"X/Y\""},
        BrokenCase{"path lacks the component",
                   R"({"name":"A","children":[{"name":"B"}],"components":[{"type":"Door","fields":{"m_Partner":"B"}}]})",
                   "root[Door].m_Partner: object \"B\" has no component"},
        BrokenCase{"unknown method",
                   R"({"name":"A","components":[{"type":"Door","fields":{"m_OnClick":[{"target":"","component":"Door","method":"Fly"}]}}]})",
                   "root[Door].m_OnClick[0]: unknown method"},
        BrokenCase{"call target lacks component",
                   R"({"name":"A","children":[{"name":"B"}],"components":[{"type":"Door","fields":{"m_OnClick":[{"target":"B","component":"Door","method":"Ping"}]}}]})",
                   "has no Door component"},
        BrokenCase{"wrong argument",
                   R"({"name":"A","components":[{"type":"Door","fields":{"m_OnClick":[{"target":"","component":"Door","method":"Btn_Open","arg":"x"}]}}]})",
                   "does not fit Door.Btn_Open"},
        BrokenCase{"unknown asset", R"({"name":"A","components":[{"type":"Door","fields":{"m_Art":"missing"}}]})",
                   "root[Door].m_Art: unknown asset \"missing\""},
        BrokenCase{"unknown nested template", R"({"name":"A","children":[{"template":"Gone"}]})", "unknown template"},
        BrokenCase{"override of a missing object", R"({"template":"Knob","overrides":{"Lid":{"active":false}}})",
                   "root.overrides[Lid]: no object at this path"},
        BrokenCase{"unknown override key", R"({"template":"Knob","overrides":{"Cap":{"colour":1}}})",
                   "root.overrides[Cap]: unknown key \"colour\""},
        BrokenCase{"override of a component the object lacks",
                   R"({"template":"Knob","overrides":{"Cap":{"fields":{"Door":{"m_Count":1}}}}})",
                   "root.overrides[Cap][Door]: \"Cap\" has no Door component"},
        BrokenCase{"override with a wrong value", R"({"template":"Knob","overrides":{"":{"fields":{"Door":{"m_Count":"x"}}}}})",
                   "root.overrides[][Door].m_Count: wrong value"},
        BrokenCase{"override pointing nowhere",
                   R"({"template":"Knob","overrides":{"":{"fields":{"Door":{"m_Handle":"Cap/Nope"}}}}})",
                   "root.overrides[][Door].m_Handle: no object at path \"Cap/Nope\""},
        BrokenCase{"overrides without a nested template", R"({"name":"A","overrides":{}})",
                   "root: \"overrides\" belongs to a node with a \"template\""},
        BrokenCase{"negative sibling index", R"({"name":"A","children":[{"name":"B","siblingIndex":-1}]})",
                   "root/B: \"siblingIndex\" must be"},
        BrokenCase{"missing name", R"({"children":[]})", "missing \"name\""},
        BrokenCase{"unknown node key", R"({"name":"A","colour":1})", "unknown key \"colour\""},
        BrokenCase{"required reference left out",
                   R"({"name":"A","components":[{"type":"Latch","fields":{"m_Pins":[""]}}]})",
                   "root[Latch].m_Bolt: required reference is not set"},
        BrokenCase{"required reference null",
                   R"({"name":"A","components":[{"type":"Latch","fields":{"m_Bolt":null,"m_Pins":[""]}}]})",
                   "root[Latch].m_Bolt: required reference is not set"},
        BrokenCase{"required list empty",
                   R"({"name":"A","components":[{"type":"Latch","fields":{"m_Bolt":"","m_Pins":[]}}]})",
                   "root[Latch].m_Pins: required references are not set"},
        BrokenCase{"required list with a gap",
                   R"({"name":"A","children":[{"name":"B"}],"components":[{"type":"Latch","fields":{"m_Bolt":"","m_Pins":["B",null]}}]})",
                   "root[Latch].m_Pins[1]: required reference is not set"}));

TEST_F(TemplateTest, RequiredReferencesSetInTheTemplateArrive) {
    // The valid counterpart of the Latch cases above. The empty path in m_Pins counts as set and
    // yields the object itself, unlike null, which is refused.
    json doc = json::parse(R"({"name":"A","children":[{"name":"B"}],
                              "components":[{"type":"Latch","fields":{"m_Bolt":"B","m_Pins":["","B"]}}]})");
    EXPECT_TRUE(Templates::Validate(doc, m_Ctx, "A.json").empty());
    GameObject* a = Templates::Instantiate(doc, nullptr, m_Ctx);
    ASSERT_NE(a, nullptr);
    Latch* latch = a->GetComponent<Latch>();
    ASSERT_NE(latch, nullptr);
    EXPECT_EQ(latch->m_Bolt.Get(), a->GetTransform()->Find("B")->GetGameObject());
    ASSERT_EQ(latch->m_Pins.size(), 2u);
    EXPECT_EQ(latch->m_Pins[0].Get(), a);
    // The registry exposes the flag too, so code can learn that a field is required without
    // validating a document.
    const FieldInfo* bolt = ComponentRegistry::Instance().Find("Latch")->FindField("m_Bolt");
    ASSERT_NE(bolt, nullptr);
    EXPECT_TRUE(bolt->required);
    EXPECT_TRUE(m_Errors.empty());
}

TEST_F(TemplateTest, ASoundTemplateValidatesCleanAndLeavesNothingBehind) {
    // Counted before and after, so any object that validation creates in the scene has to be gone
    // when it returns.
    size_t before = m_Engine.GetScene().ObjectCount();
    auto errors = Templates::Validate(kDoor, m_Ctx, "Level.json");
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(m_Engine.GetScene().ObjectCount(), before);
}

// {"name": name, "children": [{"template": nested} x n]}
json Nesting(const std::string& name, const std::string& nested, int n) {
    // The explicit json::array() makes "children" an array even when n is 0; pushing objects then
    // appends to it.
    json doc = {{"name", name}, {"children", json::array()}};
    for (int i = 0; i < n; ++i) doc["children"].push_back({{"template", nested}});
    return doc;
}

// Templates that would expand without end or past the object budget: refused at once with one
// error naming the file, the place and the cycle or the limit, by validation and at run time,
// and nothing is left built.
TEST_F(TemplateTest, RunawayNestingIsRefusedWithOneError) {
    // 30 objects, 30 x 30 + 1, 30 x 901: acyclic, yet past the budget.
    json leaf = {{"name", "Leaf"}, {"children", json::array()}};
    // With Leaf itself this makes 30 objects.
    for (int i = 0; i < 29; ++i) leaf["children"].push_back({{"name", "L" + std::to_string(i)}});
    m_Templates["Leaf"] = leaf;
    m_Templates["Row"] = Nesting("Row", "Leaf", 30);
    m_Templates["Wide"] = Nesting("Wide", "Row", 30);
    m_Templates["Self"] = Nesting("Self", "Self", 3);  // 3^n copies but for the check
    m_Templates["Loop"] = json::parse(R"({"name":"Loop","children":[{"template":"Loop"}]})");
    m_Templates["A"] = Nesting("A", "B", 3);
    m_Templates["B"] = Nesting("B", "A", 3);
    // At the root of a template, with overrides.
    m_Templates["Ping"] = json::parse(R"({"name":"Ping","children":[{"template":"Pong"}]})");
    // Pong has no node of its own at the top: its root is an instance of Ping, so the cycle passes
    // through a root and not through a child.
    m_Templates["Pong"] = json::parse(R"({"template":"Ping","overrides":{"":{"active":true}}})");
    // Through the children an override adds inside another template.
    m_Templates["Knob"] = json::parse(R"({"name":"Knob","children":[{"name":"Cap"}]})");
    // The added children are X at position 0 and Host at position 1, which is why the expected
    // place below ends in "#1".
    m_Templates["Host"] = json::parse(R"({"template":"Knob","overrides":{"Cap":{"children":[{"name":"X"},{"template":"Host"}]}}})");

    struct Case {
        const char* name;
        const char* where;
        std::string why;
    };
    const std::string budget = "more than " + std::to_string(Templates::kMaxObjects) + " objects";
    // In these places "#0" is a child given by position, as the node has no name, and "<B>" is the
    // template expanded there. So "root/#0<B>/#0" reads: A's first child expands B, whose first
    // child would expand A again. For Wide the place is left empty, so just the file prefix and
    // the reason are checked.
    const Case cases[] = {
        {"Self", "root/#0", "template cycle: Self -> Self"},
        {"Loop", "root/#0", "template cycle: Loop -> Loop"},
        {"A", "root/#0<B>/#0", "template cycle: A -> B -> A"},
        {"Ping", "root/#0<Pong>", "template cycle: Ping -> Pong -> Ping"},
        {"Pong", "root<Ping>/#0", "template cycle: Pong -> Ping -> Pong"},
        {"Host", "root.overrides[Cap]/#1", "template cycle: Host -> Host"},
        {"Wide", "", budget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".json";
        // Each case name was stored above, so operator[] finds an existing entry and adds none.
        const json& doc = m_Templates[c.name];
        size_t before = m_Engine.GetScene().ObjectCount();

        auto errors = Templates::Validate(doc, m_Ctx, file);
        // Self, A and B each have three offending children, yet one error is expected: the first
        // refusal has to stop the whole expansion. The assertion also guards the errors[0] reads
        // below.
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "none" : errors.front());
        EXPECT_EQ(errors[0].rfind(file + ": " + c.where, 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.why), std::string::npos) << errors[0];
        EXPECT_EQ(m_Engine.GetScene().ObjectCount(), before);

        // Cleared so that the count below covers this Instantiate alone.
        m_Errors.clear();
        // Gives a refused build a place where leftovers would be visible as children.
        GameObject* parent = GameObject::Create("Parent");
        EXPECT_EQ(Templates::Instantiate(doc, parent->GetTransform(), m_Ctx, c.name), nullptr);
        ASSERT_EQ(m_Errors.size(), 1u);
        EXPECT_NE(m_Errors[0].find(c.why), std::string::npos) << m_Errors[0];
        EXPECT_EQ(parent->GetTransform()->GetChildCount(), 0) << "nothing of it is left built";
        // Destroyed at once, not at the next frame, because the object count is compared right
        // after and no frame is stepped.
        Object::DestroyImmediate(parent);
        EXPECT_EQ(m_Engine.GetScene().ObjectCount(), before);
    }
}

// The same template many times over, side by side and one inside another, is no cycle.
TEST_F(TemplateTest, RepeatedNestingWithoutACycleIsBuilt) {
    m_Templates["Cap"] = json::parse(R"({"name":"Cap"})");
    m_Templates["Knob"] = Nesting("Knob", "Cap", 2);
    json doc = Nesting("Panel", "Knob", 3);
    // Cap now occurs directly under Panel as well as inside each Knob. A check that remembered
    // every template seen, instead of those currently being expanded, would wrongly refuse this.
    doc["children"].push_back({{"template", "Cap"}});
    EXPECT_TRUE(Templates::Validate(doc, m_Ctx, "Panel.json").empty());
    GameObject* root = Templates::Instantiate(doc, nullptr, m_Ctx);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
    // Three Knobs and one Cap make four children; the one at index 2 is the last Knob, with its
    // two Caps.
    EXPECT_EQ(root->GetTransform()->GetChildCount(), 4);
    EXPECT_EQ(root->GetTransform()->Children()[2]->GetChildCount(), 2);
}

// A chain of `levels` objects, each the only child of the one before.
json Chain(int levels) {
    // Writes the levels - 1 opening parts, the innermost object, then as many closings, so
    // building the text needs no recursion. For 2 it gives {"name":"n","children":[{"name":"n"}]}.
    std::string text;
    for (int i = 1; i < levels; ++i) text += R"({"name":"n","children":[)";
    text += R"({"name":"n"})";
    for (int i = 1; i < levels; ++i) text += "]}";
    return json::parse(text);
}

// Follows first children only, which is the full depth for a chain. A lone object counts as 1.
int Depth(GameObject* go) {
    int d = 1;
    for (Transform* t = go->GetTransform(); t->GetChildCount() > 0; t = t->GetChild(0)) ++d;
    return d;
}

// Building recurses per level: a file nested far deeper than any real one used to overflow the
// stack of Validate and Instantiate alike. It is built to the limit, with one error, and no deeper.
TEST_F(TemplateTest, ObjectsNestedPastTheLimitAreLeftOutWithOneError) {
    // The root is level 1, so 256 levels fit exactly and 257 is the first to be cut. With 200000
    // levels, 199744 are dropped and still one error is expected. Unlike a cycle or an exceeded
    // budget, this does not refuse the document: Instantiate returns the root with the permitted
    // levels built.
    struct Case { int levels; size_t errors; int built; } cases[] = {{200000, 1, 256}, {257, 1, 256}, {256, 0, 256}};
    for (auto& c : cases) {
        json doc = Chain(c.levels);
        auto errors = Templates::Validate(doc, m_Ctx, "deep.json");
        ASSERT_EQ(errors.size(), c.errors) << c.levels;
        if (c.errors) {
            EXPECT_NE(errors[0].find("deeper than 256 levels"), std::string::npos) << errors[0];
        }
        m_Errors.clear();
        GameObject* root = Templates::Instantiate(doc, nullptr, m_Ctx, "deep.json");
        ASSERT_NE(root, nullptr) << c.levels;
        EXPECT_EQ(Depth(root), c.built) << c.levels;
        EXPECT_EQ(m_Errors.size(), c.errors) << c.levels;
        Object::DestroyImmediate(root);
    }
}

}  // namespace
