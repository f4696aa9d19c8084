/*
 * Checks which life-cycle hooks run, and in what order, as objects and behaviours are created,
 * switched on and off, moved and destroyed. Recorders write each hook to the fixture's journal,
 * and Take returns the entries and empties it, so each comparison covers just what happened since
 * the previous Take. Some hooks run inside the call that causes them (AddComponent, SetActive,
 * SetEnabled, SetParent), others wait for Frame. A Take whose result is ignored clears set-up
 * entries, and leaving one out would make the next comparison fail.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

using namespace engine;
using enginetest::Journal;
using enginetest::Recorder;

namespace {

class Lifecycle : public enginetest::SceneTest {};

TEST_F(Lifecycle, ActiveObjectRunsTheUsualOrder) {
    auto* go = GameObject::Create("a");
    Add(go, "a");
    EXPECT_EQ(Take(), (Journal{"a:Awake", "a:OnEnable"})) << "Awake and OnEnable come inside AddComponent";
    Frame();
    EXPECT_EQ(Take(), (Journal{"a:Start", "a:Update", "a:LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"a:Update", "a:LateUpdate"})) << "Start only once";
    Object::Destroy(go);
    EXPECT_EQ(Take(), Journal{}) << "destroy waits for the end of the frame";
    Frame();
    // Destroy only marks the object: it still gets its whole last frame, and OnDisable and
    // OnDestroy follow after LateUpdate.
    EXPECT_EQ(Take(), (Journal{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
    Frame();
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(Lifecycle, AwakeWaitsForTheObjectToBeActiveInTheHierarchy) {
    struct Case {
        const char* what;
        bool parentActive;
        bool selfActive;
    };
    const Case cases[] = {{"inactive self", true, false}, {"inactive parent", false, true}, {"both", false, false}};
    for (auto& c : cases) {
        auto* parent = GameObject::Create("p");
        parent->SetActive(c.parentActive);
        auto* child = GameObject::Create("c", parent->GetTransform());
        child->SetActive(c.selfActive);
        Add(child, "c");
        Frame();
        EXPECT_EQ(Take(), Journal{}) << c.what;
        // Both calls are made in every case, though one may change nothing. With both flags off,
        // activating the parent brings no hooks, as the child is still off itself; the second call
        // then does. Whichever call completes the chain, Awake must appear once.
        parent->SetActive(true);
        child->SetActive(true);
        EXPECT_EQ(Take(), (Journal{"c:Awake", "c:OnEnable"})) << c.what;
        Frame();
        EXPECT_EQ(Take(), (Journal{"c:Start", "c:Update", "c:LateUpdate"})) << c.what;
        // Clears the hierarchy and its closing entries, so the next case starts with an empty
        // journal.
        Object::Destroy(parent);
        Frame();
        Take();
    }
}

TEST_F(Lifecycle, DeactivatingAParentDisablesChildrenAndReactivatingDoesNotAwakeAgain) {
    auto* root = GameObject::Create("root");
    auto* mid = GameObject::Create("mid", root->GetTransform());
    auto* leaf = GameObject::Create("leaf", mid->GetTransform());
    Add(root, "root");
    Add(leaf, "leaf");
    Frame();
    Take();

    root->SetActive(false);
    // The walk goes from parent to child and passes through mid, which has no recorder. The leaf's
    // own flag stays set; just its state in the hierarchy changes.
    EXPECT_EQ(Take(), (Journal{"root:OnDisable", "leaf:OnDisable"}));
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    EXPECT_TRUE(leaf->ActiveSelf());
    Frames(3);
    EXPECT_EQ(Take(), Journal{}) << "no updates while inactive";

    root->SetActive(true);
    EXPECT_EQ(Take(), (Journal{"root:OnEnable", "leaf:OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"root:Update", "leaf:Update", "root:LateUpdate", "leaf:LateUpdate"})) << "no second Start";

    // A child that is inactive itself stays out of its parent's activation.
    mid->SetActive(false);
    // Drops the leaf:OnDisable entry caused by switching off mid, so that the next comparison
    // shows root alone.
    Take();
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(Take(), (Journal{"root:OnDisable", "root:OnEnable"}));
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    root->SetActive(true);  // already active: nothing
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(Lifecycle, SetEnabledFalseGivesOnDisableAndNoUpdates) {
    auto* go = GameObject::Create("a");
    Recorder* r = Add(go, "a");
    Frame();
    Take();
    r->SetEnabled(false);
    EXPECT_EQ(Take(), Journal{"a:OnDisable"});
    EXPECT_FALSE(r->IsActiveAndEnabled());
    // Setting the value it already has must not give a second OnDisable.
    r->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(Take(), Journal{});
    r->SetEnabled(true);
    EXPECT_EQ(Take(), Journal{"a:OnEnable"});
    EXPECT_TRUE(r->IsActiveAndEnabled());
    Frame();
    EXPECT_EQ(Take(), (Journal{"a:Update", "a:LateUpdate"}));

    // Disabled on an inactive object: no calls now, and none when the object comes back.
    go->SetActive(false);
    r->SetEnabled(false);
    // The one entry comes from SetActive(false). SetEnabled(false) adds none, because the
    // behaviour was already out of action when its flag changed.
    EXPECT_EQ(Take(), Journal{"a:OnDisable"});
    go->SetActive(true);
    EXPECT_EQ(Take(), Journal{});
    EXPECT_FALSE(r->IsActiveAndEnabled());
}

TEST_F(Lifecycle, DisabledBeforeStartStartsWhenFirstEnabled) {
    auto* go = GameObject::Create("a");
    Recorder* r = Add(go, "a");
    r->SetEnabled(false);
    Frames(2);
    // OnDisable comes from SetEnabled, before any frame has run. The two frames add nothing, and
    // Start remains pending instead of being lost.
    EXPECT_EQ(Take(), (Journal{"a:Awake", "a:OnEnable", "a:OnDisable"}));
    r->SetEnabled(true);
    Frame();
    EXPECT_EQ(Take(), (Journal{"a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
}

TEST_F(Lifecycle, AwakeMayDisableItsBehaviourOrDeactivateItsObject) {
    auto* go = GameObject::Create("a");
    // Awake runs while the component is being attached, so its action must be in place beforehand.
    // That is why the recorder is built by hand and handed over, instead of going through Add.
    auto r = std::make_unique<Recorder>(&journal, "a");
    r->on["Awake"] = [](Recorder& self) { self.SetEnabled(false); };
    go->AddComponentOwned(std::move(r));
    // No OnEnable, as Awake switched the behaviour off first, and no OnDisable either, as it was
    // never enabled.
    EXPECT_EQ(Take(), Journal{"a:Awake"});

    auto* go2 = GameObject::Create("b");
    auto r2 = std::make_unique<Recorder>(&journal, "b");
    r2->on["Awake"] = [](Recorder& self) { self.GetGameObject()->SetActive(false); };
    go2->AddComponentOwned(std::move(r2));
    EXPECT_EQ(Take(), Journal{"b:Awake"});
    go2->SetActive(true);
    // Awake has already run and does not run again, so its action cannot switch the object off a
    // second time.
    EXPECT_EQ(Take(), Journal{"b:OnEnable"});
}

TEST_F(Lifecycle, UpdatesRunInCreationOrder) {
    auto* x = GameObject::Create("x");
    auto* y = GameObject::Create("y");
    // The recorders are added in another order than their objects were created, so the expected 1,
    // 2, 3, 4 shows that the order follows the components, not the objects or the hierarchy. Each
    // phase also finishes for all four before the next begins.
    Add(y, "1");
    Add(x, "2");
    Add(y, "3");
    auto* z = GameObject::Create("z", x->GetTransform());
    Add(z, "4");
    Take();
    Frame();
    EXPECT_EQ(Take(), (Journal{"1:Start", "2:Start", "3:Start", "4:Start", "1:Update", "2:Update", "3:Update",
                               "4:Update", "1:LateUpdate", "2:LateUpdate", "3:LateUpdate", "4:LateUpdate"}));
    // Order survives destroys (the update list is compacted at the end of the frame).
    Object::Destroy(y->GetComponents<Recorder>()[0]);
    // Recorder 1 is still updated in this frame, as its destroy is deferred. The entries are
    // thrown away and the following frame shows the remaining order.
    Frame();
    Take();
    Frame();
    EXPECT_EQ(Take(), (Journal{"2:Update", "3:Update", "4:Update", "2:LateUpdate", "3:LateUpdate", "4:LateUpdate"}));
}

TEST_F(Lifecycle, BehaviourAddedDuringUpdateStartsNextFrame) {
    auto* go = GameObject::Create("a");
    Recorder* r = Add(go, "a");
    r->on["Update"] = [this](Recorder& self) {
        // Removes itself so that the second recorder is added once. This is possible from inside
        // the action because Note runs a copy of the function, not the one stored in the map.
        self.on.erase("Update");
        Add(self.GetGameObject(), "late");
    };
    Frame();
    // The new behaviour wakes at once, inside the Update that adds it, but it joins neither the
    // rest of that Update pass nor the LateUpdate pass of the same frame.
    EXPECT_EQ(Take(), (Journal{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "late:Awake", "late:OnEnable", "a:LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(), (Journal{"late:Start", "a:Update", "late:Update", "a:LateUpdate", "late:LateUpdate"}));
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveParentDisables) {
    auto* off = GameObject::Create("off");
    off->SetActive(false);
    auto* go = GameObject::Create("a");
    Add(go, "a");
    Take();
    // No flag of the object itself changes here. Its new parent is inactive, so it stops being
    // active in the hierarchy and the hook runs inside SetParent; moving it back to the top level
    // reverses that.
    go->GetTransform()->SetParent(off->GetTransform());
    EXPECT_EQ(Take(), Journal{"a:OnDisable"});
    go->GetTransform()->SetParent(nullptr);
    EXPECT_EQ(Take(), Journal{"a:OnEnable"});

    // Created under an inactive parent: awakes when moved out.
    auto* late = GameObject::Create("late", off->GetTransform());
    EXPECT_FALSE(late->ActiveInHierarchy());
    Add(late, "late");
    EXPECT_EQ(Take(), Journal{});
    late->GetTransform()->SetParent(nullptr);
    EXPECT_EQ(Take(), (Journal{"late:Awake", "late:OnEnable"}));
}

TEST_F(Lifecycle, HookThatDeactivatesALaterObjectInTheSameWalk) {
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", root->GetTransform());
    auto* b = GameObject::Create("b", root->GetTransform());
    Recorder* ra = Add(a, "a");
    Add(b, "b");
    root->SetActive(false);
    Take();
    // Set after the first OnEnable has passed, so it acts in the coming reactivation only. Because
    // b is not enabled yet when it is switched off, it gets neither OnEnable nor OnDisable.
    ra->on["OnEnable"] = [b](Recorder&) { b->SetActive(false); };
    root->SetActive(true);
    EXPECT_EQ(Take(), Journal{"a:OnEnable"}) << "b was switched off before the walk reached it";
    EXPECT_FALSE(b->ActiveInHierarchy());
}

TEST_F(Lifecycle, HooksDestroyingAndCreatingDuringTheActivationWalk) {
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", root->GetTransform());
    auto* b = GameObject::Create("b", root->GetTransform());
    Recorder* ra = Add(a, "a");
    Add(b, "b");
    // Holds a handle, not a raw pointer: the action stays registered, and if a is disabled again
    // after b has been destroyed, the handle gives null where a pointer would dangle.
    ra->on["OnDisable"] = [rb = Ref<GameObject>(b)](Recorder&) { Object::DestroyImmediate(rb.Get()); };
    ra->on["OnEnable"] = [this, root](Recorder& self) {
        self.on.erase("OnEnable");
        Add(GameObject::Create("made", root->GetTransform()), "made");
    };
    Take();
    root->SetActive(false);
    // Both entries of b come from DestroyImmediate inside a's hook. The walk over root's children
    // must then cope with b being gone and not disable it twice.
    EXPECT_EQ(Take(), (Journal{"a:OnDisable", "b:OnDisable", "b:OnDestroy"}));
    EXPECT_EQ(root->GetTransform()->GetChildCount(), 1);
    root->SetActive(true);
    // The object made during the walk is awakened and enabled exactly once, even though it joins
    // the children that are being walked.
    EXPECT_EQ(Take(), (Journal{"a:OnEnable", "made:Awake", "made:OnEnable"}));
    Frame();
    // Start for a comes only now, because root was switched off and on again before the first
    // frame ran.
    EXPECT_EQ(Take(), (Journal{"a:Start", "made:Start", "a:Update", "made:Update", "a:LateUpdate", "made:LateUpdate"}));
}

TEST_F(Lifecycle, SecondTransformIsRefused) {
    auto* go = GameObject::Create("a");
    // The object already has a transform from its creation, and a RectTransform counts as one too,
    // so the call returns null and logs an error.
    EXPECT_EQ(go->AddComponent<RectTransform>(), nullptr);
    EXPECT_EQ(log.Take(LogType::Error, "already has a transform"), 1);
    EXPECT_EQ(go->GetComponents<Transform>().size(), 1u);
    EXPECT_EQ(go->AddComponentOwned(nullptr), nullptr);
    EXPECT_EQ(log.Take(LogType::Error, "null component"), 1);
}

TEST_F(Lifecycle, ComponentQueries) {
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child", root->GetTransform());
    auto* hidden = GameObject::Create("hidden", child->GetTransform());
    hidden->SetActive(false);
    Recorder* rc = Add(child, "c");
    Recorder* rh = Add(hidden, "h");
    EXPECT_EQ(root->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rc);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
    // The search upwards begins at the object itself, and an inactive object is no obstacle to it.
    EXPECT_EQ(hidden->GetComponentInParent<Recorder>(), rh);
    EXPECT_EQ(hidden->GetTransform()->GetComponentInParent<Transform>(), hidden->GetTransform());
    Object::Destroy(rh);
    EXPECT_EQ(hidden->GetComponent<Recorder>(), nullptr) << "a component marked for destroy is no longer found";
    // With its own recorder marked for destroy, the search climbs to the one on the parent,
    // although no frame has passed yet.
    EXPECT_EQ(hidden->GetComponentInParent<Recorder>(), rc);
    EXPECT_EQ(hidden->GetPath(), "root/child/hidden");
    EXPECT_EQ(scene().FindByPath("root/child/hidden"), hidden);
    EXPECT_EQ(scene().FindByPath("root/nope"), nullptr);
    EXPECT_EQ(scene().FindByPath("root"), root);
}

}  // namespace
