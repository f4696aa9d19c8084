/*
 * Plays four dials that each tap turns by an eighth, and a confirm button that judges them against
 * the level's combination. The combination is dialled in several orders, confirmed while a dial is
 * still moving, and confirmed with wrong settings. A dial's trigger is off while it turns, so taps
 * are spaced a quarter second apart except where two dials have to overlap. The index the level
 * keeps is compared with the angle drawn, since a player can only go by the angle.
 */
#include "game/levels/Level7.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Transform.h"
#include "game/sound/SoundManager.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

// The order matters: a Dial indexes the arrays in the helpers, and the expected combination {3, 6,
// 1, 5} and the tap counts follow it as well.
enum Dial { LT, RT, LB, RB };

class Level7Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level7>(7);
        ASSERT_NE(level, nullptr);
    }
    engine::Image* Trigger(Dial d) const {
        engine::Ref<engine::Image> t[4] = {level->m_LeftTopTrigger, level->m_RightTopTrigger, level->m_LeftBottomTrigger,
                                           level->m_RightBottomTrigger};
        return t[d].Get();
    }
    engine::RectTransform* Knob(Dial d) const {
        engine::Ref<engine::RectTransform> k[4] = {level->m_LeftTop, level->m_RightTop, level->m_LeftBottom,
                                                   level->m_RightBottom};
        return k[d].Get();
    }
    int Index(Dial d) const {
        const int i[4] = {level->m_LeftTopIndex, level->m_RightTopIndex, level->m_LeftBottomIndex,
                          level->m_RightBottomIndex};
        return i[d];
    }
    // The angle the player sees, as clockwise eighths of a turn from up.
    int Shown(Dial d) const {
        // The z angle grows anticlockwise, so it is turned round: z = 225 gives 135 clockwise,
        // which is mark 3. The last modulo folds a rounded 8, from 359 degrees say, back to mark
        // 0.
        float clockwise = std::fmod(360 - Knob(d)->GetLocalEulerAngles().z, 360.f);
        return int(std::lround(clockwise / 45)) % 8;
    }
    void TapDial(Dial d) { Tap(0, WorldOf(Trigger(d))); }
    void Sure() { Tap(0, WorldOf(level->m_SureButtonTrigger.Get())); }
    Level7* level = nullptr;
};

// The combination is the tablet's arrows; taps a quarter second apart always land, in any order,
// and a dial taken eight taps further comes round to the same place.
TEST_F(Level7Test, TheTabletsArrowsDialledInAnyOrderOpenTheDoor) {
    struct Case {
        const char* what;
        std::vector<Dial> taps;
    } cases[] = {
        {"dial by dial", {LT, LT, LT, RT, RT, RT, RT, RT, RT, LB, RB, RB, RB, RB, RB}},
        {"bottom right first", {RB, RB, RB, RB, RB, LB, RT, RT, RT, RT, RT, RT, LT, LT, LT}},
        {"round and round", {LT, RT, LB, RB, LT, RT, RB, LT, RT, RB, RT, RB, RT, RB, RT}},
        {"the top left once round more",
         {LT, LT, LT, LT, LT, LT, LT, LT, LT, LT, LT, RT, RT, RT, RT, RT, RT, LB, RB, RB, RB, RB, RB}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The tap lists are written for this combination: 3 + 6 + 1 + 5 makes 15 taps, and the
        // last case adds 8 to the top left, so its 11 taps end on 11 % 8 = 3.
        ASSERT_EQ(level->m_Combination, (std::vector<int>{3, 6, 1, 5}));
        int taps[4] = {};
        for (Dial d : c.taps) {
            TapDial(d);
            ++taps[d];
            Seconds(0.25f);
            ASSERT_EQ(Index(d), taps[d] % 8) << "every tap lands";
            ASSERT_EQ(Shown(d), Index(d)) << "the dial points where it counts";
        }
        EXPECT_EQ(PlayCount("effect_dragButton"), int(c.taps.size()));
        EXPECT_FALSE(level->GameFinish());
        Sure();
        EXPECT_FLOAT_EQ(level->m_SureButtonTrigger->GetColor().a, 0.5f);
        EXPECT_TRUE(Played("effect_dragBoard"));
        ExpectWon(level);
        EXPECT_FLOAT_EQ(level->m_VenomBoxSheet->GetLocalPosition().x, 0) << "the lid covers the nozzle";
        for (auto& plate : level->m_DoorSheet) EXPECT_FLOAT_EQ(plate->GetLocalPosition().y, 140) << "the bars are up";
        EXPECT_TRUE(SoundManager::Instance()->m_ASEffect->IsPlaying()) << "the bars' stop spares the door's sound";
        EXPECT_FALSE(level->VenomBurst->IsEnabled());
    }
}

// Two dials turning at once: the first to stop must not free the button while the other is still
// between two marks (it would be judged a mark short).
TEST_F(Level7Test, AConfirmWhileADialStillTurnsDoesNothing) {
    // Thirteen taps leave the right top at 5 and the left bottom at 0, each one short, so the last
    // two turns can overlap.
    for (Dial d : {LT, LT, LT, RT, RT, RT, RT, RT, RB, RB, RB, RB, RB}) {
        TapDial(d);
        Seconds(0.25f);
    }
    TapDial(RT);  // its sixth
    // The one frame between the two taps makes the right top dial finish first, which is the
    // moment under test.
    Frames(1);
    TapDial(LB);  // 0.05 s later: its one turn, the last one missing
    int frames = 0;
    while (!Trigger(RT)->IsEnabled() && frames++ < 30) Frames(1);
    ASSERT_TRUE(Trigger(RT)->IsEnabled());
    ASSERT_FALSE(Trigger(LB)->IsEnabled()) << "the other dial still turns";
    EXPECT_EQ(Index(RT), 6);
    Sure();
    EXPECT_FALSE(level->GameFinish()) << "no verdict mid-turn";
    EXPECT_EQ(Count("failure"), 0);
    EXPECT_FLOAT_EQ(level->m_SureButtonTrigger->GetColor().a, 1) << "the button was not pressed";
    EXPECT_EQ(PlayCount("effect_dragButton"), 13 + 2);
    Seconds(0.1f);
    ASSERT_EQ(Index(LB), 1);
    // The same button now wins, so the ignored tap left nothing behind and both turns were
    // counted.
    Sure();
    ExpectWon(level);
}

// Reading anticlockwise turns each mark n into 8 - n, so 3, 6, 1, 5 become 5, 2, 7, 3, which is
// wrong on every dial.
TEST_F(Level7Test, AConfirmAtRestWithTheDialsWrongSpraysVenom) {
    struct Case {
        const char* what;
        std::vector<Dial> taps;
    } cases[] = {
        {"untouched", {}},
        {"the bottom right a mark short", {LT, LT, LT, RT, RT, RT, RT, RT, RT, LB, RB, RB, RB, RB}},
        {"the tablet read anticlockwise", {LT, LT, LT, LT, LT, RT, RT, LB, LB, LB, LB, LB, LB, LB, RB, RB, RB}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        for (Dial d : c.taps) {
            TapDial(d);
            Seconds(0.25f);
        }
        EXPECT_FALSE(level->VenomBurst->IsEnabled()) << "no spray before the confirm";
        Sure();
        EXPECT_TRUE(Played("effect_venom"));
        EXPECT_TRUE(level->VenomBurst->IsEnabled());
        Seconds(0.5f);
        EXPECT_FLOAT_EQ(level->VenomBurst->GetFillAmount(), 1);
        ExpectDied(level);
        EXPECT_FALSE(Played("effect_dragBoard"));
    }
}

}  // namespace
}  // namespace quelt::testing
