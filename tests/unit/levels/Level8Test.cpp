/*
 * Sets a four-digit number on tap wheels and tries it by pulling a lever down. The number is
 * judged at the lower end of the lever's turn: the right one opens the door, a wrong one starts an
 * attack that unfolds over the next second. A push upwards tries nothing and the lever swings
 * back. Set and Shown work through the wheels from thousands to units, the order of Digits, and
 * the drags start from grip, which SetUp takes before the lever has moved.
 */
#include "game/levels/Level8.h"

#include <array>

#include "engine/scene/Transform.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;
using Digits = std::array<int, 4>;  // thousands to units, as the wheels stand left to right

class Level8Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level8>(8);
        ASSERT_NE(level, nullptr);
        grip = WorldOf(level->m_Handle.Get()) + Vector2{120, 0};  // on the lever, right of the rose
    }
    engine::Image* Wheel(int i) const {
        engine::Ref<engine::Image> w[4] = {level->m_KiloBitTrigger, level->m_HundredsTrigger, level->m_TensTrigger,
                                           level->m_UnitTrigger};
        return w[i].Get();
    }
    std::string Shown() const {
        return level->m_KiloBitText->GetText() + level->m_HundredsText->GetText() + level->m_TensText->GetText() +
               level->m_UnitText->GetText();
    }
    // A tap adds one and the wheels start at 0 after SetUp, so digit 4 takes four taps, or
    // fourteen with one extra turn.
    void Set(Digits d, int extraTurns = 0) {
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < d[size_t(i)] + 10 * extraTurns; ++k) Tap(0, WorldOf(Wheel(i)));
        Seconds(0.25f);  // the last digit written in
    }
    float Angle() const {
        // A lever pulled down may read 270, which is turned into -90; 10 stays 10.
        float z = level->m_Handle->GetLocalEulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
    Level8* level = nullptr;
    Vector2 grip;
};

TEST_F(Level8Test, TheScratchedNumberAndTheHandleDownOpenTheDoor) {
    struct Case {
        const char* what;
        float step;  // one drag event each, down
        int events;
        int extraTurns;  // ten more taps on every wheel
    } cases[] = {
        {"in -40 px events", -40, 3, 0},
        {"in one -200 px event", -200, 1, 0},
        {"each wheel once round more", -40, 3, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_EQ(level->m_Number, 3142) << "the scratches over the wheels";
        Set({3, 1, 4, 2}, c.extraTurns);
        EXPECT_EQ(Shown(), "3142");
        // The digits add up to 3 + 1 + 4 + 2 = 10 clicks, and an extra turn on four wheels adds
        // 40, making 50.
        EXPECT_EQ(PlayCount("effect_click"), 10 * (1 + 4 * c.extraTurns));
        // Pushed up it stops at the top and tries nothing; let go, it swings back to level.
        DragAndHold(0, grip, grip + Vector2{0, 30}, 2 * kFrame);
        EXPECT_FLOAT_EQ(Angle(), 10);
        Release(0);
        EXPECT_TRUE(Played("effect_doorLock"));
        EXPECT_FALSE(level->m_HandleTrigger->GetRaycastTarget()) << "not held while it swings back";
        Seconds(0.45f);
        EXPECT_FLOAT_EQ(Angle(), 0);
        EXPECT_TRUE(level->m_HandleTrigger->GetRaycastTarget());
        EXPECT_EQ(Count("success"), 0);

        Press(0, grip);
        Vector2 at = grip;
        for (int e = 0; e < c.events; ++e) {
            // Checked before each event: after 40 and 80 pixels nothing may happen yet, and the
            // third event, at 120, must take the lever to its end and win.
            EXPECT_EQ(Count("success"), 0) << "not yet past a quarter turn at " << Angle();
            at.y += c.step;
            Move(0, at);
        }
        EXPECT_EQ(Count("success"), 1);
        EXPECT_FLOAT_EQ(Angle(), -90);
        EXPECT_EQ(level->m_FishValue, 3142);
        Release(0);
        ExpectWon(level);
        EXPECT_FLOAT_EQ(Angle(), -90) << "held down, not swung back";
        EXPECT_FALSE(level->m_AttackKing->GetGameObject()->ActiveSelf());
        EXPECT_FALSE(Played("effect_airWave"));
    }
}

TEST_F(Level8Test, AWrongNumberBringsTheGuardAndHisSword) {
    struct Case {
        const char* what;
        Digits digits;
    } cases[] = {
        {"untouched", {0, 0, 0, 0}},
        {"a stroke short", {3, 1, 4, 1}},
        {"the scratches read right to left", {2, 4, 1, 3}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Set(c.digits);
        ASSERT_TRUE(level->m_KingOnDoor->IsEnabled()) << "the guard is on the door before";
        DragAndHold(0, grip, grip + Vector2{0, -200}, kFrame);
        EXPECT_EQ(Count("failure"), 1);
        // Digits are weighted by place, so {2, 4, 1, 3} must be read as 2413.
        EXPECT_EQ(level->m_FishValue, c.digits[0] * 1000 + c.digits[1] * 100 + c.digits[2] * 10 + c.digits[3]);
        EXPECT_FALSE(level->m_KingOnDoor->IsEnabled()) << "he has stepped out";
        EXPECT_TRUE(level->m_AttackKing->GetGameObject()->ActiveSelf());
        // The attack is sampled in steps from the pull: at 0.3 seconds the guard has landed, at
        // 0.7 the sword is out, and at 0.9 the result window must still be closed.
        Seconds(0.3f);
        EXPECT_FLOAT_EQ(level->m_AttackKing->GetGameObject()->GetTransform()->GetLocalPosition().y, -120);
        EXPECT_FLOAT_EQ(level->m_StandShadow->GetLocalScale().x, 1);
        int eyes = 0;
        for (auto& frame : level->m_AttackKing->swicthGos) eyes += frame->ActiveSelf();
        EXPECT_EQ(eyes, 1) << "his eyes blink, one frame at a time";
        EXPECT_FALSE(Played("effect_airWave")) << "he lands and blinks first";
        EXPECT_FALSE(level->m_ExplodingSword->IsEnabled());
        Seconds(0.4f);
        EXPECT_TRUE(Played("effect_airWave"));
        EXPECT_TRUE(level->m_ExplodingSword->IsEnabled());
        Seconds(0.2f);
        EXPECT_FALSE(WindowOpen("Window_Result")) << "the window waits its second";
        // The finger stays on the lever until here, so the attack has to run without waiting for a
        // release.
        Release(0);
        ExpectDied(level);
        EXPECT_FLOAT_EQ(level->m_ExplodingSword->GetTransform()->GetLocalPosition().x, 500);
    }
}

}  // namespace
}  // namespace quelt::testing
