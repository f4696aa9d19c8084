/*
 * Checks how transforms place objects: angles, world positions, parenting, sibling order, lookup
 * by name and anchored rectangles. The tests share a scene fixture whose helper creates a named
 * object, as a root or under a parent, and hands back its RectTransform. A typical test sets local
 * or anchored values, reads the world values and then changes an ancestor, so that a stale cached
 * result would show. Positions are compared with a small tolerance, but many angles are compared
 * exactly, because whole degrees have to survive sums and conversions.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
void ExpectNear2(Vector2 a, Vector2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}
// Compares what both rotations do to the three axes, which pins a rotation down completely.
// Comparing components would reject equal rotations, because a quaternion and its negation turn
// vectors the same way.
void ExpectSameRotation(Quaternion a, Quaternion b) {
    for (Vector3 v : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}) ExpectNear(a * v, b * v, 1e-3f);
}

class Transforms : public enginetest::SceneTest {
protected:
    RectTransform* Make(const char* name, Transform* parent = nullptr) {
        return GameObject::Create(name, parent)->GetTransform();
    }
};

TEST_F(Transforms, AnglesReadBackNormalised) {
    struct Case {
        float set;
        float read;
    };
    // Readings run from 0 up to, but not including, 360. Floats just below 360 are about 0.00003
    // apart, so 359.99999f is already stored as 360, and -0.00001f plus 360 rounds to 360 as well.
    // Both must read 0, so adding one turn to a negative angle is not enough.
    const Case cases[] = {{-90, 270}, {360, 0}, {-0.00001f, 0}, {720.5f, 0.5f}, {-360, 0}, {359.99999f, 0}, {45, 45}};
    RectTransform* t = Make("t");
    for (auto c : cases) {
        t->SetLocalEulerAngles({c.set, c.set, c.set});
        Vector3 e = t->GetLocalEulerAngles();
        EXPECT_EQ(e.x, c.read) << c.set;
        EXPECT_EQ(e.y, c.read) << c.set;
        EXPECT_EQ(e.z, c.read) << c.set;
    }
    // The quaternion for -90 holds the sine and cosine of 45 degrees, which a float can't store
    // exactly, so a plain conversion back could land slightly off 270.
    t->SetLocalRotation(Quaternion::Euler({0, 0, -90}));
    EXPECT_EQ(t->GetLocalEulerAngles().z, 270.f) << "through a quaternion, whole angles still read whole";
    EXPECT_EQ(t->GetLocalEulerAngles().x, 0.f);
}

TEST_F(Transforms, AddedAnglesDoNotDrift) {
    RectTransform* t = Make("t");
    // Twelve steps of 30 make a full turn, which has to read as exactly 0 and not as something
    // just under 360.
    for (int i = 0; i < 12; ++i) t->Rotate({0, 0, 30});
    EXPECT_EQ(t->GetLocalEulerAngles().z, 0.f);
    // Whatever rounding error a thousand small steps collect, the plain set that follows must
    // replace it, in the local and the world reading alike.
    for (int i = 0; i < 1000; ++i) t->Rotate({0, 0, 0.37f});
    t->SetLocalEulerAngles({0, 0, 0});
    EXPECT_EQ(t->GetLocalEulerAngles(), Vector3(0, 0, 0));
    EXPECT_EQ(t->GetEulerAngles(), Vector3(0, 0, 0));
    // Feeds the normalised reading back into the setter: 0 becomes 315, then 270, and so on down
    // to 45, and the eighth step ends at 0.
    for (int i = 0; i < 8; ++i) t->SetLocalEulerAngles(t->GetLocalEulerAngles() + Vector3{0, 0, -45});
    EXPECT_EQ(t->GetLocalEulerAngles().z, 0.f);

    // World angles through a chain of screen-plane rotations add up exactly.
    RectTransform* p = Make("p");
    RectTransform* c = Make("c", p);
    // 350 + 20 = 370 reads as 10. A world angle of 0 then needs the local angle 0 - 350, which
    // reads as 10, and the sum of 360 reads as 0.
    p->SetLocalEulerAngles({0, 0, 350});
    c->SetLocalEulerAngles({0, 0, 20});
    EXPECT_EQ(c->GetEulerAngles().z, 10.f);
    c->SetEulerAngles({0, 0, 0});
    EXPECT_EQ(c->GetLocalEulerAngles().z, 10.f);
    EXPECT_EQ(c->GetEulerAngles().z, 0.f);
}

TEST_F(Transforms, WorldPlacementThroughRotatedAndScaledParents) {
    RectTransform* p = Make("p");
    RectTransform* c = Make("c", p);
    RectTransform* g = Make("g", c);
    p->SetLocalPosition({10, 0, 0});
    p->SetLocalEulerAngles({0, 0, 90});
    p->SetLocalScale({2, 2, 1});
    c->SetLocalPosition({1, 0, 0});
    g->SetLocalPosition({0, 3, 0});
    // c's offset (1, 0) is doubled to (2, 0), turned by 90 degrees to (0, 2) and moved to (10, 2).
    // g lies at (1, 3) in p's space, which becomes (2, 6), then (-6, 2), then (4, 2). Reading g
    // here also gives a cached matrix the chance to go stale before the next change.
    ExpectNear(c->GetPosition(), {10, 2, 0});
    ExpectNear(g->GetPosition(), {4, 2, 0});
    EXPECT_EQ(g->GetEulerAngles().z, 90.f);
    ExpectNear(g->GetLossyScale(), {2, 2, 1});

    // This turns g's offset (0, 3) into (3, 0), so g lies at (4, 0) in p's space. Doubled and
    // turned that is (0, 8), and p's position makes it (10, 8). The two angles cancel to 0.
    c->SetLocalEulerAngles({0, 0, -90});
    // A parent's change reaches the cached world matrix of grandchildren.
    ExpectNear(g->GetPosition(), {10, 8, 0});
    EXPECT_EQ(g->GetEulerAngles().z, 0.f);

    // World setters invert the chain.
    g->SetPosition({-3, 7, 0});
    ExpectNear(g->GetPosition(), {-3, 7, 0});
    ExpectNear(g->InverseTransformPoint(g->TransformPoint({5, -2, 0})), {5, -2, 0});
    g->SetEulerAngles({0, 0, 33});
    EXPECT_NEAR(g->GetEulerAngles().z, 33.f, 1e-4f);
    // A vector takes the chain's rotation and scale but not its position, so the unit x axis comes
    // back with length 2, from p's scale.
    ExpectNear(g->TransformVector({1, 0, 0}), Quaternion::Euler({0, 0, 33}) * Vector3{2, 0, 0});
}

TEST_F(Transforms, WorldVersionMovesWithAnyAncestor) {
    RectTransform* p = Make("p");
    RectTransform* c = Make("c", p);
    auto before = c->WorldVersion();
    p->SetLocalPosition({1, 0, 0});
    EXPECT_NE(c->WorldVersion(), before);
    // Taken again so that the next check can't pass because of the move above. A resize counts
    // too, since a child's place depends on its parent's rect through the anchors.
    before = c->WorldVersion();
    p->SetSizeDelta({300, 10});
    EXPECT_NE(c->WorldVersion(), before);
}

TEST_F(Transforms, NonPlanarWorldRotation) {
    RectTransform* p = Make("p");
    RectTransform* c = Make("c", p);
    p->SetLocalEulerAngles({0, 180, 0});  // a flipped card
    c->SetLocalEulerAngles({0, 0, 30});
    // The parent's rotation stands on the left, so the child's own turn is applied first. Whole
    // rotations are compared here because different Euler angles can describe the same one.
    ExpectSameRotation(c->GetRotation(), Quaternion::Euler({0, 180, 0}) * Quaternion::Euler({0, 0, 30}));
    c->SetRotation(Quaternion::Euler({20, 40, 60}));
    ExpectSameRotation(c->GetRotation(), Quaternion::Euler({20, 40, 60}));
    c->SetEulerAngles({10, 0, 0});
    ExpectSameRotation(c->GetRotation(), Quaternion::Euler({10, 0, 0}));
    c->SetLocalEulerAngles({0, 0, 0});
    // A quarter turn about y takes the x axis to (0, 0, -1), and the parent's half turn then takes
    // that to (0, 0, 1).
    c->Rotate({0, 90, 0});
    ExpectNear(c->TransformVector({1, 0, 0}), Quaternion::Euler({0, 180, 0}) * Vector3{0, 0, -1});
}

TEST_F(Transforms, SetParentKeepingWorldPlacement) {
    struct Case {
        const char* what;
        Vector3 pos, euler, scale;
        Vector2 pivot;
    };
    const Case parents[] = {
        {"moved", {100, -50, 0}, {0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f}},
        {"rotated", {5, 5, 0}, {0, 0, 30}, {1, 1, 1}, {0.5f, 0.5f}},
        {"scaled", {0, 0, 0}, {0, 0, 0}, {2, 0.5f, 1}, {0.5f, 0.5f}},
        {"rotated and scaled", {-20, 10, 0}, {0, 0, 135}, {2, 2, 1}, {0.5f, 0.5f}},
        {"pivot in a corner", {7, 9, 0}, {0, 0, 10}, {1, 1, 1}, {0, 0}},
        {"flipped", {3, 0, 0}, {0, 180, 0}, {1, 1, 1}, {0.5f, 0.5f}},
    };
    for (auto& c : parents) {
        RectTransform* p = Make("p");
        p->SetLocalPosition(c.pos);
        p->SetLocalEulerAngles(c.euler);
        p->SetLocalScale(c.scale);
        p->SetPivot(c.pivot);
        p->SetSizeDelta({300, 200});
        RectTransform* t = Make("t");
        t->SetPosition({30, 40, 0});
        t->SetEulerAngles({0, 0, 15});
        t->SetLocalScale({1.5f, 1.5f, 1});
        Quaternion rot = t->GetRotation();

        // The local values must be recomputed to hold the world placement. Under the parent with
        // angle 135 and scale 2, for instance, world angle 15 needs the local angle -120, read as
        // 240, and world scale 1.5 needs a local scale of 0.75.
        t->SetParent(p, true);
        EXPECT_EQ(t->GetParent(), p);
        ExpectNear(t->GetPosition(), {30, 40, 0});
        ExpectSameRotation(t->GetRotation(), rot);
        ExpectNear(t->GetLossyScale(), {1.5f, 1.5f, 1});
        // The flipped parent is left out: with a half turn about y, the same world rotation can be
        // read back as other Euler angles, so z alone proves nothing. The rotation check above
        // still covers it.
        if (c.euler.x == 0 && c.euler.y == 0) {
            EXPECT_NEAR(t->GetEulerAngles().z, 15.f, 1e-4f) << c.what;
        }
        // The shared helpers report bare numbers, so this adds which parent was in use.
        if (HasFailure()) ADD_FAILURE() << "parent: " << c.what;

        // Without a parent, local and world values coincide, so any angle or scale left over from
        // p would show in the local getters.
        t->SetParent(nullptr, true);
        ExpectNear(t->GetPosition(), {30, 40, 0});
        ExpectNear(t->GetLocalPosition(), {30, 40, 0});
        ExpectSameRotation(t->GetRotation(), rot);
        ExpectNear(t->GetLocalScale(), {1.5f, 1.5f, 1});
        Object::DestroyImmediate(p->GetGameObject());
        // t is a root again by now and no longer belongs to p, so it needs a call of its own.
        Object::DestroyImmediate(t->GetGameObject());
    }
}

TEST_F(Transforms, SetParentKeepingLocalValues) {
    RectTransform* p = Make("p");
    p->SetLocalPosition({100, 0, 0});
    p->SetLocalEulerAngles({0, 0, 90});
    RectTransform* t = Make("t");
    t->SetLocalPosition({5, 6, 0});
    t->SetLocalEulerAngles({0, 0, 20});
    t->SetLocalScale({3, 3, 1});
    // Passing false keeps the local numbers and lets the world placement jump. The offset (5, 6)
    // turned by 90 degrees is (-6, 5), which added to (100, 0) gives (94, 5), and 90 + 20 gives
    // 110.
    t->SetParent(p, false);
    ExpectNear(t->GetLocalPosition(), {5, 6, 0});
    EXPECT_EQ(t->GetLocalEulerAngles().z, 20.f);
    EXPECT_EQ(t->GetLocalScale(), Vector3(3, 3, 1));
    EXPECT_EQ(t->GetAnchoredPosition(), Vector2(5, 6));
    ExpectNear(t->GetPosition(), {94, 5, 0});
    EXPECT_EQ(t->GetEulerAngles().z, 110.f);
}

TEST_F(Transforms, CyclicParentingIsRefused) {
    RectTransform* a = Make("a");
    RectTransform* b = Make("b", a);
    RectTransform* c = Make("c", b);
    // Tries the object itself, its child and its grandchild. Each attempt must leave a as a root
    // and log one error, hence the count of 3.
    for (Transform* bad : {static_cast<Transform*>(a), static_cast<Transform*>(b), static_cast<Transform*>(c)}) {
        a->SetParent(bad);
        EXPECT_EQ(a->GetParent(), nullptr);
    }
    EXPECT_EQ(log.Take(LogType::Error, "descendant"), 3);
    EXPECT_EQ(c->GetRoot(), a);
    EXPECT_TRUE(c->IsChildOf(a));
    // An object counts as a child of itself, so callers that want strict descendants have to
    // compare for equality too.
    EXPECT_TRUE(c->IsChildOf(c));
    EXPECT_FALSE(a->IsChildOf(c));
    EXPECT_EQ(b->GetChildCount(), 1);
}

TEST_F(Transforms, SiblingOrder) {
    RectTransform* p = Make("p");
    RectTransform* a = Make("a", p);
    RectTransform* b = Make("b", p);
    RectTransform* c = Make("c", p);
    auto names = [&] {
        std::string s;
        for (Transform* t : p->Children()) s += t->GetGameObject()->GetName();
        return s;
    };
    EXPECT_EQ(names(), "abc");
    c->SetAsFirstSibling();
    EXPECT_EQ(names(), "cab");
    c->SetAsLastSibling();
    EXPECT_EQ(names(), "abc");
    // The index is the place after the object has been taken out: removing a from abc leaves bc,
    // and slot 1 gives bac. Values past either end are clamped, so 99 means last and -4 means
    // first.
    a->SetSiblingIndex(1);
    EXPECT_EQ(names(), "bac");
    a->SetSiblingIndex(99);
    EXPECT_EQ(names(), "bca");
    a->SetSiblingIndex(-4);
    EXPECT_EQ(names(), "abc");
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    EXPECT_EQ(p->GetChild(2), c);
    // The getter doesn't clamp as the setter does: an index outside 0 to 2 gives null and logs an
    // error, once for each of these two calls.
    EXPECT_EQ(p->GetChild(3), nullptr);
    EXPECT_EQ(p->GetChild(-1), nullptr);
    EXPECT_EQ(log.Take(LogType::Error, "out of bounds"), 2);
    // Roots have an order too.
    RectTransform* q = Make("q");
    EXPECT_EQ(q->GetSiblingIndex(), 1);
    q->SetAsFirstSibling();
    EXPECT_EQ(scene().Roots().front(), q);
    EXPECT_EQ(p->GetSiblingIndex(), 1);
    // A moved child is last under its new parent.
    a->SetParent(q);
    EXPECT_EQ(names(), "bc");
    EXPECT_EQ(a->GetSiblingIndex(), 0);
}

TEST_F(Transforms, FindByNameAndPath) {
    RectTransform* root = Make("root");
    RectTransform* panel = Make("panel", root);
    RectTransform* panel2 = Make("panel", root);
    RectTransform* button = Make("button", panel2);
    RectTransform* label = Make("label", button);
    EXPECT_EQ(root->Find("panel"), panel) << "the first match";
    EXPECT_EQ(root->Find("panel/button"), button) << "looks past a same-named sibling without the rest of the path";
    EXPECT_EQ(root->Find("panel/button/label"), label);
    EXPECT_EQ(root->Find("button"), nullptr) << "direct children only";
    EXPECT_EQ(root->Find("panel/nothing"), nullptr);
    EXPECT_EQ(root->Find(""), nullptr);
    EXPECT_EQ(label->GetGameObject()->GetPath(), "root/panel/button/label");
}

// A root rect of 200 x 100 at the origin with the given pivot; one child placed in it.
struct RectCase {
    const char* what;
    Vector2 parentPivot;
    // sizeDelta is added to the span between the anchors: it is the plain size where they coincide
    // and a difference where they lie apart. anchored is the pivot's offset from the point at the
    // pivot's fraction of that span.
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
    Vector2 localPos;          // expected
    Vector2 lowerLeft, upperRight;  // expected corners, in the parent's space
};

TEST_F(Transforms, RectPlacementFromAnchorsPivotAndSize) {
    // With a centred pivot the parent covers (-100, -50) to (100, 50). In the bottom-left case the
    // anchor is (-100, -50), the offset (5, 5) puts the pivot at (-95, -45), and the size 20 x 10
    // ends at (-75, -35). In the stretched cases the span is 200 x 100, so -20 leaves 180 x 80.
    const RectCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {20, 10}, {0, 0}, {0, 0}, {-10, -5}, {10, 5}},
        {"bottom-left corner", {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {20, 10}, {5, 5}, {-95, -45}, {-95, -45}, {-75, -35}},
        {"top-right corner", {0.5f, 0.5f}, {1, 1}, {1, 1}, {1, 1}, {20, 10}, {-5, -5}, {95, 45}, {75, 35}, {95, 45}},
        {"stretched, inset 10", {0.5f, 0.5f}, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {0, 0}, {-90, -40}, {90, 40}},
        {"stretched, pivot in corner", {0.5f, 0.5f}, {0, 0}, {1, 1}, {0, 0}, {-20, -20}, {10, 10}, {-90, -40}, {-90, -40}, {90, 40}},
        {"top band", {0.5f, 0.5f}, {0, 1}, {1, 1}, {0.5f, 1}, {0, 30}, {0, 0}, {0, 50}, {-100, 20}, {100, 50}},
        {"parent pivot in corner", {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {20, 10}, {0, 0}, {100, 50}, {90, 45}, {110, 55}},
        {"parent pivot top-right, left band", {1, 1}, {0, 0}, {0, 1}, {0, 0.5f}, {40, 0}, {0, 0}, {-200, -50}, {-200, -100}, {-160, 0}},
    };
    for (auto& c : cases) {
        RectTransform* p = Make("p");
        p->SetSizeDelta({200, 100});
        p->SetPivot(c.parentPivot);
        RectTransform* t = Make("t", p);
        t->SetAnchorMin(c.anchorMin);
        t->SetAnchorMax(c.anchorMax);
        t->SetPivot(c.pivot);
        t->SetSizeDelta(c.sizeDelta);
        t->SetAnchoredPosition(c.anchored);
        ExpectNear2(t->GetLocalPosition().XY(), c.localPos);
        Vector3 corners[4];
        t->GetWorldCorners(corners);
        // The parent is unrotated and unscaled at the origin, so world corners can be checked
        // against numbers in its own space. They run clockwise from the lower left.
        ExpectNear2(corners[0].XY(), c.lowerLeft);
        ExpectNear2(corners[2].XY(), c.upperRight);
        ExpectNear2(corners[1].XY(), {c.lowerLeft.x, c.upperRight.y});  // top-left
        ExpectNear2(corners[3].XY(), {c.upperRight.x, c.lowerLeft.y});  // bottom-right
        ExpectNear2(t->GetSize(), c.upperRight - c.lowerLeft);
        Rect r = t->GetRect();
        // The rect is relative to the pivot.
        ExpectNear2(r.Min(), c.lowerLeft - c.localPos);
        // Setting the local position back gives the same anchored position.
        t->SetLocalPosition(t->GetLocalPosition());
        ExpectNear2(t->GetAnchoredPosition(), c.anchored);
        if (HasFailure()) ADD_FAILURE() << "case: " << c.what;
        Object::DestroyImmediate(p->GetGameObject());
    }
}

TEST_F(Transforms, StretchedChildrenFollowAParentResize) {
    RectTransform* p = Make("p");
    p->SetSizeDelta({200, 100});
    RectTransform* t = Make("t", p);
    t->SetAnchorMin({0, 0});
    t->SetAnchorMax({1, 1});
    // An uneven pivot must not matter, because offsets run from the anchors to the rect's corners:
    // the lower left is (-100 + 10, -50 + 20) and the upper right (100 - 30, 50 - 40).
    t->SetPivot({0.3f, 0.7f});
    t->SetOffsetMin({10, 20});
    t->SetOffsetMax({-30, -40});
    ExpectNear2(t->GetOffsetMin(), {10, 20});
    ExpectNear2(t->GetOffsetMax(), {-30, -40});
    RectTransform* inner = Make("inner", t);  // stretched inside the stretched child
    inner->SetAnchorMin({0, 0});
    inner->SetAnchorMax({1, 1});
    // Full stretch without a size difference makes inner cover t exactly, so after the resize its
    // corners must equal t's, two levels below the change.
    inner->SetSizeDelta({0, 0});
    Vector3 c[4];
    t->GetWorldCorners(c);
    ExpectNear2(c[0].XY(), {-90, -30});
    ExpectNear2(c[2].XY(), {70, 10});
    auto version = inner->RectVersion();

    // The parent's edges now lie 150 and 100 from its centre, so the same offsets give -150 + 10 =
    // -140 on the left and 150 - 30 = 120 on the right.
    p->SetSizeDelta({300, 200});
    t->GetWorldCorners(c);
    ExpectNear2(c[0].XY(), {-140, -80});
    ExpectNear2(c[2].XY(), {120, 60});
    // Offsets stay, the size follows.
    ExpectNear2(t->GetOffsetMin(), {10, 20});
    inner->GetWorldCorners(c);
    ExpectNear2(c[0].XY(), {-140, -80});
    ExpectNear2(c[2].XY(), {120, 60});
    EXPECT_NE(inner->RectVersion(), version) << "caches below a resized parent hear of it";
}

TEST_F(Transforms, SizeWithCurrentAnchors) {
    RectTransform* p = Make("p");
    p->SetSizeDelta({200, 100});
    RectTransform* t = Make("t", p);
    t->SetAnchorMin({0, 0.5f});
    t->SetAnchorMax({1, 0.5f});
    // The size is stored as a difference to the anchor span: 50 - 200 = -150 across, and 30 - 0 =
    // 30 vertically, where the anchors coincide. Once p is 300 wide, the same -150 yields 150.
    t->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
    t->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 30);
    ExpectNear2(t->GetSize(), {50, 30});
    ExpectNear2(t->GetSizeDelta(), {-150, 30});
    p->SetSizeDelta({300, 100});
    // The stretched axis keeps its difference to the parent.
    ExpectNear2(t->GetSize(), {150, 30});
}

TEST_F(Transforms, InsetAndSizeFromParentEdge) {
    struct Case {
        RectTransform::Edge edge;
        float inset, size;
        Vector2 pivot;
        float lo, hi;  // expected extent along the edge's axis, in the parent's space
    };
    using E = RectTransform::Edge;
    // The parent reaches 100 sideways and 50 vertically from its centre, so left with inset 10 and
    // size 30 covers -90 to -60, and top with inset 5 and size 20 covers 25 to 45. The pivots vary
    // because they must not influence the extent.
    const Case cases[] = {
        {E::Left, 10, 30, {0.5f, 0.5f}, -90, -60}, {E::Right, 10, 30, {0.5f, 0.5f}, 60, 90},
        {E::Bottom, 5, 20, {0.5f, 0.5f}, -45, -25}, {E::Top, 5, 20, {0.5f, 0.5f}, 25, 45},
        {E::Left, 10, 30, {0, 1}, -90, -60},       {E::Top, 5, 20, {0, 1}, 25, 45},
        {E::Right, 0, 200, {0.2f, 0.8f}, -100, 100},
    };
    for (auto& c : cases) {
        RectTransform* p = Make("p");
        p->SetSizeDelta({200, 100});
        RectTransform* t = Make("t", p);
        t->SetPivot(c.pivot);
        t->SetSizeDelta({40, 40});
        t->SetInsetAndSizeFromParentEdge(c.edge, c.inset, c.size);
        bool vertical = c.edge == E::Top || c.edge == E::Bottom;
        Vector3 k[4];
        t->GetWorldCorners(k);
        EXPECT_NEAR(vertical ? k[0].y : k[0].x, c.lo, 1e-3f) << int(c.edge);
        EXPECT_NEAR(vertical ? k[2].y : k[2].x, c.hi, 1e-3f) << int(c.edge);
        EXPECT_NEAR(vertical ? k[2].x - k[0].x : k[2].y - k[0].y, 40, 1e-3f) << "the other axis is untouched";
        p->SetSizeDelta({400, 300});  // stays glued to its edge
        t->GetWorldCorners(k);
        // Growing from 200 x 100 to 400 x 300 moves every edge out by 100 on both axes, so one
        // amount serves all cases and only its sign depends on the edge.
        float shift = (c.edge == E::Right || c.edge == E::Top) ? 100.f : -100.f;
        EXPECT_NEAR(vertical ? k[0].y : k[0].x, c.lo + shift, 1e-3f) << int(c.edge);
        Object::DestroyImmediate(p->GetGameObject());
    }
}

TEST_F(Transforms, PivotMovesTheRectAroundTheAnchoredPoint) {
    RectTransform* t = Make("t");
    t->SetSizeDelta({20, 10});
    t->SetAnchoredPosition({3, 4});
    // The anchored point stays and the rect moves: centred on (3, 4) it covered (-7, -1) to (13,
    // 9), and with its lower-left corner as the pivot it starts at (3, 4).
    t->SetPivot({0, 0});
    ExpectNear(t->GetPosition(), {3, 4, 0});
    Vector3 k[4];
    t->GetWorldCorners(k);
    ExpectNear2(k[0].XY(), {3, 4});
    ExpectNear2(k[2].XY(), {23, 14});
}

TEST_F(Transforms, WorldCornersThroughARotatedScaledParent) {
    RectTransform* p = Make("p");
    p->SetLocalPosition({100, 0, 0});
    p->SetLocalEulerAngles({0, 0, 90});
    p->SetLocalScale({2, 2, 1});
    RectTransform* t = Make("t", p);
    t->SetSizeDelta({20, 10});
    Vector3 k[4];
    // Corner (-10, -5) doubles to (-20, -10), turns to (10, -20) and moves to (110, -20). After
    // the quarter turn, the local lower left is no longer the lower left in world space.
    t->GetWorldCorners(k);
    ExpectNear(k[0], {110, -20, 0});  // local (-10, -5)
    ExpectNear(k[2], {90, 20, 0});    // local (10, 5)
}

}  // namespace
