#include "game/levels/Level18.h"

#include <cmath>

#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level18Test : public LevelTest {
protected:
    static constexpr float kRadius = 110;  // on the crank's grip, where a press lands
    static constexpr float kStep = 6;      // degrees round the hub per move: an 11.5 px chord

    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level18>(18);
        ASSERT_NE(level, nullptr);
    }
    Vector2 Hub() const { return WorldOf(level->m_Rocker.Get()); }
    Vector2 Box() const { return WorldOf(level->m_BatteryContainerOnDoor.Get()); }
    engine::Image* Battery(int n) const { return (n == 1 ? level->m_Battery1 : level->m_Battery2).Get(); }
    Vector2 Home(int n) const { return WorldOf((n == 1 ? level->m_BatteryContainer1 : level->m_BatteryContainer2).Get()); }
    void TapCover(int n) {
        Tap(0, WorldOf((n == 1 ? level->m_BatteryCover1 : level->m_BatteryCover2).Get()));
        Seconds(0.55f);
    }
    void OpenBox() {
        Tap(0, WorldOf(level->m_BatteryCoverOnDoor.Get()));
        Seconds(0.55f);
        ASSERT_TRUE(level->IsCoverOnDoorOpen());
    }
    // Carries battery `n` from where it is to `to` and waits until it has settled there.
    void Carry(int n, Vector2 to) {
        Drag(0, WorldOf(Battery(n)), to, 12 * kFrame);
        Seconds(0.35f);
    }
    // Presses the crank's grip; CircleTo then circles its hub in small steps, one move a frame,
    // until the crank has turned `degrees` in this drag (anticlockwise; clockwise when negative).
    // The finger stays down.
    void GrabCrank() {
        m_Round = 0;
        Press(0, Hub() + Vector2{kRadius, 0});
    }
    void CircleTo(float degrees) {
        Vector2 hub = Hub();
        float dir = degrees >= 0 ? 1.f : -1.f;
        for (int i = 0; i < 5000 && dir * level->RotateSum() < std::abs(degrees); ++i) {
            m_Round += dir * kStep * 3.14159265f / 180;
            Move(0, hub + Vector2{kRadius * std::cos(m_Round), kRadius * std::sin(m_Round)});
        }
    }
    void Crank(float degrees) {
        GrabCrank();
        CircleTo(degrees);
    }
    float CrankAngle() const { return level->m_Rocker->GetTransform()->GetLocalEulerAngles().z; }

    // One battery through the charger: out of the holder, into the box, charged, back.
    void Charge(int n) {
        TapCover(n);
        EXPECT_TRUE(Battery(n)->GetRaycastTarget()) << "its cover is open";
        Carry(n, Box());
        EXPECT_TRUE(level->InDoor(n));
        EXPECT_EQ(WorldOf(Battery(n)), Box());
        EXPECT_NEAR(Battery(n)->GetTransform()->GetLocalEulerAngles().z, 90, 0.01f) << "lying in the box";
        Seconds(0.55f);  // the box shuts over it
        EXPECT_FALSE(Battery(n)->GetRaycastTarget());

        Crank(Level18::kCharged - 5);
        EXPECT_FALSE(level->Over(n));
        EXPECT_GT(level->m_ChargeMeter->GetFillAmount(), 0.99f);
        CircleTo(Level18::kCharged);  // the same drag goes on
        EXPECT_TRUE(level->Over(n)) << "charged by the event that reaches 1440";
        EXPECT_TRUE(level->m_BatteryCharged[size_t(n - 1)]->IsEnabled()) << "its gauge shows full";
        EXPECT_TRUE(Battery(n)->GetRaycastTarget()) << "the box opened for it";
        Release(0);
        EXPECT_FLOAT_EQ(level->RotateSum(), 0) << "at the release, before the spring-back ends";
        EXPECT_FLOAT_EQ(level->m_ChargeMeter->GetFillAmount(), 0);
        Seconds(0.6f);

        Carry(n, Home(n));
        EXPECT_TRUE(level->Put(n));
        EXPECT_FALSE(level->InDoor(n));
        EXPECT_EQ(WorldOf(Battery(n)), Home(n));
        Seconds(0.55f);  // its cover shuts
    }

    Level18* level = nullptr;

private:
    float m_Round = 0;  // the finger's angle round the hub, radians
};

TEST_F(Level18Test, BothBatteriesChargedAndPutBackOpenTheDoor) {
    // Until the box has been opened once, a battery dropped on it goes home.
    TapCover(1);
    Carry(1, Box());
    EXPECT_FALSE(level->InDoor(1));
    EXPECT_EQ(WorldOf(Battery(1)), Home(1));
    Seconds(0.55f);
    OpenBox();
    Charge(1);
    EXPECT_EQ(Count("success"), 0) << "one battery is not enough";
    EXPECT_FALSE(level->m_BatteryCover1->GetRaycastTarget()) << "a battery put back stays put";
    Charge(2);
    ExpectWon(level);
    EXPECT_TRUE(Played("effect_flash"));
}

TEST_F(Level18Test, TheChargeCountsWithinOneDragOnly) {
    OpenBox();
    TapCover(1);
    Carry(1, Box());
    Seconds(0.55f);
    for (int drag = 0; drag < 2; ++drag) {
        Crank(Level18::kCharged - 200);
        float turned = level->RotateSum();
        float back = 0, last = CrankAngle();
        Release(0);
        EXPECT_FLOAT_EQ(level->RotateSum(), 0);
        // The crank springs back through the whole turns just made, not the short way.
        for (int i = 0; i < 66; ++i) {
            Frames(1);
            float now = CrankAngle();
            back += std::remainder(now - last, 360.f);
            last = now;
        }
        EXPECT_NEAR(back, -turned, 0.5f);
    }
    EXPECT_FALSE(level->Over(1)) << "two drags of 1240 are not one of 1440";
    EXPECT_FALSE(level->m_BatteryCharged[0]->IsEnabled());
    EXPECT_FALSE(Battery(1)->GetRaycastTarget()) << "the box stays shut";
    EXPECT_FALSE(level->GameFinish());
}

// Only anticlockwise turns charge, so only they can kill: clockwise ones lower the count.
TEST_F(Level18Test, AFullAnticlockwiseTurnWithTheBoxEmptyLetsTheLightningOut) {
    struct Case {
        const char* what;
        float degrees;
        bool kills;
    } cases[] = {{"anticlockwise", Level18::kDeadly, true}, {"clockwise, twice as far", -2 * Level18::kDeadly, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Crank(c.degrees);
        if (!c.kills) {
            EXPECT_LE(level->RotateSum(), c.degrees);
            Release(0);
            Seconds(1);
            EXPECT_EQ(Count("failure"), 0);
            continue;
        }
        EXPECT_EQ(Count("failure"), 1) << "at the event that reaches 360";
        EXPECT_GE(PlayCount("effect_flash"), 1);
        Seconds(0.55f);
        engine::Image* ball = level->m_LightingBall.Get();
        EXPECT_TRUE(ball->IsEnabled());
        EXPECT_FLOAT_EQ(ball->GetTransform()->GetLocalPosition().y, -400);
        EXPECT_FLOAT_EQ(ball->GetTransform()->GetLocalScale().x, 3);
        Release(0);
        ExpectDied(level);
    }
}

// The crank's quarter is read from the finger that turns it: a finger resting elsewhere, put down
// first, changes nothing.
TEST_F(Level18Test, AnotherFingerDoesNotTurnTheCrankTheOtherWay) {
    Vector2 hub = Hub();
    Press(1, hub + Vector2{-300, -420});  // on the wall, lower left of the hub
    Frames(2);
    Vector2 grip = hub + Vector2{kRadius, 0};
    Press(0, grip);
    for (int i = 1; i <= 4; ++i) Move(0, grip + Vector2{0, 15.f * i});  // straight up on the right: anticlockwise
    EXPECT_FLOAT_EQ(level->RotateSum(), 0.2f * 60);
    EXPECT_NEAR(CrankAngle(), 12, 0.01f);
    Release(0);
    Release(1);
    EXPECT_EQ(Count("failure"), 0);
}

// The covers' arrows read as swipes: a swipe along a cover's arrow opens it as a tap does, so the
// battery under it can be taken.
TEST_F(Level18Test, ASwipeAlongACoversArrowOpensIt) {
    Vector2 cover = WorldOf(level->m_BatteryCover1.Get());
    Drag(0, cover, cover + Vector2{-160, 0}, 10 * kFrame);
    Seconds(0.55f);
    EXPECT_TRUE(Battery(1)->GetRaycastTarget()) << "the battery under the swiped cover can be taken";
    Vector2 box = WorldOf(level->m_BatteryCoverOnDoor.Get());
    Drag(0, box, box + Vector2{0, 160}, 10 * kFrame);
    Seconds(0.55f);
    EXPECT_TRUE(level->IsCoverOnDoorOpen());
}

}  // namespace
}  // namespace quelt::testing
