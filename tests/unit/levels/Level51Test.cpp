/*
 * Rubs and taps a rusty doorknob. Once the rust is gone a tap opens the door; with rust left, the
 * first tap rattles the knob and the second tears it off, after which the door falls. Rubbing and
 * tapping use the same spot, so `number` is checked to tell a counted click from the end of a rub.
 */
#include "game/levels/Level51.h"

#include "game/core/AppConst.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level51Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level51>(51);
        ASSERT_NE(level, nullptr);
        // Kept from the start, because the knob itself rattles and falls later.
        knob = WorldOf(level->doorknob.Get());
    }
    // Rubs the rust in a zigzag of `rows` strokes from the top of the knob down, finger held.
    void Rub(int rows) {
        Press(0, knob + Vector2{-65, 65});
        for (int r = 0; r < rows; ++r) {
            // Row 0 runs at 65 and row 8 at -65, 16.25 apart, so nine rows cover the full height.
            // Four rows end at 65 - 48.75 = 16.25, still above the middle.
            float y = 65 - 130.f * float(r) / 8.f;
            for (int i = 0; i <= 10; ++i) {
                float t = float(i) / 10.f;
                // Even rows go right and odd rows go back left, so each starts on the side where
                // the last one ended and the held finger never jumps across the knob.
                Move(0, knob + Vector2{(r % 2 == 0 ? -65 + 130 * t : 65 - 130 * t), y});
            }
        }
        Release(0, knob + Vector2{0, 0});
    }
    float KnobAngle() const { return level->doorknob->GetTransform()->GetLocalEulerAngles().z; }
    Level51* level = nullptr;
    Vector2 knob;
};

TEST_F(Level51Test, RubbingTheRustOffAndTurningTheKnobOpensTheDoor) {
    Rub(9);
    EXPECT_TRUE(level->rust->ChargeComplete());
    EXPECT_FALSE(level->GameFinish()) << "rubbing alone opens nothing";
    EXPECT_EQ(level->number, 0) << "the end of a rub is no click";
    Tap(0, knob);
    EXPECT_FALSE(level->doorknob->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(level->doorknobShadow->ActiveSelf());
    ExpectWon(level);
    EXPECT_EQ(PlayCount("effect_doorknob"), 0);
}

TEST_F(Level51Test, TheFirstClickOnRustOnlyRattlesAndIgnoresClicksUntilItEnds) {
    Tap(0, knob);
    EXPECT_EQ(level->number, 1);
    EXPECT_EQ(PlayCount("effect_doorknob"), 1);
    EXPECT_FALSE(level->doorknob->GetRaycastTarget());
    Seconds(0.2f);
    EXPECT_NE(KnobAngle(), 0) << "rattling";
    Tap(0, knob);
    EXPECT_EQ(level->number, 1) << "not clickable while it rattles";
    Seconds(0.6f);
    EXPECT_TRUE(level->doorknob->GetRaycastTarget());
    EXPECT_FLOAT_EQ(KnobAngle(), 0);
    EXPECT_FALSE(level->GameFinish());
}

TEST_F(Level51Test, TheSecondClickWithRustLeftTearsTheKnobOffAndTheDoorFalls) {
    struct Case {
        const char* what;
        int rows;
    } cases[] = {{"no rubbing", 0}, {"half the rust rubbed", 4}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Rub(0) would still press and release on the knob, so the case without rubbing skips the
        // call.
        if (c.rows) Rub(c.rows);
        ASSERT_FALSE(level->rust->ChargeComplete());
        Tap(0, knob);
        // Longer than the rattle, during which the second tap would be ignored.
        Seconds(1);
        Tap(0, knob);
        EXPECT_EQ(Count("failure"), 1);
        // Read before anything falls; the floor is measured from this height.
        float shadowY = level->doorknobShadow->GetRectTransform()->GetAnchoredPosition().y;
        // Counted from the second tap, the checks are at 2.1 s (knob on the floor, shadow still
        // there), 3.0 s (shadow gone, door still standing) and 4.4 s (door replaced by the broken
        // backgrounds and the last frame of its fall).
        Seconds(2.1f);
        EXPECT_FLOAT_EQ(level->doorknob->GetRectTransform()->GetAnchoredPosition().y, shadowY - 475) << "on the floor";
        EXPECT_EQ(PlayCount("effect_doorknobdown"), 1);
        EXPECT_TRUE(level->doorknobShadow->ActiveSelf());
        Seconds(0.9f);
        EXPECT_FALSE(level->doorknobShadow->ActiveSelf());
        EXPECT_TRUE(level->m_DoorClose->ActiveSelf()) << "the door has not fallen yet";
        Seconds(1.4f);
        EXPECT_FALSE(level->m_DoorClose->ActiveSelf());
        EXPECT_TRUE(level->brokenBG1->ActiveSelf());
        EXPECT_TRUE(level->brokenBG2->ActiveSelf());
        for (size_t k = 0; k < 3; ++k) EXPECT_FALSE(level->doorDown[k]->ActiveSelf()) << k;
        EXPECT_TRUE(level->doorDown[3]->ActiveSelf()) << "the last frame stays";
        EXPECT_EQ(PlayCount("effect_doordown"), 1);
        ExpectDied(level);
    }
}

}  // namespace
}  // namespace quelt::testing
