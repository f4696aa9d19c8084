/*
 * Pins down how scene objects die: Destroy waits for the end of the frame, DestroyImmediate acts
 * on the spot, and a delayed Destroy counts game time. Recorder components write their hook calls
 * to a journal as "name:hook" and can run a test's own function inside a hook through their on
 * map. Take returns the journal and empties it, so tests call it right before the step they want
 * to check. Ref handles read as null once their object is gone. The last tests destroy a whole
 * engine while hooks still create objects.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Time.h"

using namespace engine;
using enginetest::Journal;
using enginetest::Recorder;

namespace {

// The empty subclass only gives these tests a suite name; scene(), Add, Frame, Take and log come
// from SceneTest.
class Destroying : public enginetest::SceneTest {};

TEST_F(Destroying, DeferredToTheEndOfTheFrameAndUsableUntilThen) {
    auto* go = GameObject::Create("a");
    Recorder* r = Add(go, "a");
    Ref<GameObject> ref(go);
    Ref<Recorder> rref(r);
    Ref<Transform> tref(go->GetTransform());
    size_t before = scene().ObjectCount();
    Object::Destroy(go);
    EXPECT_TRUE(go->IsDestroying());
    EXPECT_TRUE(ref);
    EXPECT_EQ(go->GetName(), "a");
    go->GetTransform()->SetLocalPosition({1, 2, 0});  // still a normal object
    EXPECT_EQ(scene().ObjectCount(), before);
    Object::Destroy(go);  // twice is harmless
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(rref);
    EXPECT_FALSE(tref);
    EXPECT_EQ(ref.Get(), nullptr);
    // One less, although the recorder and the transform went too: the count is of game objects.
    EXPECT_EQ(scene().ObjectCount(), before - 1);
    Object::Destroy(nullptr);
}

TEST_F(Destroying, ChildrenGoWithTheirParent) {
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child", root->GetTransform());
    auto* grandchild = GameObject::Create("grand", child->GetTransform());
    auto* sibling = GameObject::Create("sibling");
    Add(root, "root");
    Add(grandchild, "grand");
    Add(sibling, "sibling");
    Ref<GameObject> c(child), g(grandchild);
    Frame();
    // Drops the entries from setup and the first frame, so the counts below cover only the frame
    // with the destruction.
    Take();
    Object::Destroy(child);
    Frame();
    Journal j = Take();
    // That frame also journals the updates, so single entries are counted instead of comparing the
    // whole journal.
    EXPECT_EQ(std::count(j.begin(), j.end(), "grand:OnDestroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "root:OnDestroy"), 0);
    EXPECT_FALSE(c);
    EXPECT_FALSE(g);
    EXPECT_EQ(root->GetTransform()->GetChildCount(), 0);
    EXPECT_EQ(scene().ObjectCount(), 2u);
}

TEST_F(Destroying, DisabledThenDestroyedInPreOrder) {
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child", root->GetTransform());
    Add(root, "r1");
    Add(child, "c");
    Add(root, "r2");
    Take();
    Object::DestroyImmediate(root);
    // Every OnDisable comes before the first OnDestroy. In both passes an object's components go
    // in the order they were added, ahead of its children, so r2 precedes c although it was added
    // later.
    EXPECT_EQ(Take(), (Journal{"r1:OnDisable", "r2:OnDisable", "c:OnDisable", "r1:OnDestroy", "r2:OnDestroy", "c:OnDestroy"}));
}

TEST_F(Destroying, NeverAwokenComponentsGetNoOnDestroy) {
    auto* go = GameObject::Create("a");
    // The object is inactive before the component is added, so Awake never runs, and without it
    // neither OnDisable nor OnDestroy is due.
    go->SetActive(false);
    Add(go, "a");
    Object::Destroy(go);
    Frame();
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(Destroying, DelayedDestroyWaitsGameTime) {
    struct Case {
        float delay;
        float frame;
        int framesAlive;  // frames after the one Destroy was called in (that frame's delta does not count)
    };
    // A delay of 1.0 at 0.25 a frame ends in the fourth frame. 0.3 at 1/60 takes 18, and rounding
    // in the sum must not make it 19. 0.01 is shorter than a frame but still lasts one.
    const Case cases[] = {{1.0f, 0.25f, 4}, {0.5f, 0.1f, 5}, {0.3f, 1.0f / 60, 18}, {0.01f, 0.1f, 1}};
    for (auto& c : cases) {
        auto* go = GameObject::Create("a");
        Ref<GameObject> ref(go);
        Recorder* r = Add(go, "a");
        bool called = false;
        r->on["Update"] = [&](Recorder& self) {
            // Update runs every frame, so the flag keeps the delay from being requested again.
            if (!called) Object::Destroy(self.GetGameObject(), c.delay);
            called = true;
        };
        Frame(c.frame);
        int frames = 0;
        // The bound of 1000 ends the loop with a failed count if the object never goes.
        while (ref && frames < 1000) {
            // An object waiting for its delay is not yet marked as dying.
            EXPECT_FALSE(ref->IsDestroying());
            Frame(c.frame);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesAlive) << "delay " << c.delay << " frame " << c.frame;
        Take();
    }
}

TEST_F(Destroying, DelayedDestroyStandsStillUnderTimeScaleZero) {
    auto* go = GameObject::Create("a");
    Ref<GameObject> ref(go);
    Object::Destroy(go, 0.5f);
    Time::SetTimeScale(0);
    // Ten seconds of frames pass, but scaled by zero they add nothing to the delay.
    Frames(100, 0.1f);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(1);
    // Four frames make 0.4, short of the 0.5 asked for; the fifth reaches it.
    Frames(4, 0.1f);
    EXPECT_TRUE(ref);
    Frame(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(Destroying, AComponentAlone) {
    auto* go = GameObject::Create("a");
    Recorder* a = Add(go, "a");
    Recorder* b = Add(go, "b");
    Ref<Recorder> ra(a);
    Frame();
    Take();
    Object::Destroy(a);
    // A marked component is passed over by GetComponent at once, yet the journal below shows that
    // it still gets its Update and LateUpdate in this last frame.
    EXPECT_EQ(go->GetComponent<Recorder>(), b);
    Frame();
    EXPECT_EQ(Take(), (Journal{"a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
    EXPECT_FALSE(ra);
    EXPECT_EQ(go->GetComponents<Recorder>().size(), 1u);
    Frame();
    EXPECT_EQ(Take(), (Journal{"b:Update", "b:LateUpdate"}));
}

TEST_F(Destroying, ATransformCannotBeDestroyed) {
    auto* go = GameObject::Create("a");
    // Both forms are refused with one error each, which makes the two below. The frame that
    // follows would carry out any destruction still queued.
    Object::Destroy(go->GetTransform());
    Object::DestroyImmediate(go->GetTransform());
    Frame();
    EXPECT_EQ(log.Take(LogType::Error, "transform cannot be removed"), 2);
    EXPECT_NE(go->GetTransform(), nullptr);
    EXPECT_EQ(go->GetComponent<Transform>(), go->GetTransform());
}

TEST_F(Destroying, OnDisableDestroyingASibling) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    Recorder* ra = Add(a, "a");
    Add(b, "b");
    Ref<GameObject> rb(b);
    // This asks for b while the end of the frame is already destroying a, so requests that arrive
    // during that work must be handled in the same round.
    ra->on["OnDisable"] = [b](Recorder&) { Object::Destroy(b); };
    Take();
    Object::Destroy(a);
    Frame();
    EXPECT_FALSE(rb) << "destroyed in the same end of frame";
    Journal j = Take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "b:OnDestroy"), 1);
    EXPECT_EQ(scene().ObjectCount(), 0u);
}

TEST_F(Destroying, OnDestroyCreatingAnObject) {
    auto* a = GameObject::Create("a");
    Recorder* ra = Add(a, "a");
    ra->on["OnDestroy"] = [this](Recorder&) { Add(GameObject::Create("spawn"), "spawn"); };
    Take();
    Object::Destroy(a);
    Frame();
    // The spawned object wakes at once but has no Start yet: it was created after this frame's
    // updates, so it starts in the next frame.
    EXPECT_EQ(Take(), (Journal{"a:Start", "a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy", "spawn:Awake",
                               "spawn:OnEnable"}));
    ASSERT_NE(scene().FindByPath("spawn"), nullptr);
    Frame();
    EXPECT_EQ(Take(), (Journal{"spawn:Start", "spawn:Update", "spawn:LateUpdate"}));
}

TEST_F(Destroying, UpdateDestroyingItsOwnObjectAndOthers) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    auto* c = GameObject::Create("c");
    Add(a, "a");
    Recorder* rb = Add(b, "b");
    Add(c, "c");
    rb->on["Update"] = [a, b](Recorder&) {
        Object::Destroy(b);
        // The walk over the behaviours must survive losing an entry it has already passed, without
        // skipping c, which comes after b.
        Object::DestroyImmediate(a);  // already updated this frame
    };
    Frame();
    Journal j = Take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "c:Update"), 1) << "later behaviours still update";
    EXPECT_EQ(std::count(j.begin(), j.end(), "a:LateUpdate"), 0);
    EXPECT_EQ(std::count(j.begin(), j.end(), "b:OnDestroy"), 1);
    EXPECT_EQ(scene().ObjectCount(), 1u);
    Frame();
    EXPECT_EQ(Take(), (Journal{"c:Update", "c:LateUpdate"}));
}

TEST_F(Destroying, DestroyImmediateFromInsideOwnDestroyRunsHooksOnce) {
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child", root->GetTransform());
    Recorder* rr = Add(root, "root");
    Add(child, "child");
    // Enters destruction again from inside it. The child is torn down early, so the outer pass
    // must not run its hooks a second time, and the call on root itself must do nothing, or this
    // hook would call itself without end.
    rr->on["OnDestroy"] = [child](Recorder& self) {
        Object::DestroyImmediate(child);
        Object::DestroyImmediate(self.GetGameObject());
    };
    int heard = 0;
    scene().AddDestroyListener([&](Object*) { ++heard; });
    Take();
    Object::Destroy(root);
    Frame();
    Journal j = Take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "root:OnDestroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "child:OnDestroy"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "child:OnDisable"), 1);
    EXPECT_EQ(heard, 6) << "2 transforms, 2 recorders, 2 objects, each once";
    EXPECT_EQ(scene().ObjectCount(), 0u);
}

TEST_F(Destroying, ChildMovedOutOfADyingTreeByAHookStillGoes) {
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child", root->GetTransform());
    Recorder* rr = Add(root, "root");
    Add(child, "child");
    // Detaching the child halfway through its parent's destruction must not rescue it, or it would
    // stay behind as a root object that was already disabled.
    rr->on["OnDestroy"] = [child](Recorder&) { child->GetTransform()->SetParent(nullptr); };
    Ref<GameObject> rc(child);
    Take();
    Object::Destroy(root);
    Frame();
    EXPECT_FALSE(rc);
    EXPECT_TRUE(scene().Roots().empty());
    Journal j = Take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "child:OnDestroy"), 1);
}

TEST_F(Destroying, ListenersHearEveryComponentAndObjectOnce) {
    auto* go = GameObject::Create("a");
    Recorder* r = Add(go, "a");
    // Pointers kept for comparing addresses only; the objects are gone by the time they are
    // checked.
    std::vector<Object*> heard;
    int id = scene().AddDestroyListener([&](Object* o) { heard.push_back(o); });
    Object::Destroy(r);
    Frame();
    EXPECT_EQ(heard, (std::vector<Object*>{r}));
    heard.clear();
    Object::Destroy(go);
    Frame();
    // The recorder went earlier, so the two entries are the transform and the object itself, with
    // the object last.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], static_cast<Object*>(go));
    scene().RemoveDestroyListener(id);
    Object::Destroy(GameObject::Create("b"));
    Frame();
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(Destroying, HandlesReadNullWhileTheObjectIsBeingFreed) {
    // A component's destructor (and whatever it triggers) must not reach the half-freed object.
    struct Probe : Component {
        Ref<GameObject> self;
        Ref<Component> other;
        // Points at a local of the test, because the result has to outlive the probe that writes
        // it.
        bool* sawNull = nullptr;
        ~Probe() override { *sawNull = !self && !other; }
    };
    bool sawNull = false;
    auto* go = GameObject::Create("a");
    auto* p = go->AddComponent<Probe>();
    p->self = go;
    // A second component on the same object. The probe's destructor must see both handles as null,
    // whichever of the two components is freed first.
    p->other = Add(go, "r");
    p->sawNull = &sawNull;
    Object::Destroy(go);
    Frame();
    EXPECT_TRUE(sawNull);
}

TEST(DestroyingAtTeardown, HooksMayUseTheEngineWhileItGoes) {
    enginetest::LogCapture log;
    // Declared outside the block, as is the log, because hooks still write here while the engine
    // is being destroyed at its closing brace.
    Journal journal;
    {
        Engine e(std::make_unique<ManualClock>());
        auto* go = GameObject::Create("a");
        auto* r = go->AddComponent<Recorder>(&journal, "a");
        r->on["OnDisable"] = [](Recorder&) { Object::Destroy(GameObject::Create("from OnDisable")); };
        r->on["OnDestroy"] = [&journal](Recorder&) {
            auto* spawn = GameObject::Create("from OnDestroy");
            spawn->AddComponent<Recorder>(&journal, "spawn");
        };
        e.StepFrame(0.1f);
        // Leaves only what the engine's destructor causes.
        journal.clear();
    }
    // An object spawned in OnDestroy during teardown is still woken, disabled and destroyed in
    // order. There is no Start, since no frame runs any more.
    EXPECT_EQ(journal, (Journal{"a:OnDisable", "a:OnDestroy", "spawn:Awake", "spawn:OnEnable", "spawn:OnDisable",
                                "spawn:OnDestroy"}));
    log.ExpectClean();
}

TEST(DestroyingAtTeardown, AHookThatKeepsCreatingCannotHoldItForever) {
    enginetest::LogCapture log;
    // Each death creates the next object, so teardown would never run dry by itself. The engine
    // has to give up at some point, and says so in a single error.
    struct Breeder : Behaviour {
        void OnDestroy() override { GameObject::Create("again")->AddComponent<Breeder>(); }
    };
    {
        Engine e(std::make_unique<ManualClock>());
        GameObject::Create("a")->AddComponent<Breeder>();
    }
    EXPECT_EQ(log.Take(LogType::Error, "kept creating"), 1);
    // Take has removed the expected error, so anything still in the log is a failure.
    log.ExpectClean();
}

}  // namespace
