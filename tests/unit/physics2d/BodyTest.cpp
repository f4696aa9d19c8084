// Bodies: gravity, time scale, velocities and moves set by code, transforms moved by code, shapes
// and scale, mass, the world's life with its engine, and bad input.
#include <cmath>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

// The tests place bodies by code, run a counted number of frames and compare the outcome with a
// figure worked out beforehand. At time scale 1, 60 frames make one second, and 100 units make one
// metre, so a 100 x 100 box at density 1 weighs 1 kg. Loops that reuse the fixture's world destroy
// what a pass made before the next pass starts.
class Bodies : public PhysicsTest {};

TEST_F(Bodies, GravityScaleScalesTheFall) {
    const float scales[] = {0.0f, 0.5f, 1.0f, 2.0f};
    for (float scale : scales) {
        SCOPED_TRACE(scale);
        Ball ball = MakeBall("Ball", {0, 1000});
        ball.body->SetGravityScale(scale);
        Frames(30);
        // The expected fall is counted in steps because Box2D updates the velocity first and then
        // moves by it. At 981 units per second squared, 30 steps cover about 126.7 units, where g
        // t² / 2 would give 122.6, far outside the tolerance.
        EXPECT_NEAR(1000 - Pos(ball.go).y, FallAfterSteps(30, scale), 0.05f);
        EXPECT_NEAR(ball.body->GetVelocity().y, -kGravityUnits * scale * 30 * kStep, 0.05f);
        EXPECT_EQ(Pos(ball.go).x, 0.0f);
        // The ball with scale 0 never leaves its start, so if it stayed, the next ball would be
        // created inside it and be pushed aside.
        Object::DestroyImmediate(ball.go);
    }
}

TEST_F(Bodies, WorldGravityIsInMetresPerSecondSquared) {
    EXPECT_EQ(World().GetGravity(), (Vector2{0, -9.81f}));
    World().SetGravity({2, 0});
    Ball ball = MakeBall("Ball", {0, 0});
    Frames(30);
    // The helper takes a gravity scale, so the new gravity is passed as its ratio to the default,
    // 2 / 9.81 or about 0.2.
    EXPECT_NEAR(Pos(ball.go).x, FallAfterSteps(30, 2 / 9.81f), 0.05f);
    // Exactly zero, because SetGravity replaces the whole vector and no part of the old downward
    // pull remains.
    EXPECT_EQ(Pos(ball.go).y, 0.0f);
}

TEST_F(Bodies, TimeScaleZeroStopsPhysics) {
    Ball ball = MakeBall("Ball", {0, 500});
    ball.body->SetVelocity({100, 0});
    Time::SetTimeScale(0);
    // Read after time has stopped, so that any step taken in the next 60 frames shows up as a
    // difference.
    long long steps = World().StepCount();
    Frames(60);
    EXPECT_EQ(World().StepCount(), steps);
    EXPECT_EQ(Pos(ball.go), (Vector2{0, 500}));
    EXPECT_EQ(ball.body->GetVelocity(), (Vector2{100, 0}));

    // Time that passed while stopped must not be made up for: the ten frames that follow give ten
    // steps, not seventy.
    Time::SetTimeScale(1);
    Frames(10);
    EXPECT_EQ(World().StepCount(), steps + 10);
    EXPECT_LT(Pos(ball.go).y, 500);
    // At 100 units a second, ten frames carry the ball about 16.7 units, so 15 leaves a small
    // margin.
    EXPECT_GT(Pos(ball.go).x, 15);
}

// Velocity set by code moves the body by exactly that much, whether set while it simulates or
// while its object is inactive (kept and applied when it comes in).
TEST_F(Bodies, VelocitySetByCodeIsHonoured) {
    for (bool whileInactive : {false, true}) {
        SCOPED_TRACE(whileInactive ? "while inactive" : "while simulating");
        Ball ball = MakeBall("Ball", {10, 20});
        ball.body->SetGravityScale(0);
        // Deactivated before the velocities are set, so in this pass they are handed to a body
        // that is out of the simulation.
        if (whileInactive) ball.go->SetActive(false);
        ball.body->SetVelocity({300, -120});
        ball.body->SetAngularVelocity(90);
        // The getter must return the new velocity at once, before a frame has run and even while
        // the object is inactive.
        EXPECT_VEC_NEAR(ball.body->GetVelocity(), (Vector2{300, -120}), 1e-3f);
        if (whileInactive) ball.go->SetActive(true);
        // One second without gravity: (10, 20) plus (300, -120) gives (310, -100), and the ball
        // turns by 90 degrees.
        Frames(60);
        EXPECT_NEAR(Pos(ball.go).x, 310, 0.1f);
        EXPECT_NEAR(Pos(ball.go).y, -100, 0.1f);
        EXPECT_NEAR(ball.go->GetTransform()->GetEulerAngles().z, 90, 0.1f);
        EXPECT_NEAR(ball.body->GetVelocity().x, 300, 0.01f);
        EXPECT_NEAR(ball.body->GetAngularVelocity(), 90, 0.01f);
        Object::DestroyImmediate(ball.go);
    }
}

// Moving the transform (or a parent) by code teleports the body there; it keeps its velocity.
TEST_F(Bodies, TransformMovedByCodeTeleportsTheBody) {
    for (bool moveParent : {false, true}) {
        SCOPED_TRACE(moveParent ? "parent moved" : "own transform moved");
        GameObject* panel = GameObject::Create("Panel");
        Ball ball = MakeBall("Ball", {0, 0}, false, 25, panel->GetTransform());
        ball.body->SetGravityScale(0);
        ball.body->SetVelocity({60, 0});
        // One step at 60 units a second puts the ball at x = 1. Both passes then lead to the same
        // place: moving the panel to (400, 250) carries the ball along to (401, 250), and the
        // other pass sets that position directly.
        Frames(1);
        if (moveParent) panel->GetTransform()->SetPosition({400, 250});
        else ball.go->GetTransform()->SetPosition({401, 250});
        Frames(1);
        // 401 from the teleport plus 1 from the step after it, which shows that the velocity still
        // acts in the frame that picks up the move.
        EXPECT_NEAR(ball.body->GetPosition().x, 402, 0.01f);
        EXPECT_NEAR(ball.body->GetPosition().y, 250, 0.01f);
        EXPECT_NEAR(Pos(ball.go).x, 402, 0.01f);
        EXPECT_VEC_NEAR(ball.body->GetVelocity(), (Vector2{60, 0}), 1e-3f);
        Object::DestroyImmediate(panel);
    }
}

TEST_F(Bodies, RotationSetByCodeTurnsTheBody) {
    GameObject* go = GameObject::Create("Plank");
    go->GetRectTransform()->SetSizeDelta({200, 20});
    auto* body = go->AddComponent<Rigidbody2D>();
    body->SetGravityScale(0);
    auto* box = go->AddComponent<BoxCollider2D>();
    // A frame runs with the plank lying flat, so the turn below has to reach a body that is
    // already placed.
    Frames(1);
    go->GetTransform()->SetEulerAngles({0, 0, 90});
    Frames(1);
    EXPECT_NEAR(body->GetRotation(), 90, 0.01f);
    // Turned upright: the long side is now vertical.
    EXPECT_TRUE(box->OverlapPoint({0, 90}));
    // The plank reaches 100 units along its length and 10 across it, so this point was inside
    // while it lay flat, and (0, 90) was outside.
    EXPECT_FALSE(box->OverlapPoint({90, 0}));
}

// Simulated poses go back as world placement, also under a parent that is moved, turned and scaled.
TEST_F(Bodies, SimulatedPoseIsWrittenAsWorldPlacement) {
    GameObject* panel = GameObject::Create("Panel");
    panel->GetTransform()->SetPosition({300, 100});
    panel->GetTransform()->SetEulerAngles({0, 0, 90});
    panel->GetTransform()->SetLocalScale({2, 2, 1});
    // The position is in world space. Seen from the panel it is (200, 0): the offset (0, 400)
    // turned back by 90 degrees and halved. Falling therefore lowers the local x, and 100 world
    // units of fall are 50 local ones, so a pose written back as a local one would fail the checks
    // below.
    Ball ball = MakeBall("Ball", {300, 500}, false, 25, panel->GetTransform());
    // Only z changes here. Physics works in x and y, so writing the pose back must leave the depth
    // of 7 alone.
    ball.go->GetTransform()->SetLocalPosition({ball.go->GetTransform()->GetLocalPosition().x,
                                               ball.go->GetTransform()->GetLocalPosition().y, 7});
    Frames(30);
    Vector3 p = ball.go->GetTransform()->GetPosition();
    EXPECT_NEAR(p.x, 300, 0.01f);
    EXPECT_NEAR(p.y, 500 - FallAfterSteps(30, 1), 0.05f);
    EXPECT_NEAR(p.z, 7, 1e-4f);
}

TEST_F(Bodies, FreezeRotationKeepsTheBodyUpright) {
    for (bool freeze : {false, true}) {
        SCOPED_TRACE(freeze);
        Ball ball = MakeBall("Ball", {0, 0});
        ball.body->SetGravityScale(0);
        ball.body->SetFreezeRotation(freeze);
        // Set after the freeze, so a frozen body must also ignore a spin it is given later.
        // Unfrozen, 90 degrees a second for 60 frames is a quarter turn.
        ball.body->SetAngularVelocity(90);
        Frames(60);
        EXPECT_NEAR(ball.go->GetTransform()->GetEulerAngles().z, freeze ? 0 : 90, 0.1f);
        Object::DestroyImmediate(ball.go);
    }
}

// MovePosition lands on the target in one step, pushing through gravity, then gives back the
// body's own velocity; a target too far for one step is a teleport.
TEST_F(Bodies, MovePositionReachesTheTargetInOneStep) {
    struct Case {
        const char* name;
        BodyType2D type;
        Vector2 target;
    };
    const Case cases[] = {
        {"kinematic", BodyType2D::Kinematic, {200, 50}},
        {"dynamic under gravity", BodyType2D::Dynamic, {-150, 80}},
        {"dynamic, far", BodyType2D::Dynamic, {900, -700}},
        {"static", BodyType2D::Static, {40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ball ball = MakeBall("Ball", {0, 0});
        ball.body->SetBodyType(c.type);
        // Damping slows a body during a step, so the move has to land on its target in spite of
        // it.
        ball.body->SetLinearDamping(0.5f);
        // A frame of gravity gives the dynamic balls a velocity of their own, so the check at the
        // end compares with something other than zero.
        Frames(1);
        Vector2 before = ball.body->GetVelocity();
        // The far target is about 1140 units, or 11.4 m, away. Box2D limits how far a body may
        // travel in one step, which is why such a move cannot be made through velocity alone.
        ball.body->MovePosition(c.target);
        Frames(1);
        EXPECT_NEAR(Pos(ball.go).x, c.target.x, 0.05f);
        EXPECT_NEAR(Pos(ball.go).y, c.target.y, 0.05f);
        // The step that carries out the move must not add gravity either: one step of it would
        // change the velocity by about 16 units a second, far more than the tolerance.
        EXPECT_VEC_NEAR(ball.body->GetVelocity(), before, 1e-3f);
        Object::DestroyImmediate(ball.go);
    }
}

TEST_F(Bodies, MoveRotationTakesTheShortWay) {
    Ball ball = MakeBall("Ball", {0, 0});
    ball.body->SetGravityScale(0);
    ball.go->GetTransform()->SetEulerAngles({0, 0, 350});
    Frames(1);
    // From 350 to 20 is 30 degrees forwards across the wrap, or 330 backwards. The rotation must
    // then read 20, not 380.
    ball.body->MoveRotation(20);
    Frames(1);
    EXPECT_NEAR(ball.body->GetRotation(), 20, 0.01f);
    EXPECT_NEAR(ball.go->GetTransform()->GetEulerAngles().z, 20, 0.01f);
    // The spin that carried out the turn must not stay behind, or the ball would go on turning.
    EXPECT_EQ(ball.body->GetAngularVelocity(), 0.0f);
}

// A dynamic body pushed by a kinematic one moved with MovePosition.
TEST_F(Bodies, MovePositionPushesWhatIsInTheWay) {
    GameObject* pusher = GameObject::Create("Pusher");
    pusher->GetRectTransform()->SetSizeDelta({50, 200});
    pusher->GetTransform()->SetPosition({-100, 0});
    auto* body = pusher->AddComponent<Rigidbody2D>();
    body->SetBodyType(BodyType2D::Kinematic);
    pusher->AddComponent<BoxCollider2D>();
    Ball ball = MakeBall("Ball", {0, 0});
    ball.body->SetGravityScale(0);
    // The pusher advances 5 units a frame, from -100 to 50. Its right side is 25 ahead of its
    // centre, so it reaches the ball's edge at -25 after ten frames and ends at 75.
    for (int i = 1; i <= 30; ++i) {
        body->MovePosition({-100.0f + 5.0f * float(i), 0});
        Frames(1);
    }
    EXPECT_GT(Pos(ball.go).x, 70);
    // One enter and no exit: the ball has to stay in contact while it is pushed, although the
    // pusher is moved by a fresh call each frame.
    EXPECT_EQ(ball.log->events, (Events{"CollisionEnter Pusher"}));
}

TEST_F(Bodies, MassComesFromDensityAreaAndScaleUnlessOverridden) {
    struct Case {
        const char* name;
        bool circle;
        Vector2 rectSize;
        Vector3 scale;
        float density;
        // 0 means that the case sets no override.
        float massOverride;
        float expected;
    };
    const float pi = 3.14159265f;
    // Areas count in square metres. The box scaled to 200 x 50 has an area of 1, and the mirrored
    // one weighs 0.5 x 2 = 1 because the sign of its scale is dropped. A radius of 50 gives pi x
    // 0.25, doubling one axis makes the radius 100 and the mass pi, and the wide rect keeps radius
    // 50, so density 4 gives pi again.
    const Case cases[] = {
        {"unit box", false, {100, 100}, {1, 1, 1}, 1, 0, 1},
        {"box scaled 2 x 0.5", false, {100, 100}, {2, 0.5f, 1}, 1, 0, 1},
        {"mirrored box", false, {100, 50}, {-1, 1, 1}, 2, 0, 1},
        {"circle r 50", true, {100, 100}, {1, 1, 1}, 1, 0, pi * 0.25f},
        {"circle scaled unevenly takes the larger", true, {100, 100}, {2, 1, 1}, 1, 0, pi},
        {"circle on a wide rect uses the smaller side", true, {300, 100}, {1, 1, 1}, 4, 0, pi},
        {"override", false, {100, 100}, {1, 1, 1}, 1, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = GameObject::Create("Thing");
        go->GetRectTransform()->SetSizeDelta(c.rectSize);
        go->GetTransform()->SetLocalScale(c.scale);
        auto* body = go->AddComponent<Rigidbody2D>();
        // The cast gives both branches a common type, since pointers to two sibling classes do not
        // convert to each other.
        Collider2D* collider = c.circle ? static_cast<Collider2D*>(go->AddComponent<CircleCollider2D>())
                                        : go->AddComponent<BoxCollider2D>();
        collider->SetDensity(c.density);
        if (c.massOverride > 0) body->SetMass(c.massOverride);
        // The mass must be right before any frame has run, and the first step must not change it.
        EXPECT_NEAR(body->GetMass(), c.expected, 1e-3f);
        Frames(1);
        EXPECT_NEAR(body->GetMass(), c.expected, 1e-3f);
        Object::DestroyImmediate(go);
    }
}

TEST_F(Bodies, ImpulseChangesVelocityByImpulseOverMass) {
    for (float mass : {0.0f, 4.0f}) {
        SCOPED_TRACE(mass);
        GameObject* go = GameObject::Create("Crate");  // 100 x 100: 1 kg at density 1
        auto* body = go->AddComponent<Rigidbody2D>();
        body->SetGravityScale(0);
        go->AddComponent<BoxCollider2D>();
        // A mass of 0 is no real mass but means the one worked out from the colliders, here 1 kg.
        // The same impulse of 200 then gives 200 units a second, against 50 at 4 kg.
        body->SetMass(mass);
        body->AddImpulse({200, 0});
        EXPECT_NEAR(body->GetVelocity().x, mass > 0 ? 50 : 200, 1e-3f);
        // Back to the colliders' mass.
        body->SetMass(0);
        EXPECT_NEAR(body->GetMass(), 1, 1e-4f);
        Object::DestroyImmediate(go);
    }
}

// A rigidbody's shapes may sit on children; they are placed and scaled relative to the body.
TEST_F(Bodies, ChildColliderIsPartOfItsParentsBody) {
    MakeFloor("Floor", false);
    GameObject* fruit = GameObject::Create("Fruit");
    fruit->GetTransform()->SetPosition({0, 300});
    auto* body = fruit->AddComponent<Rigidbody2D>();
    // Without this the fruit could tip over on its foot, and the heights below would no longer
    // follow from the offsets.
    body->SetFreezeRotation(true);
    GameObject* foot = GameObject::Create("Foot", fruit->GetTransform());
    foot->GetRectTransform()->SetSizeDelta({40, 20});
    foot->GetTransform()->SetLocalPosition({0, -100, 0});
    foot->GetTransform()->SetLocalScale({2, 2, 1});
    foot->AddComponent<BoxCollider2D>();
    // The foot is 40 x 20 scaled by 2, so 80 x 40 units or 0.8 m x 0.4 m, at density 1. The
    // child's own scale counts towards the body's mass.
    EXPECT_NEAR(body->GetMass(), 0.8f * 0.4f, 1e-4f);
    Frames(180);
    // The foot (40 high after scaling) stands on the floor; the fruit is 100 above it.
    EXPECT_NEAR(Pos(foot).y, kFloorTop + 20, 1.5f);
    EXPECT_NEAR(Pos(fruit).y, kFloorTop + 120, 1.5f);
}

// A collider with no rigidbody is static; adding one makes it fall, removing it makes it static.
TEST_F(Bodies, RigidbodyAddedOrRemovedLaterChangesWhatTheColliderIs) {
    GameObject* go = GameObject::Create("Stone");
    go->GetTransform()->SetPosition({0, 500});
    auto* collider = go->AddComponent<CircleCollider2D>();
    Frames(10);
    EXPECT_EQ(Pos(go).y, 500);
    EXPECT_EQ(World().BodyCount(), 1);
    auto* body = go->AddComponent<Rigidbody2D>();
    EXPECT_EQ(collider->GetAttachedRigidbody(), body);
    // Still one: the collider moves to the rigidbody's body, and the static body it had before
    // does not stay behind.
    EXPECT_EQ(World().BodyCount(), 1);
    Frames(10);
    float fallen = 500 - Pos(go).y;
    EXPECT_NEAR(fallen, FallAfterSteps(10, 1), 0.05f);
    Object::Destroy(body);
    Frames(10);
    // Compared exactly, so not a single step may move the stone once its rigidbody has been
    // destroyed.
    EXPECT_EQ(500 - Pos(go).y, fallen);
    EXPECT_TRUE(collider->IsInSimulation());
    EXPECT_EQ(World().BodyCount(), 1);
}

// An auto-sized box follows its rect; an explicit size does not.
TEST_F(Bodies, BoxFollowsItsRectUntilGivenASize) {
    GameObject* go = GameObject::Create("Zone");
    auto* box = go->AddComponent<BoxCollider2D>();
    // The rect is 100 x 100 by default, so the box reaches 50 to each side. At 60 x 60 it reaches
    // only 30, and the same point falls outside.
    EXPECT_TRUE(box->OverlapPoint({45, 0}));
    go->GetRectTransform()->SetSizeDelta({60, 60});
    Frames(1);
    EXPECT_EQ(box->GetSize(), (Vector2{60, 60}));
    EXPECT_FALSE(box->OverlapPoint({45, 0}));
    // An off-centre pivot moves the rect, and the box with it.
    go->GetRectTransform()->SetPivot({0, 0});
    Frames(1);
    // With the pivot in the corner the rect runs from 0 to 60 on both axes, so its centre is at
    // (30, 30).
    EXPECT_TRUE(box->OverlapPoint({45, 45}));
    box->SetSize({200, 10});
    // The offset counts from the rect's centre: 30 - 100 puts the box's centre at (-70, 30), so it
    // spans x from -170 to 30 and y from 25 to 35.
    box->SetOffset({-100, 0});
    EXPECT_TRUE(box->OverlapPoint({5, 30}));
    go->GetRectTransform()->SetSizeDelta({10, 10});
    Frames(1);
    EXPECT_EQ(box->GetSize(), (Vector2{200, 10}));
    // The size stays, but the box still moves with the rect's centre, now (5, 5). It spans x from
    // -195 to 5 and y from 0 to 10.
    EXPECT_TRUE(box->OverlapPoint({-90, 5}));
}

TEST_F(Bodies, DisablingAndDestroyingFreeTheBox2DBodies) {
    MakeFloor("Floor", false);
    Ball a = MakeBall("A", {0, 100});
    Ball b = MakeBall("B", {100, 100});
    Frames(2);
    EXPECT_EQ(World().BodyCount(), 3);
    a.go->SetActive(false);
    // The body is freed inside SetActive, without waiting for a frame, and is made again just as
    // directly below.
    EXPECT_EQ(World().BodyCount(), 2);
    EXPECT_FALSE(a.body->IsInSimulation());
    Vector2 resting = Pos(a.go);
    Frames(10);
    EXPECT_EQ(Pos(a.go), resting);
    a.go->SetActive(true);
    EXPECT_EQ(World().BodyCount(), 3);
    b.collider->SetEnabled(false);
    EXPECT_EQ(World().BodyCount(), 3);  // the body stays, without its shape
    EXPECT_FALSE(b.collider->IsInSimulation());
    Object::Destroy(a.go);
    Object::Destroy(b.go);
    // Destroy is carried out with the frame, so the count is read after it. Only the floor's body
    // is left.
    Frames(1);
    EXPECT_EQ(World().BodyCount(), 1);
}

// Each engine has its own world, gone with it; the next engine starts afresh.
TEST_F(Bodies, WorldLivesAndDiesWithItsEngine) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto local = std::make_unique<Engine>(std::make_unique<ManualClock>());
        // TryGet only looks and creates nothing, so it must come before Get, which makes the world
        // on its first call.
        EXPECT_EQ(PhysicsWorld2D::TryGet(), nullptr);
        PhysicsWorld2D& world = PhysicsWorld2D::Get();
        EXPECT_EQ(&PhysicsWorld2D::Get(), &world);
        EXPECT_EQ(world.GetGravity(), (Vector2{0, -9.81f}));
        EXPECT_EQ(world.BodyCount(), 0);
        // Changed so that the second round would notice if a setting passed from one engine's
        // world to the next.
        world.SetGravity({0, -1});
        MakeBall("Ball", {0, 0});
        EXPECT_EQ(world.BodyCount(), 1);
        // The engine goes while the ball still exists in it, so shutting down has to cope with
        // live bodies. The reference to its world is invalid from here on.
        local.reset();
    }
    // The fixture's engine is current again, with its own world untouched.
    EXPECT_EQ(World().GetGravity(), (Vector2{0, -9.81f}));
}

TEST_F(Bodies, BadInputWarnsAndChangesNothing) {
    Ball ball = MakeBall("Ball", {0, 0});
    GameObject* go = GameObject::Create("Box");
    // Far from the ball, so that the two cannot touch during the frames at the end.
    go->GetTransform()->SetPosition({1000, 0});
    auto* box = go->AddComponent<BoxCollider2D>();
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<bool()> unchanged;
    };
    Rigidbody2D* body = ball.body;
    CircleCollider2D* circle = ball.collider;
    const Case cases[] = {
        {"radius 0", [&] { circle->SetRadius(0); }, [&] { return circle->GetRadius() == 25; }},
        {"radius negative", [&] { circle->SetRadius(-4); }, [&] { return circle->GetRadius() == 25; }},
        {"box side 0", [&] { box->SetSize({0, 5}); }, [&] { return box->GetSize() == Vector2{100, 100}; }},
        {"mass negative", [&] { body->SetMass(-1); }, [&] { return !body->HasMassOverride(); }},
        {"bounciness above 1", [&] { circle->SetBounciness(2); }, [&] { return circle->GetBounciness() == 0; }},
        {"friction negative", [&] { circle->SetFriction(-1); }, [&] { return circle->GetFriction() == 0.4f; }},
        {"density negative", [&] { circle->SetDensity(-1); }, [&] { return circle->GetDensity() == 1; }},
        {"damping NaN", [&] { body->SetLinearDamping(std::nanf("")); }, [&] { return body->GetLinearDamping() == 0; }},
        {"iterations 0", [&] { World().SetIterations(0, 3); }, [&] { return World().GetVelocityIterations() == 8; }},
        {"impulse while out of simulation",
         [&] {
             body->SetSimulated(false);
             body->AddImpulse({100, 0});
             body->SetSimulated(true);
         },
         [&] { return body->GetVelocity() == Vector2{}; }},
    };
    // The cases share the same ball and box, so each one must leave them as it found them for the
    // next check to mean anything.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCounter warnings;
        c.act();
        // Exactly one warning per case. For the impulse this also means that switching the
        // simulation off and on is silent.
        EXPECT_EQ(warnings.count, 1);
        EXPECT_TRUE(c.unchanged());
    }
    body->SetGravityScale(0);
    Frames(5);
    // Gravity is off, so the ball stays at exactly zero unless a refused value got through. A NaN
    // would show here too, as it equals nothing.
    EXPECT_EQ(Pos(ball.go), (Vector2{0, 0}));
}

// A shape scaled to nothing, as at the start of a pop-in tween, stays valid and grows with the scale.
TEST_F(Bodies, ZeroScaleIsAValidTinyShape) {
    GameObject* go = GameObject::Create("Pop");
    // A circle with no radius has no area, so the collider must still hand the simulation a shape
    // it accepts instead of dropping out.
    go->GetTransform()->SetLocalScale({0, 0, 1});
    auto* circle = go->AddComponent<CircleCollider2D>();
    Frames(1);
    EXPECT_TRUE(circle->IsInSimulation());
    EXPECT_FALSE(circle->OverlapPoint({10, 0}));
    go->GetTransform()->SetLocalScale({1, 1, 1});
    Frames(1);
    // Back at full scale the radius is 50 again, so the point at 45 is inside without the collider
    // being added anew.
    EXPECT_TRUE(circle->OverlapPoint({45, 0}));
}

}  // namespace
}  // namespace physics_test
