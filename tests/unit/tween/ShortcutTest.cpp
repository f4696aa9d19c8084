// The shortcuts on transforms and on any component with colour, fill or text, and the binding of
// tweens to their targets' lifetimes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TweenTestSupport.h"
#include "engine/core/Random.h"

using namespace engine;
using tweentest::EngineTest;
using tweentest::FakeImage;
using tweentest::FakeLabel;
using tweentest::LogRecorder;

namespace {

// Compares by component, because interpolated and rotated vectors carry float rounding that an
// exact match would reject.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The box sits under a parent so that local and world values can differ. The order of the fields
// matters: each initialiser uses the ones declared above it.
struct ShortcutTest : EngineTest {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* go = GameObject::Create("Box", parent->GetTransform());
    Transform* t = go->GetTransform();
    RectTransform* rt = go->GetRectTransform();
};

TEST_F(ShortcutTest, TransformShortcutsReachTheirEndsAndBindTheTarget) {
    // Moving the parent separates the world case from the local ones: the box starts at world
    // (102, 4, 0), so half way to the world origin is (51, 2, 0).
    parent->GetTransform()->SetLocalPosition({100, 0, 0});
    struct Case {
        const char* name;
        std::function<Tween(Transform*, RectTransform*)> make;
        std::function<Vector3(Transform*, RectTransform*)> read;
        Vector3 halfway, end;
    };
    // The box starts at local (2, 4, 0), scale 1.
    const Case cases[] = {
        {"LocalMove", [](Transform* t, RectTransform*) { return Tweens::LocalMove(t, {12, 14, 10}, 1); },
         [](Transform* t, RectTransform*) { return t->GetLocalPosition(); }, {7, 9, 5}, {12, 14, 10}},
        {"Move (world)", [](Transform* t, RectTransform*) { return Tweens::Move(t, {0, 0, 0}, 1); },
         [](Transform* t, RectTransform*) { return t->GetPosition(); }, {51, 2, 0}, {0, 0, 0}},
        {"LocalMoveX", [](Transform* t, RectTransform*) { return Tweens::LocalMoveX(t, -8, 1); },
         [](Transform* t, RectTransform*) { return t->GetLocalPosition(); }, {-3, 4, 0}, {-8, 4, 0}},
        {"LocalMoveY", [](Transform* t, RectTransform*) { return Tweens::LocalMoveY(t, 24, 1); },
         [](Transform* t, RectTransform*) { return t->GetLocalPosition(); }, {2, 14, 0}, {2, 24, 0}},
        {"AnchorPos", [](Transform*, RectTransform* r) { return Tweens::AnchorPos(r, {22, -16}, 1); },
         [](Transform*, RectTransform* r) { return Vector3(r->GetAnchoredPosition()); }, {12, -6, 0}, {22, -16, 0}},
        {"AnchorPosX", [](Transform*, RectTransform* r) { return Tweens::AnchorPosX(r, 12, 1); },
         [](Transform*, RectTransform* r) { return Vector3(r->GetAnchoredPosition()); }, {7, 4, 0}, {12, 4, 0}},
        {"AnchorPosY", [](Transform*, RectTransform* r) { return Tweens::AnchorPosY(r, -4, 1); },
         [](Transform*, RectTransform* r) { return Vector3(r->GetAnchoredPosition()); }, {2, 0, 0}, {2, -4, 0}},
        {"Scale vector", [](Transform* t, RectTransform*) { return Tweens::Scale(t, {3, 0, 1}, 1); },
         [](Transform* t, RectTransform*) { return t->GetLocalScale(); }, {2, 0.5f, 1}, {3, 0, 1}},
        {"Scale uniform", [](Transform* t, RectTransform*) { return Tweens::Scale(t, 0.f, 1); },
         [](Transform* t, RectTransform*) { return t->GetLocalScale(); }, {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
    };
    // Each case leaves the box moved or scaled, so the common start is restored before the next
    // tween is made. The half-way values follow from that start, such as (2 + 22) / 2 = 12 and (4
    // - 16) / 2 = -6 for AnchorPos.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        t->SetLocalPosition({2, 4, 0});
        t->SetLocalScale({1, 1, 1});
        Tween tw = c.make(t, rt).SetEase(Ease::Linear);
        // Asked through the transform even for the anchor cases, so tweens made on the
        // RectTransform have to be found under the same target.
        EXPECT_TRUE(Tweens().IsTweening(go->GetTransform()));
        Step(0.5f);
        ExpectNear(c.read(t, rt), c.halfway);
        Step(0.5f);
        // The end is compared exactly, while the half-way value gets a tolerance: a finished tween
        // must land on the requested value without rounding error.
        EXPECT_EQ(c.read(t, rt), c.end);
        EXPECT_FALSE(tw.IsActive());
    }
}

TEST_F(ShortcutTest, NullTargetsAreReported) {
    LogRecorder log;
    // Typed null pointers, because Fade and Text work on more than one component type and a bare
    // nullptr carries no type to choose from.
    FakeImage* noImage = nullptr;
    FakeLabel* noLabel = nullptr;
    EXPECT_FALSE(Tweens::LocalMove(nullptr, {}, 1).IsActive());
    EXPECT_FALSE(Tweens::AnchorPosY(nullptr, 1, 1).IsActive());
    EXPECT_FALSE(Tweens::ShakePosition(nullptr, 1, {1, 1, 0}).IsActive());
    EXPECT_FALSE(Tweens::Fade(noImage, 0, 1).IsActive());
    EXPECT_FALSE(Tweens::Text(noLabel, "x", 1).IsActive());
    // One message for each of the five calls, so no shortcut fails silently or reports twice.
    EXPECT_EQ(log.Lines().size(), 5u);
    EXPECT_TRUE(log.Contains("null target"));
    EXPECT_EQ(Tweens().ActiveCount(), 0u);
}

// ---- rotation

TEST_F(ShortcutTest, ShortestRotationTakesTheShortWay) {
    // From 10 to 350 the short way is 20 degrees backwards through 0. A quarter of it gives 10 - 5
    // = 5; three quarters give 10 - 15 = -5, which reads back as 355.
    t->SetLocalEulerAngles({0, 0, 10});
    Tweens::LocalRotate(t, {0, 0, 350}, 1).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_NEAR(t->GetLocalEulerAngles().z, 5, 1e-4);
    Step(0.5f);
    EXPECT_NEAR(t->GetLocalEulerAngles().z, 355, 1e-4);
    Step(0.25f);
    EXPECT_FLOAT_EQ(t->GetLocalEulerAngles().z, 350);
}

TEST_F(ShortcutTest, FullTurnRotation) {
    struct Case {
        float start;
        std::vector<std::pair<float, float>> samples;  // time -> angle read back
    };
    // To (0, 0, -360) as written: clockwise, through 270, ending on exactly 0.
    const Case cases[] = {
        {0, {{0.25f, 270}, {0.5f, 180}, {0.75f, 90}, {1, 0}}},
        {180, {{0.5f, 270}, {1, 0}}},
    };
    // From 180 to -360 the turn covers -540 degrees. Half of that is 180 - 270 = -90, read back as
    // 270, and the end at -360 reads back as 0.
    for (auto& c : cases) {
        SCOPED_TRACE(c.start);
        t->SetLocalEulerAngles({0, 0, c.start});
        Tweens::LocalRotate(t, {0, 0, -360}, 1, RotateMode::FullTurns).SetEase(Ease::Linear);
        float at = 0;
        for (auto [time, angle] : c.samples) {
            Step(time - at);
            at = time;
            EXPECT_NEAR(t->GetLocalEulerAngles().z, angle, 1e-3) << "at " << time;
        }
        EXPECT_EQ(t->GetLocalEulerAngles().z, 0.f);  // not 359.9999
        // A negative zero compares equal to 0, so the check above would let it through; the sign
        // bit tells them apart.
        EXPECT_FALSE(std::signbit(t->GetLocalEulerAngles().z));
    }
}

TEST_F(ShortcutTest, FullTurnsMoveSmoothlyEveryFrame) {
    t->SetLocalEulerAngles({0, 0, 0});
    Tweens::LocalRotate(t, {0, 0, 720}, 1, RotateMode::FullTurns).SetEase(Ease::Linear);
    float last = 0;
    for (int i = 0; i < 60; ++i) {
        Step(1 / 60.f);
        float z = t->GetLocalEulerAngles().z;
        // 720 degrees over 60 frames is 12 a frame. DeltaAngle takes the signed difference around
        // the circle, so the wrap from 360 to 0 does not look like a jump backwards.
        EXPECT_NEAR(Mathf::DeltaAngle(last, z), 12, 1e-2) << "frame " << i;
        last = z;
    }
}

TEST_F(ShortcutTest, AdditiveRotation) {
    t->SetLocalEulerAngles({0, 0, 30});
    Tweens::LocalRotate(t, {0, 0, 450}, 1, RotateMode::AddLocal).SetEase(Ease::Linear);
    // Half of 450 added to 30 is 255. The end, 480, reads back as 480 - 360 = 120.
    Step(0.5f);
    EXPECT_NEAR(t->GetLocalEulerAngles().z, 255, 1e-3);
    Step(0.5f);
    EXPECT_FLOAT_EQ(t->GetLocalEulerAngles().z, 120);

    // About the object's own x axis after a quarter turn about z: its up vector ends on +z.
    t->SetLocalEulerAngles({0, 0, 90});
    Tweens::LocalRotate(t, {90, 0, 0}, 1, RotateMode::AddLocal).SetEase(Ease::Linear);
    Step(1);
    Vector3 up = t->GetLocalRotation() * Vector3{0, 1, 0};
    // The added turn multiplies on the right, which applies it in the object's own axes. The
    // result is checked against this product and then against the plain vector, so a mistake
    // shared with the product would still show.
    Quaternion expected = Quaternion::Euler({0, 0, 90}) * Quaternion::AngleAxis(90, {1, 0, 0});
    ExpectNear(up, expected * Vector3{0, 1, 0});
    ExpectNear(up, {0, 0, 1});
}

TEST_F(ShortcutTest, WorldRotationUnderARotatedParent) {
    parent->GetTransform()->SetLocalEulerAngles({0, 0, 40});
    t->SetLocalEulerAngles({0, 0, 0});
    // The parent's 40 degrees make the box start at world 40, so half way to 100 is 70. At the end
    // its local angle is 100 - 40 = 60.
    Tweens::Rotate(t, {0, 0, 100}, 1).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_NEAR(t->GetEulerAngles().z, 70, 1e-3);
    Step(0.5f);
    EXPECT_NEAR(t->GetEulerAngles().z, 100, 1e-3);
    EXPECT_NEAR(t->GetLocalEulerAngles().z, 60, 1e-3);
}

TEST_F(ShortcutTest, IncrementalRotationLoops) {
    t->SetLocalEulerAngles({0, 0, 0});
    Tweens::LocalRotate(t, {0, 0, 90}, 0.25f, RotateMode::AddLocal).SetEase(Ease::Linear).SetLoops(4, LoopType::Incremental);
    // 0.625 / 0.25 is two and a half loops. Each loop continues from where the last one ended, so
    // the angle is 2.5 * 90 = 225.
    Step(0.625f);
    EXPECT_NEAR(t->GetLocalEulerAngles().z, 225, 1e-3);
    Step(0.375f);
    // Four loops make a full turn, which may read back just above 0 or just below 360; DeltaAngle
    // treats both as near 0.
    EXPECT_NEAR(Mathf::DeltaAngle(0, t->GetLocalEulerAngles().z), 0, 1e-3);
}

// ---- shake

std::vector<Vector3> RunShake(uint64_t seed, Transform* t, EngineTest& f) {
    // Seeding comes before the shake is created, so that its random draws depend on the seed alone
    // and not on earlier runs.
    Random::InitState(seed);
    t->SetLocalPosition({5, 5, 0});
    Tweens::ShakePosition(t, 1, {3, 2, 0}, 10, 90, true);
    std::vector<Vector3> path;
    // 50 frames of 0.02 s cover the shake's 1 s, so it has ended before a caller starts another
    // run on the same transform.
    for (int i = 0; i < 50; ++i) {
        f.Step(0.02f);
        path.push_back(t->GetLocalPosition());
    }
    return path;
}

TEST_F(ShortcutTest, ShakeIsSeededBoundedFadingAndEndsAtTheOrigin) {
    std::vector<Vector3> a = RunShake(7, t, *this);
    std::vector<Vector3> b = RunShake(7, t, *this);
    std::vector<Vector3> c = RunShake(8, t, *this);
    // Exact equality is meant: the same seed must repeat the path bit for bit, while another seed
    // must change it.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a.back(), (Vector3{5, 5, 0}));
    float early = 0, late = 0;
    // The first 15 frames feed early. The 20 in the middle are written to late as well, but the
    // reset at frame 34 discards them, leaving frames 35 to 49. The bounds of 3 and 2 are the
    // strengths on x and y; z has strength 0 and must not move.
    for (size_t i = 0; i < a.size(); ++i) {
        Vector3 d = a[i] - Vector3{5, 5, 0};
        EXPECT_LE(std::fabs(d.x), 3 + 1e-4f);
        EXPECT_LE(std::fabs(d.y), 2 + 1e-4f);
        EXPECT_EQ(d.z, 0.f);
        (i < 15 ? early : late) = std::max(i < 15 ? early : late, d.Magnitude());
        if (i == 34) late = 0;  // measure "late" over the last 15 frames only
    }
    EXPECT_GT(early, 1.f);      // it moved
    EXPECT_LT(late, early * 0.6f);  // and faded out
}

TEST_F(ShortcutTest, ShakeWithoutFadeKeepsItsStrengthAndStillEndsSmoothly) {
    Random::InitState(3);
    t->SetLocalPosition({0, 0, 0});
    Tweens::ShakePosition(t, 1, {4, 4, 0}, 20, 90, false);
    float lateMax = 0, lastFrames = 0;
    for (int i = 0; i < 100; ++i) {
        Step(0.01f);
        float d = t->GetLocalPosition().Magnitude();
        // These frames cover roughly 0.71 to 0.95 s, near the end but before the swing home, where
        // the unfaded shake should still reach far out.
        if (i >= 70 && i < 95) lateMax = std::max(lateMax, d);
        // Frame 98 is at 0.99 s, the last one before the shake ends. A small distance here means
        // that the final return to the origin is no visible jump.
        if (i == 98) lastFrames = d;
    }
    EXPECT_GT(lateMax, 3.f);
    EXPECT_LT(lastFrames, 1.f);  // swinging home, not jumping there
    EXPECT_EQ(t->GetLocalPosition(), (Vector3{0, 0, 0}));
}

TEST_F(ShortcutTest, ShakeRandomnessTurnsTheSwings) {
    // With no randomness every swing is the exact opposite of the last: one line through the
    // origin. With randomness the path leaves that line.
    auto maxOffLine = [&](float randomness) {
        Random::InitState(11);
        t->SetLocalPosition({0, 0, 0});
        Tweens::ShakePosition(t, 1, {2, 2, 0}, 10, randomness, false);
        Vector3 first;
        float worst = 0;
        for (int i = 0; i < 99; ++i) {
            Step(0.01f);
            Vector3 p = t->GetLocalPosition();
            // The direction is taken from the third frame, once the object has left the origin;
            // normalising a zero vector would give no line to measure against.
            if (i == 2) first = p.Normalized();
            // With first of unit length, the z of the cross product is the distance of p from the
            // line through the origin along first.
            if (i > 2) worst = std::max(worst, std::fabs(Vector3::Cross(first, p).z));
        }
        // The loop stops at 0.99 s. This step carries the shake past its 1 s end, so it cannot run
        // on into the next call of the lambda.
        Step(0.02f);
        return worst;
    };
    EXPECT_LT(maxOffLine(0), 1e-3f);
    EXPECT_GT(maxOffLine(90), 0.5f);
}

// ---- colour, alpha, fill, text on any component that has them

static_assert(ColorTarget<FakeImage> && FillTarget<FakeImage> && !TextTarget<FakeImage>);
// Checked at compile time: a type without the needed accessors must fail the constraint, as a
// plain Transform does for colour.
static_assert(TextTarget<FakeLabel> && !ColorTarget<FakeLabel> && !ColorTarget<Transform>);

TEST_F(ShortcutTest, ColorFadeAndFill) {
    auto* img = go->AddComponent<FakeImage>();
    img->SetColor({1, 0, 0, 1});
    // The fixture has an object called engine, but a name in front of :: is looked up among
    // namespaces and types only, so this still means the namespace.
    Tweens::Color(img, engine::Color{0, 0, 1, 0.5f}, 1).SetEase(Ease::Linear);
    Step(0.5f);
    // These halves have exact float representations, so the colours can be compared without a
    // tolerance.
    EXPECT_EQ(img->GetColor(), (engine::Color{0.5f, 0, 0.5f, 0.75f}));
    Step(0.5f);
    EXPECT_EQ(img->GetColor(), (engine::Color{0, 0, 1, 0.5f}));

    Tweens::Fade(img, 0, 1).SetEase(Ease::Linear);
    // Alpha starts from the 0.5 that the previous tween left, so half way is 0.25, with the blue
    // untouched.
    Step(0.5f);
    EXPECT_EQ(img->GetColor(), (engine::Color{0, 0, 1, 0.25f}));  // alpha only
    Step(0.5f);
    EXPECT_EQ(img->GetColor().a, 0.f);

    img->SetFillAmount(1);
    Tween fill = Tweens::FillAmount(img, 0.2f, 1).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_FLOAT_EQ(img->GetFillAmount(), 0.6f);
    // The two colour tweens on this image have finished and no longer count, so the only one left
    // to kill is the fill.
    EXPECT_EQ(Tweens::Kill(img), 1);
    EXPECT_FALSE(fill.IsActive());
}

TEST_F(ShortcutTest, TextTypesCodePointsIn) {
    auto* label = go->AddComponent<FakeLabel>();
    // The accented letter takes two bytes, the arrow three and the emoji four, so cutting by bytes
    // would show broken characters on the way.
    const std::string text = "h\xC3\xA9llo \xE2\x86\x92 \xF0\x9F\x99\x82";  // "héllo → 🙂": 9 code points
    Tweens::Text(label, text, 0.9f).SetEase(Ease::Linear);
    // Nine steps match the 0.9 s, one code point every 0.1 s. The tenth makes sure of the end
    // should the summed floats fall just short.
    for (int i = 0; i < 10; ++i) Step(0.1f);
    EXPECT_EQ(label->GetText(), text);
    // Every step showed a whole number of code points, one more each time.
    std::vector<std::string> expected = {"h", "h\xC3\xA9", "h\xC3\xA9l", "h\xC3\xA9ll", "h\xC3\xA9llo", "h\xC3\xA9llo ",
                                         "h\xC3\xA9llo \xE2\x86\x92", "h\xC3\xA9llo \xE2\x86\x92 ", text};
    EXPECT_EQ(label->history, expected);
}

TEST_F(ShortcutTest, TextReplacesTheOldTextFromTheLeft) {
    auto* label = go->AddComponent<FakeLabel>();
    label->SetText("abcdef");
    label->history.clear();
    // The longer of the two texts sets the number of steps, here six. After three, the new text
    // covers the front as far as it goes and the old one remains from its fourth letter on.
    Tweens::Text(label, "XY", 1).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_EQ(label->GetText(), "XYdef");  // three of six steps
    // 0.75 * 6 = 4.5 counts as four finished steps, since a step shows only when it is complete.
    Step(0.25f);
    EXPECT_EQ(label->GetText(), "XYef");  // four of six
    Step(0.25f);
    EXPECT_EQ(label->GetText(), "XY");

    label->SetText("Hi");
    // A relative text tween keeps the existing text and types the new one after it, so nothing is
    // replaced.
    Tweens::Text(label, " there", 0.6f).SetEase(Ease::Linear).SetRelative();
    Step(0.6f);
    EXPECT_EQ(label->GetText(), "Hi there");
}

// ---- lifetime

TEST_F(ShortcutTest, TweenDiesQuietlyWithItsTarget) {
    auto* img = go->AddComponent<FakeImage>();
    int callbacks = 0;
    // One counter serves three callbacks. Because it stays at 2 after the target is gone, neither
    // OnComplete nor OnKill ran when the tween ended.
    Tween tw = Tweens::Fade(img, 0, 1)
                   .OnUpdate([&] { ++callbacks; })
                   .OnComplete([&] { ++callbacks; })
                   .OnKill([&] { ++callbacks; });
    Step(0.25f);
    EXPECT_EQ(callbacks, 1);
    Object::Destroy(go);  // deferred to the end of the frame
    engine.StepFrame(0.25f);
    EXPECT_EQ(callbacks, 2);  // still alive during that frame
    engine.StepFrame(0.25f);
    EXPECT_EQ(callbacks, 2);
    EXPECT_FALSE(tw.IsActive());
    // The stale handle must ignore controls too: completing would write the alpha of a destroyed
    // image.
    tw.Complete();  // no access to the dead target
    tw.Restart();
    Step(1);
    EXPECT_EQ(callbacks, 2);
}

TEST_F(ShortcutTest, ControlsRightAfterTheTargetDiesTouchNothing) {
    auto* img = go->AddComponent<FakeImage>();
    int callbacks = 0;
    auto count = [&] { ++callbacks; };
    // Auto-kill is off, so a live tween could be rewound, restarted and completed in turn, and
    // each callback would be counted. A count of 0 thus covers all the controls below.
    Tween tw = Tweens::Fade(img, 0, 1).SetAutoKill(false).OnRewind(count).OnComplete(count).OnKill(count);
    Step(0.5f);
    // Destroyed at once and not at the end of a frame, so each control has to check the target
    // itself instead of relying on an update to have dropped the tween.
    Object::DestroyImmediate(go);  // no update has seen it yet
    tw.Rewind();
    tw.Restart();
    tw.Goto(0.9f);
    tw.Complete();
    tw.Kill(true);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(callbacks, 0);
}

TEST_F(ShortcutTest, GetterSetterTweenBoundByHand) {
    float value = 0;
    int sets = 0;
    auto* img = go->AddComponent<FakeImage>();
    // A tween made from a getter and a setter has no target of its own. SetTarget ties it to the
    // image's lifetime, although the image is never read or written.
    Tween tw = Tweens::To([&] { return value; }, [&](float v) { value = v; ++sets; }, 1, 1).SetTarget(img);
    Step(0.5f);
    // Destroys the component alone; the game object lives on, so the binding has to follow the
    // component itself.
    Object::DestroyImmediate(img);
    Step(0.5f);
    EXPECT_EQ(sets, 1);
    EXPECT_FALSE(tw.IsActive());
}

TEST_F(ShortcutTest, KillTargetKillsOnlyThatTargetsTweens) {
    GameObject* other = GameObject::Create("Other");
    int kills = 0;
    Tweens::LocalMoveX(t, 10, 1).OnKill([&] { ++kills; });
    Tweens::Scale(t, 2.f, 1).OnKill([&] { ++kills; });
    Tween keep = Tweens::LocalMoveX(other->GetTransform(), 10, 1).SetEase(Ease::Linear);
    Step(0.5f);
    // The flag asks for completion before the kill, so both values jump from part way to their
    // ends, and OnKill runs once for each of the two tweens.
    EXPECT_EQ(Tweens::Kill(t, true), 2);
    EXPECT_EQ(kills, 2);
    EXPECT_EQ(t->GetLocalPosition().x, 10.f);  // completed first
    EXPECT_EQ(t->GetLocalScale(), (Vector3{2, 2, 2}));
    EXPECT_FALSE(Tweens().IsTweening(t));
    EXPECT_TRUE(keep.IsActive());
    // The other object's tween has the same kind and end, but a different target, so it continues:
    // 0.75 of the way to 10 is 7.5.
    Step(0.25f);
    EXPECT_FLOAT_EQ(other->GetTransform()->GetLocalPosition().x, 7.5f);
}

}  // namespace
