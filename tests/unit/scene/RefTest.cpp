/*
 * Tests the handles that refer to engine objects without keeping them alive. Each test makes
 * objects, wraps them in handles of several types, destroys them and runs a frame, since Destroy
 * takes effect at the end of a frame. After that, handles to the dead object must read as null,
 * whichever type they were made with.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

using namespace engine;

namespace {

class Handles : public enginetest::SceneTest {};

struct Base : Behaviour {
    int value = 1;
};
struct Derived : Base {
    int extra = 2;
};
struct Other : Behaviour {};

TEST_F(Handles, NullOnceTheObjectIsGoneNeverDangling) {
    auto* go = GameObject::Create("a");
    auto* d = go->AddComponent<Derived>();
    Ref<GameObject> rg(go);
    Ref<Derived> rd(d);
    Ref<Transform> rt(go->GetTransform());
    Ref<Object> ro(go);
    Object::Destroy(go);
    EXPECT_EQ(rd->extra, 2) << "alive until the end of the frame";
    Frame();
    for (bool alive : {bool(rg), bool(rd), bool(rt), bool(ro)}) EXPECT_FALSE(alive);
    EXPECT_TRUE(rd == nullptr);
    EXPECT_EQ(rd.operator->(), nullptr);
    // A new object at the same address must not revive an old handle.
    for (int i = 0; i < 50; ++i) {
        // Repeated creation gives the allocator a chance to hand out the old address again. A
        // handle that went by address alone would then seem alive and point to the new object.
        auto* fresh = GameObject::Create("b")->AddComponent<Derived>();
        EXPECT_FALSE(rd);
        EXPECT_NE(rd.Get(), fresh);
    }
}

TEST_F(Handles, ConversionsBetweenBaseAndDerived) {
    auto* go = GameObject::Create("a");
    auto* d = go->AddComponent<Derived>();
    auto* o = go->AddComponent<Other>();
    Ref<Derived> rd(d);
    Ref<Base> rb = rd;             // derived to base: implicit
    Ref<Behaviour> rbh = rb;
    Ref<Component> rc = rbh;
    Ref<Object> ro = rc;
    EXPECT_EQ(rb.Get(), static_cast<Base*>(d));
    EXPECT_EQ(ro.Get(), static_cast<Object*>(d));
    Ref<Derived> back = RefCast<Derived>(rc);  // base to derived: checked
    EXPECT_EQ(back.Get(), d);
    EXPECT_EQ(As<Derived>(rbh), d);
    // A cast to a type the object does not have gives an empty handle, not an error.
    EXPECT_FALSE(RefCast<Other>(rc));
    EXPECT_EQ(As<Other>(rbh), nullptr);
    EXPECT_EQ(RefCast<Other>(Ref<Component>(o)).Get(), o);
    // Checked at compile time: a missing conversion cannot be tested by running it, as code that
    // used it would not build.
    static_assert(!std::is_convertible_v<Ref<Base>, Ref<Derived>>, "base to derived must be explicit");
    static_assert(!std::is_convertible_v<Ref<Other>, Ref<Base>>);

    // Just the component is destroyed and its object lives on, yet the handles to the component go
    // empty, including those made by conversion.
    Object::Destroy(d);
    Frame();
    EXPECT_FALSE(rb);
    EXPECT_FALSE(back);
    EXPECT_FALSE(RefCast<Derived>(rc)) << "casting a dead handle gives an empty one";
}

TEST_F(Handles, EqualityAndReset) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    Ref<GameObject> ra(a), ra2(a), rb(b), none;
    EXPECT_TRUE(ra == ra2);
    EXPECT_FALSE(ra == rb);
    EXPECT_TRUE(ra == a);
    EXPECT_TRUE(none == nullptr);
    EXPECT_FALSE(Ref<GameObject>(nullptr));
    ra2.Reset();
    EXPECT_FALSE(ra2);
    EXPECT_TRUE(ra) << "resetting one handle leaves the object and other handles alone";
    Object::Destroy(a);
    Object::Destroy(b);
    Frame();
    // They were unequal while their objects lived. Comparison goes by what a handle gives now, so
    // code must not tell dead objects apart by their handles.
    EXPECT_TRUE(ra == rb) << "two dead handles are both null";
}

TEST_F(Handles, InstanceIdsAreUnique) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    // Components draw their ids from the same space as game objects, so an id is not shared across
    // the two kinds.
    EXPECT_NE(a->GetInstanceID(), a->GetTransform()->GetInstanceID());
}

}  // namespace
