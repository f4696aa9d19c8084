// Trigger and collision events: the counts, the trigger/solid switch rule, leaving the simulation,
// and callbacks that destroy or switch things.
#include "PhysicsFixture.h"

namespace physics_test {
namespace {

// Each object's log keeps its events in order as the kind followed by the other collider's object
// name. Comparing whole lists therefore catches missing, doubled, misordered and wrongly named
// events alike. Tests with a table of cases that each need a fresh world build a local engine per
// case, which is current while it lives.
class ContactEvents : public PhysicsTest {};

TEST_F(ContactEvents, BallFallingThroughSensorGetsOneEnterAndOneExitOnBothSides) {
    Block floor = MakeFloor("Floor", true);
    Ball ball = MakeBall("Ball", {0, 300});
    // Two seconds of free fall cover nearly 2000 units, so the ball enters the sensor and is far
    // below it by the end.
    Frames(120);
    EXPECT_EQ(ball.log->events, (Events{"TriggerEnter Floor", "TriggerExit Floor"}));
    EXPECT_EQ(floor.log->events, (Events{"TriggerEnter Ball", "TriggerExit Ball"}));
    EXPECT_LT(Pos(ball.go).y, -200);
    // The exit must also remove the pair from the world's list, not just report it.
    EXPECT_EQ(World().TouchingPairCount(), 0);
}

TEST_F(ContactEvents, BallLandingOnSolidFloorGetsOneCollisionEnterAndRests) {
    Block floor = MakeFloor("Floor", false);
    Ball ball = MakeBall("Ball", {0, 300});
    Frames(180);
    EXPECT_EQ(ball.log->events, (Events{"CollisionEnter Floor"}));
    EXPECT_EQ(floor.log->events, (Events{"CollisionEnter Ball"}));
    EXPECT_LT(ball.body->GetVelocity().Magnitude(), 1.0f);
    // The centre rests one radius, 25, above the floor. The tolerance allows for the slight
    // overlap that Box2D leaves between resting shapes.
    EXPECT_NEAR(Pos(ball.go).y, kFloorTop + 25, 1.5f);
    EXPECT_TRUE(ball.collider->IsTouching(floor.collider));
}

// Making a sensor floor (under a solid ball) or a trigger ball (over a solid floor) solid, before
// the drop or in the enter callback, lands the ball on the floor. Switched in the callback the
// pair stays the trigger pair it began as: no more events.
TEST_F(ContactEvents, SwitchingToSolidMakesTheBallRestOnTheFloor) {
    enum class Who { Floor, Ball };
    struct Case {
        const char* name;
        Who who;
        bool inEnterCallback;
        // A switch before the drop means the pair begins solid and reports a collision. A switch
        // in the callback comes after the pair has begun as a trigger pair.
        Events ballEvents;
    };
    const Case cases[] = {
        {"floor before the drop", Who::Floor, false, {"CollisionEnter Floor"}},
        {"ball before the drop", Who::Ball, false, {"CollisionEnter Floor"}},
        {"floor on enter", Who::Floor, true, {"TriggerEnter Floor"}},
        {"ball on enter", Who::Ball, true, {"TriggerEnter Floor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine local(std::make_unique<ManualClock>());
        // The fixed step equals the frame length used below, so that each StepFrame call runs one
        // physics step.
        Time::SetFixedDeltaTime(kStep);
        // Only the object named by the case starts as a trigger, so that one switch is enough to
        // make the pair solid.
        Block floor = MakeFloor("Floor", c.who == Who::Floor);
        Ball ball = MakeBall("Ball", {0, 300}, c.who == Who::Ball);
        Collider2D* target = c.who == Who::Floor ? static_cast<Collider2D*>(floor.collider) : ball.collider;
        if (c.inEnterCallback) {
            ball.log->onEvent = [target](const std::string& kind, Collider2D*) {
                // The other kinds are let through untouched. The log still records them, so an
                // extra event after the switch would show up in the comparison.
                if (kind == "TriggerEnter") target->SetTrigger(false);
            };
        } else {
            target->SetTrigger(false);
        }
        for (int i = 0; i < 180; ++i) local.StepFrame(kStep);
        EXPECT_EQ(ball.log->events, c.ballEvents);
        EXPECT_LT(ball.body->GetVelocity().Magnitude(), 1.0f);
        EXPECT_NEAR(Pos(ball.go).y, kFloorTop + 25, 1.5f);
        // Touching does not depend on the kind of the pair: it must hold even where the only event
        // was a trigger enter.
        EXPECT_TRUE(ball.collider->IsTouching(floor.collider));
    }
}

// The switch between trigger and solid reports nothing of its own, whatever is switched and
// whether the two overlap, touch as solids or are apart.
TEST_F(ContactEvents, SwitchingTriggerAndSolidProducesNoEventsOfItsOwn) {
    enum class Action { BallToggle, FloorToggle, BallTwice };
    struct Case {
        const char* name;
        bool ballTrigger, floorTrigger;
        float gravityScale;
        float ballY;
        // Frames run before the switch: 90 let a ball land and come to rest, while 3 to 5 leave it
        // where it was placed or sunk by only a little.
        int settleFrames;
        Action action;
        // Kept at 3 where a resting pair stops being solid. The ball then sinks about 1.6 units
        // and still overlaps, while in 60 frames it would fall through and add a real exit.
        int windowFrames;
        // Checked before the switch as well as after the window, so a case must not be one that
        // changes whether the two touch.
        bool touchingAfter;
    };
    const Case cases[] = {
        {"resting solid ball made a trigger", false, false, 1, 60, 90, Action::BallToggle, 3, true},
        {"solid floor under a resting ball made a trigger", false, false, 1, 60, 90, Action::FloorToggle, 3, true},
        {"trigger ball held in a trigger floor made solid", true, true, 0, 10, 5, Action::BallToggle, 60, true},
        {"trigger floor around a sinking ball made solid", false, true, 1, 30, 3, Action::FloorToggle, 60, true},
        {"trigger ball sunk into a solid floor made solid", true, false, 1, 30, 3, Action::BallToggle, 60, true},
        {"resting ball switched there and back in one frame", false, false, 1, 60, 90, Action::BallTwice, 60, true},
        {"ball held in the air made a trigger", false, false, 0, 300, 3, Action::BallToggle, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine local(std::make_unique<ManualClock>());
        Time::SetFixedDeltaTime(kStep);
        Block floor = MakeFloor("Floor", c.floorTrigger);
        Ball ball = MakeBall("Ball", {0, c.ballY}, c.ballTrigger);
        ball.body->SetGravityScale(c.gravityScale);
        for (int i = 0; i < c.settleFrames; ++i) local.StepFrame(kStep);
        // If the set-up failed to bring about the contact, finding no events would prove nothing,
        // so the test stops here.
        ASSERT_EQ(ball.collider->IsTouching(floor.collider), c.touchingAfter) << "set-up";
        // The set-up may already have logged an enter, so only what comes after these sizes
        // counts.
        size_t ballBefore = ball.log->events.size(), floorBefore = floor.log->events.size();

        switch (c.action) {
            case Action::BallToggle: ball.collider->SetTrigger(!c.ballTrigger); break;
            case Action::FloorToggle: floor.collider->SetTrigger(!c.floorTrigger); break;
            case Action::BallTwice:
                // No step runs between the two calls, so the simulation never sees the ball as a
                // trigger, and the pair must survive both.
                ball.collider->SetTrigger(true);
                ball.collider->SetTrigger(false);
                break;
        }
        for (int i = 0; i < c.windowFrames; ++i) local.StepFrame(kStep);
        EXPECT_EQ(Events(ball.log->events.begin() + long(ballBefore), ball.log->events.end()), Events{});
        EXPECT_EQ(Events(floor.log->events.begin() + long(floorBefore), floor.log->events.end()), Events{});
        EXPECT_EQ(ball.collider->IsTouching(floor.collider), c.touchingAfter);
    }
}

// A pair keeps the kind it began with across switches, so its exit matches its enter.
TEST_F(ContactEvents, ExitHasTheKindOfTheEnterAfterSwitches) {
    {
        // Solid landing, then the ball becomes a trigger and sinks through.
        Block floor = MakeFloor("Floor", false);
        Ball ball = MakeBall("Ball", {0, 60});
        Frames(60);
        // The ball is a trigger by the time it leaves the floor, yet its exit must still be a
        // collision exit, as the pair began solid.
        ball.collider->SetTrigger(true);
        Frames(120);
        EXPECT_EQ(ball.log->events, (Events{"CollisionEnter Floor", "CollisionExit Floor"}));
        EXPECT_LT(Pos(ball.go).y, -50);
        // Both halves use the fixture's world and put their floor in the same place, so the first
        // pair has to go before the second is made.
        Object::DestroyImmediate(floor.go);
        Object::DestroyImmediate(ball.go);
    }
    {
        // Entered as triggers, the floor turns solid and holds the ball, then turns back.
        Block floor = MakeFloor("Floor", true);
        Ball ball = MakeBall("Ball", {0, 40});
        // The trigger enter has to come before the floor turns solid, or the pair would begin as a
        // collision.
        Frames(2);
        floor.collider->SetTrigger(false);
        Frames(60);
        // Shows that the floor really held the ball while solid. Otherwise the ball could have
        // dropped through, and the events below would look the same.
        ASSERT_NEAR(Pos(ball.go).y, kFloorTop + 25, 1.5f);
        floor.collider->SetTrigger(true);
        Frames(120);
        EXPECT_EQ(ball.log->events, (Events{"TriggerEnter Floor", "TriggerExit Floor"}));
    }
}

// Leaving the simulation ends the ball's pairs at once with an exit to both sides (the ball's own
// listener hears it unless its object is the one going); coming back gives an enter after the
// next step.
TEST_F(ContactEvents, LeavingTheSimulationEndsPairsWithAnExit) {
    struct Case {
        const char* name;
        std::function<void(Ball&)> leave;
        std::function<void(Ball&)> comeBack;  // null: the ball is gone
        bool exitAtOnce;                      // before the next frame
        // False where the ball's whole object goes, since its log then goes or falls silent with
        // it. The zone hears the exit in every case.
        bool ballHearsExit;
    };
    const Case cases[] = {
        {"collider disabled", [](Ball& b) { b.collider->SetEnabled(false); }, [](Ball& b) { b.collider->SetEnabled(true); }, true, true},
        {"object deactivated", [](Ball& b) { b.go->SetActive(false); }, [](Ball& b) { b.go->SetActive(true); }, true, false},
        {"rigidbody disabled", [](Ball& b) { b.body->SetEnabled(false); }, [](Ball& b) { b.body->SetEnabled(true); }, true, true},
        {"rigidbody unsimulated", [](Ball& b) { b.body->SetSimulated(false); }, [](Ball& b) { b.body->SetSimulated(true); }, true, true},
        {"object destroyed", [](Ball& b) { Object::Destroy(b.go); }, nullptr, false, false},
        {"collider destroyed", [](Ball& b) { Object::Destroy(b.collider); }, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine local(std::make_unique<ManualClock>());
        Time::SetFixedDeltaTime(kStep);
        Block zone = MakeFloor("Zone", true);
        Ball ball = MakeBall("Ball", {0, 0});
        ball.body->SetGravityScale(0);
        // Tests as false once the log has been destroyed, whereas the plain pointer in the ball
        // would be left dangling.
        Ref<ContactLog> ballLog(ball.log);
        // The ball is created inside the zone with no gravity, so a single step is enough for the
        // enter.
        local.StepFrame(kStep);
        ASSERT_EQ(zone.log->events, (Events{"TriggerEnter Ball"}));

        c.leave(ball);
        // Destroy is put off until later, so the two cases that use it are checked only after the
        // frames below.
        if (c.exitAtOnce) {
            EXPECT_EQ(zone.log->events, (Events{"TriggerEnter Ball", "TriggerExit Ball"}));
        }
        // These frames let put-off destruction happen and would also bring out a second exit for a
        // pair that has already ended.
        for (int i = 0; i < 3; ++i) local.StepFrame(kStep);
        EXPECT_EQ(zone.log->events, (Events{"TriggerEnter Ball", "TriggerExit Ball"}));
        // When only the collider is destroyed the log lives on and must have heard the exit. When
        // the whole object is destroyed there is no log left to ask.
        if (ballLog) {
            Events expected{"TriggerEnter Zone"};
            if (c.ballHearsExit) expected.push_back("TriggerExit Zone");
            EXPECT_EQ(ballLog->events, expected);
        }
        EXPECT_EQ(PhysicsWorld2D::Get().TouchingPairCount(), 0);
        // An empty std::function tests as false. The cases with nullptr end here, before the
        // ball's pointers are used again.
        if (!c.comeBack) continue;

        // This holds as well when only the rigidbody was switched off: its collider leaves with it
        // and does not turn static.
        EXPECT_FALSE(ball.collider->IsInSimulation());
        c.comeBack(ball);
        local.StepFrame(kStep);
        // Coming back begins a new pair, so one step brings a second enter after the full enter
        // and exit of the first.
        EXPECT_EQ(zone.log->events, (Events{"TriggerEnter Ball", "TriggerExit Ball", "TriggerEnter Ball"}));
        EXPECT_TRUE(ball.collider->IsInSimulation());
    }
}

// Callbacks that destroy, deactivate or switch things: nothing dangles, and the zone hears the
// exit the rule promises.
TEST_F(ContactEvents, CallbacksMayDestroyAndSwitchThings) {
    struct Case {
        const char* name;
        std::function<void(Block& zone, Collider2D* other)> onEnter;
        Events zoneEvents;
        // The zone and the ball start with one body each, so 2 means that both are still in the
        // world.
        int bodiesLeft;
    };
    // No exit is expected where the listener itself goes or where the ball is destroyed on the
    // spot. Disabling the collider leaves the rigidbody's body in place. Removing the rigidbody
    // leaves the collider on a static body, which cannot collide with the static zone, so the pair
    // ends. In the switching cases the ball simply falls on through and leaves by itself.
    const Case cases[] = {
        {"destroy the ball", [](Block&, Collider2D* o) { Object::Destroy(o->GetGameObject()); },
         {"TriggerEnter Ball", "TriggerExit Ball"}, 1},
        {"destroy the zone itself", [](Block& z, Collider2D*) { Object::Destroy(z.go); }, {"TriggerEnter Ball"}, 1},
        {"destroy the ball at once", [](Block&, Collider2D* o) { Object::DestroyImmediate(o->GetGameObject()); },
         {"TriggerEnter Ball"}, 1},
        {"deactivate the ball", [](Block&, Collider2D* o) { o->GetGameObject()->SetActive(false); },
         {"TriggerEnter Ball", "TriggerExit Ball"}, 1},
        {"disable the ball's collider", [](Block&, Collider2D* o) { static_cast<Behaviour*>(o)->SetEnabled(false); },
         {"TriggerEnter Ball", "TriggerExit Ball"}, 2},
        {"remove the ball's rigidbody", [](Block&, Collider2D* o) { Object::Destroy(o->GetAttachedRigidbody()); },
         {"TriggerEnter Ball", "TriggerExit Ball"}, 2},
        {"switch the ball to trigger", [](Block&, Collider2D* o) { o->SetTrigger(true); },
         {"TriggerEnter Ball", "TriggerExit Ball"}, 2},
        {"switch the zone to trigger and back", [](Block& z, Collider2D*) { z.collider->SetTrigger(false); z.collider->SetTrigger(true); },
         {"TriggerEnter Ball", "TriggerExit Ball"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine local(std::make_unique<ManualClock>());
        Time::SetFixedDeltaTime(kStep);
        Block zone = MakeFloor("Zone", true);
        MakeBall("Ball", {0, 300});
        Block* zonePtr = &zone;
        Events heard;  // outlives the zone's log
        // Runs in the middle of event delivery, which is the moment under test: the action may
        // remove the zone or the ball while their pair is being reported.
        zone.log->onEvent = [&c, zonePtr, &heard](const std::string& kind, Collider2D* other) {
            // The name is taken before the action runs, because the action may destroy the other
            // object at once.
            heard.push_back(kind + " " + other->GetGameObject()->GetName());
            if (kind == "TriggerEnter") c.onEnter(*zonePtr, other);
        };
        for (int i = 0; i < 120; ++i) local.StepFrame(kStep);
        EXPECT_EQ(heard, c.zoneEvents);
        // A body left over from a destroyed object, or one lost by mistake, shows up in this
        // count.
        EXPECT_EQ(PhysicsWorld2D::Get().BodyCount(), c.bodiesLeft);
        EXPECT_EQ(PhysicsWorld2D::Get().TouchingPairCount(), 0);
    }
}

// A rigidbody's object hears the contacts of colliders on its children.
TEST_F(ContactEvents, RigidbodyObjectHearsItsChildColliders) {
    Block zone = MakeFloor("Zone", true);
    GameObject* fruit = GameObject::Create("Fruit");
    fruit->GetTransform()->SetPosition({0, 300});
    fruit->AddComponent<Rigidbody2D>();
    // The log sits beside the rigidbody while the collider is on the child, so events must travel
    // from the child to the body's object.
    auto* fruitLog = fruit->AddComponent<ContactLog>();
    GameObject* skin = GameObject::Create("Skin", fruit->GetTransform());
    skin->GetRectTransform()->SetSizeDelta({50, 50});
    skin->AddComponent<CircleCollider2D>();
    Frames(120);
    EXPECT_EQ(fruitLog->events, (Events{"TriggerEnter Zone", "TriggerExit Zone"}));
    // The zone is told about the collider that touched it, so it sees the child's name and not
    // that of the rigidbody's object.
    EXPECT_EQ(zone.log->events, (Events{"TriggerEnter Skin", "TriggerExit Skin"}));
}

TEST_F(ContactEvents, DisabledListenerHearsNothing) {
    Block zone = MakeFloor("Zone", true);
    Ball ball = MakeBall("Ball", {0, 300});
    // Only the zone's log is disabled. Its collider keeps working, and the ball's side must still
    // get both events.
    zone.log->SetEnabled(false);
    Frames(120);
    EXPECT_EQ(zone.log->events, Events{});
    EXPECT_EQ(ball.log->events, (Events{"TriggerEnter Zone", "TriggerExit Zone"}));
}

// Changing a body's type keeps its pairs while the two still collide; Box2D does not collide two
// bodies of which neither is dynamic, so that ends the pair.
TEST_F(ContactEvents, ChangingBodyTypeEndsOnlyPairsThatNoLongerCollide) {
    Block zone = MakeFloor("Zone", true);
    auto* zoneBody = zone.go->AddComponent<Rigidbody2D>();
    // A kinematic zone still collides with the dynamic ball, so the pair can begin. It also gives
    // the steps below a type to switch away from and back to.
    zoneBody->SetBodyType(BodyType2D::Kinematic);
    Ball ball = MakeBall("Ball", {0, 0});
    ball.body->SetGravityScale(0);
    // The steps build on one another in order, and each lists the zone's whole log so far, so an
    // unchanged list means that the change reported nothing.
    struct Step {
        const char* name;
        std::function<void()> change;
        Events zoneEvents;
    };
    // The zone's gravity is turned off before it becomes dynamic, or it would fall away from the
    // ball. In the fourth step the ball is static for a moment beside a kinematic zone, a pairing
    // that does not collide, but no step runs in between and the pair survives. The last step
    // leaves two kinematic bodies, which ends it.
    const Step steps[] = {
        {"start", [] {}, {"TriggerEnter Ball"}},
        {"zone made dynamic", [&] { zoneBody->SetGravityScale(0); zoneBody->SetBodyType(BodyType2D::Dynamic); }, {"TriggerEnter Ball"}},
        {"zone made kinematic again", [&] { zoneBody->SetBodyType(BodyType2D::Kinematic); }, {"TriggerEnter Ball"}},
        {"ball made dynamic twice over", [&] { ball.body->SetBodyType(BodyType2D::Static); ball.body->SetBodyType(BodyType2D::Dynamic); }, {"TriggerEnter Ball"}},
        {"ball made kinematic", [&] { ball.body->SetBodyType(BodyType2D::Kinematic); }, {"TriggerEnter Ball", "TriggerExit Ball"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        Frames(2);
        EXPECT_EQ(zone.log->events, s.zoneEvents);
    }
}

// A static trigger moved by code onto a ball finds it, and moved away lets it go.
TEST_F(ContactEvents, StaticTriggerMovedByCodeFindsAndLosesTheBall) {
    Block zone = MakeFloor("Zone", true, {0, 1000});
    Ball ball = MakeBall("Ball", {0, 0});
    ball.body->SetGravityScale(0);
    Frames(5);
    // The zone starts 1000 units above the ball, so an event here would mean that it was simulated
    // in the wrong place.
    ASSERT_EQ(zone.log->events, Events{});
    zone.go->GetTransform()->SetPosition({0, 0});
    // One frame has to be enough both to carry the new position to the static body and to find the
    // overlap. The same goes for losing it below.
    Frames(1);
    EXPECT_EQ(zone.log->events, (Events{"TriggerEnter Ball"}));
    zone.go->GetTransform()->SetPosition({0, -1000});
    Frames(1);
    EXPECT_EQ(zone.log->events, (Events{"TriggerEnter Ball", "TriggerExit Ball"}));
}

}  // namespace
}  // namespace physics_test
