/*
 * Carries six fruits to two baskets and checks the weights, the physics and both endings. A
 * dropped fruit falls into a basket, which sinks with its load; fourteen in both opens the door,
 * and fifteen or more in one closes the scissors. A fruit that misses falls below the scene and
 * travels home, out of reach until it arrives. Carry leaves the finger down, so a test can look at
 * a fruit in mid-drag, while Drop lets go and waits for the fall.
 */
#include "game/levels/Level33.h"

#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "game/core/AppConst.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

// The values are handed to the level as fruit numbers, so their order has to match the level's
// own.
enum Fruit { Watermelon, Pineapple, Mango, Apple, Banana, Hamimelon };

class Level33Test : public LevelTest {
public:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level33>(33);
        ASSERT_NE(level, nullptr);
    }
    Vector2 At(Fruit f) const { return WorldOf(level->Fruit(f)); }
    float LocalY(Fruit f) const { return level->Fruit(f)->GetLocalPosition().y; }
    // Over a basket, inside the band the fruits are carried in (world units).
    Vector2 OverLeft() const { return WorldOf(level->m_LeftBasket.Get()) + Vector2{0, 200}; }
    Vector2 OverRight() const { return WorldOf(level->m_RightBasket.Get()) + Vector2{0, 200}; }
    void Carry(int finger, Fruit f, Vector2 to) { DragAndHold(finger, At(f), to, 6 * kFrame); }
    // The default wait lets a fruit fall and come to rest. Tests that look for an ending soon
    // after the drop pass a shorter one.
    void Drop(Fruit f, Vector2 to, float settle = 1.5f) {
        Carry(0, f, to);
        Release(0, to);
        Seconds(settle);
    }
    Level33* level = nullptr;
};

// The six weights add up to 28, so every fruit is needed. Only the pineapple's 4 can complete the
// watermelon's 10, which makes 10 + 4 against 6 + 5 + 2 + 1 the one solution.
TEST_F(Level33Test, FourteenInEachBasketOpensTheDoor) {
    // Left of the middle, to leave room for the pineapple that comes down on the right later.
    Drop(Watermelon, OverLeft() + Vector2{-60, 0});
    // It fell under physics from where it was let go into the basket, and lies there.
    EXPECT_LT(At(Watermelon).y, OverLeft().y - 100);
    // Once dropped, the fruit is solid, so the basket can hold it.
    EXPECT_FALSE(level->Fruit(Watermelon)->GetComponent<engine::CircleCollider2D>()->IsTrigger());
    EXPECT_NEAR(level->Fruit(Watermelon)->GetComponent<engine::Rigidbody2D>()->GetVelocity().y, 0, 5);
    EXPECT_EQ(level->m_LeftWeight, 10);
    // The first number follows what is over or in the basket at the moment, the second what the
    // last check after a drop found.
    EXPECT_EQ(level->m_LeftWeightLast, 10);
    float side = -70;
    // The drops alternate sides so that the fruits do not pile up in one spot. The running weight
    // is 6, 11, 13, 14.
    for (Fruit f : {Hamimelon, Banana, Mango, Apple}) {
        Drop(f, OverRight() + Vector2{side, 0});
        side = -side;
    }
    EXPECT_EQ(level->m_RightWeight, 14);
    EXPECT_EQ(Count("success"), 0);
    Drop(Pineapple, OverLeft() + Vector2{70, 0}, 0.35f);
    EXPECT_EQ(level->m_LeftWeight, 14);
    EXPECT_EQ(Count("success"), 1);
    Seconds(1.1f);
    ExpectWon(level);
    EXPECT_FLOAT_EQ(level->m_LeftBasket->GetLocalPosition().y, -400 - 14 * Level33::kSinkPerWeight);
    EXPECT_FLOAT_EQ(level->m_RightBasket->GetLocalPosition().y, -400 - 14 * Level33::kSinkPerWeight);
}

TEST_F(Level33Test, TwoFingersCarryTwoFruitsEachWhereItsFingerGoes) {
    Carry(0, Watermelon, OverLeft());
    // Finger 0 is still down here, so each finger has to keep its own fruit.
    Carry(1, Hamimelon, OverRight());
    EXPECT_NEAR(At(Watermelon).x, OverLeft().x, 0.5f);
    EXPECT_NEAR(At(Hamimelon).x, OverRight().x, 0.5f);
    Release(0, OverLeft());
    Release(1, OverRight());
    Seconds(1.5f);
    EXPECT_EQ(level->m_LeftWeight, 10);
    EXPECT_EQ(level->m_RightWeight, 6);
    EXPECT_EQ(Count("failure") + Count("success"), 0);
}

TEST_F(Level33Test, FifteenOrMoreInABasketClosesTheScissors) {
    struct Case {
        const char* name;
        Fruit first, second;
    };
    // 10 + 5 is the smallest weight that kills, one above the winning 14; 10 + 6 shows that the
    // rule is not tied to exactly fifteen.
    for (Case c : {Case{"fifteen", Watermelon, Banana}, Case{"sixteen", Watermelon, Hamimelon}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Drop(c.first, OverRight());
        EXPECT_EQ(Count("failure"), 0);
        Drop(c.second, OverRight(), 0.35f);
        ExpectDied(level);
        Seconds(0.35f);
        EXPECT_TRUE(level->m_CrashEffect->IsEnabled());
        EXPECT_TRUE(Played("effect_shear"));
        engine::Vector3 right = level->m_ScissorRight->GetLocalEulerAngles(), left = level->m_ScissorLeft->GetLocalEulerAngles();
        // The right blade is mirrored by its half turn about y, which closing must leave alone;
        // both blades end at z 0.
        EXPECT_NEAR(right.y, 180, 0.01f);
        EXPECT_NEAR(right.z, 0, 0.01f);
        EXPECT_NEAR(left.z, 0, 0.01f);
        Drop(Apple, OverLeft());
        EXPECT_EQ(level->m_LeftWeightLast, 0) << "no check after the end";
        EXPECT_EQ(Count("failure"), 1);
    }
}

TEST_F(Level33Test, CarryingAFruitAcrossABasketCountsOnlyWhileItIsThere) {
    Vector2 home = At(Apple);
    Carry(0, Apple, OverLeft());
    // A fruit that is still held counts too, within two frames of reaching the basket.
    Frames(2);
    EXPECT_EQ(level->m_LeftWeight, 1);
    Move(0, home);
    Frames(2);
    EXPECT_EQ(level->m_LeftWeight, 0);
    EXPECT_FLOAT_EQ(level->m_LeftBasket->GetLocalPosition().y, -400) << "no check runs before a drop";
    // The band the fruit is carried in.
    Move(0, home + Vector2{0, 300});
    EXPECT_FLOAT_EQ(LocalY(Apple), Level33::kBandTop);
    Move(0, home + Vector2{0, -600});
    EXPECT_FLOAT_EQ(LocalY(Apple), Level33::kBandBottom);
}

TEST_F(Level33Test, AFruitDroppedBesideTheBasketsComesBackOutOfReachUntilItIsHome) {
    // Midway between the baskets, at carrying height.
    Vector2 beside{0, OverLeft().y};
    Drop(Mango, beside, 0.1f);
    // Waits for the event itself instead of a fixed time; the limit of 600 frames keeps a fruit
    // that never returns from hanging the test, and the assertion below reports it.
    for (int i = 0; i < 600 && !level->IsResetting(Mango); ++i) Frames(1);
    ASSERT_TRUE(level->IsResetting(Mango)) << "fell below the scene";
    EXPECT_FLOAT_EQ(level->Fruit(Mango)->GetLocalPosition().x, level->m_MangoInitPoint->GetLocalPosition().x);
    EXPECT_FALSE(level->Fruit(Mango)->GetComponent<engine::Image>()->GetRaycastTarget());
    EXPECT_TRUE(level->Fruit(Apple)->GetComponent<engine::Image>()->GetRaycastTarget()) << "the others stay in reach";
    // Read on the way home, so the press lands right on the fruit and can miss only because it
    // takes no touches.
    Vector2 on = At(Mango);
    DragAndHold(0, on, OverLeft(), 4 * kFrame);  // a grab on the way home misses it
    Release(0, OverLeft());
    EXPECT_TRUE(level->IsResetting(Mango));
    Seconds(1.1f);
    EXPECT_FALSE(level->IsResetting(Mango));
    EXPECT_FLOAT_EQ(LocalY(Mango), 0);
    EXPECT_TRUE(level->Fruit(Mango)->GetComponent<engine::Image>()->GetRaycastTarget());
    EXPECT_EQ(level->m_LeftWeight, 0);
    EXPECT_EQ(Count("failure") + Count("success"), 0) << "a fallen fruit costs nothing";
}

TEST_F(Level33Test, OnlyAFruitStrictlyBelowTheLineIsPutBack) {
    struct Case {
        float y;
        bool putBack;
    };
    for (Case c : {Case{Level33::kResetBelow, false}, Case{Level33::kResetBelow - 0.5f, true}}) {
        SCOPED_TRACE(c.y);
        TearDown();
        SetUp();
        engine::RectTransform* apple = level->Fruit(Apple);
        // Placed by hand to hit the limit exactly, which a real fall would hardly do.
        apple->SetLocalPosition({apple->GetLocalPosition().x, c.y, 0});
        Frames(1);
        EXPECT_EQ(level->IsResetting(Apple), c.putBack);
    }
}

// Needs no open level, since the weight depends on the name alone. Wrong case, a trailing space,
// an empty name and unknown names all weigh 0.
TEST(Level33Weights, ByExactName) {
    struct Case {
        const char* name;
        int weight;
    };
    for (Case c : {Case{"Hamimelon", 6}, Case{"Watermelon", 10}, Case{"Pineapple", 4}, Case{"Banana", 5}, Case{"Mango", 2},
                   Case{"Apple", 1}, Case{"apple", 0}, Case{"Apple ", 0}, Case{"", 0}, Case{"Floor", 0}})
        EXPECT_EQ(Level33::WeightOf(c.name), c.weight) << c.name;
}

}  // namespace
}  // namespace quelt::testing
