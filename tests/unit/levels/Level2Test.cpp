/*
 * Plays a level in which a ring must be pulled to put out a fire before the door's handle can be
 * used. A long enough pull ends the fire at the release, smog then covers the handle while it
 * cools, and about five seconds later a tap on it wins. Touching the fire, or the handle while it
 * is hot, kills. The waits in the tests follow this sequence, so a change to the level's delays
 * has to be matched here.
 */
#include "game/levels/Level2.h"

#include "game/core/AppConst.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level2Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level2>(2);
        ASSERT_NE(level, nullptr);
        ring = WorldOf(level->m_Rings.Get());
        handle = WorldOf(level->m_HandleTrigger.Get()) + Vector2{70, 0};  // on the lever
    }
    float RingY() const { return level->m_Rings->GetLocalPosition().y; }
    // True only with the trigger and all the flames on. One of them going out is enough to make it
    // false, which is why the trigger is also checked by itself after the pull.
    bool Burning() const {
        for (auto& f : level->m_Fire)
            if (!f->IsEnabled()) return false;
        return level->m_FireTrigger->IsEnabled();
    }
    // One drag straight down by `pixels`, released at the end.
    void Pull(float pixels) {
        Drag(0, ring, ring + Vector2{0, -pixels}, pixels / 20 * kFrame);  // 20 a frame
    }
    Level2* level = nullptr;
    Vector2 ring, handle;
};

TEST_F(Level2Test, PullingTheRingCoolingAndTappingTheHandleOpensTheDoor) {
    EXPECT_FLOAT_EQ(RingY(), Level2::kRingRest.y);
    EXPECT_FLOAT_EQ(level->m_Rings->GetLocalPosition().x, Level2::kRingRest.x);
    EXPECT_EQ(LoopClip(), "effect_fire") << "from 1 s on";
    // The finger goes to 422 - 300 = 122, but the ring stops at its limit.
    DragAndHold(0, ring, ring + Vector2{0, -300}, 15 * kFrame);
    EXPECT_FLOAT_EQ(RingY(), Level2::kRingLowest) << "stops at 230 however far the finger goes";
    EXPECT_FALSE(level->m_RingsTrigger->GetRaycastTarget());
    EXPECT_TRUE(Burning()) << "the fire goes out when the drag ends";
    Release(0);
    EXPECT_TRUE(Played("effect_selectorSwitch"));
    EXPECT_EQ(LoopClip(), "");
    Seconds(0.3f);  // the ring slides back in 0.23 s
    EXPECT_FLOAT_EQ(RingY(), Level2::kRingRest.y);
    EXPECT_FALSE(Burning());
    EXPECT_FALSE(level->m_FireTrigger->IsEnabled());
    EXPECT_TRUE(level->m_Smog->IsEnabled());
    EXPECT_TRUE(Played("effect_cooling"));
    // With the 0.3 s before, this is 4.9 s after the release. The next wait makes it 5.2 s, so the
    // change from the hot trigger to the usable one must fall between the two.
    Seconds(4.6f);
    EXPECT_TRUE(level->m_ThermalHandleTrigger->IsEnabled()) << "still hot";
    EXPECT_FALSE(level->m_HandleTrigger->IsEnabled());
    Seconds(0.3f);
    EXPECT_FALSE(level->m_ThermalHandleTrigger->IsEnabled());
    EXPECT_FALSE(level->m_Smog->IsEnabled());
    EXPECT_TRUE(level->m_HandleTrigger->IsEnabled());
    EXPECT_NEAR(level->m_ThermalHandle->GetColor().a, 0, 0.01f);
    EXPECT_EQ(Count("success"), 0);
    Tap(0, handle);
    EXPECT_EQ(Count("success"), 1);
    Frames(1);
    EXPECT_TRUE(DoorOpen(level)) << "at once";
    ExpectWon(level);
    EXPECT_EQ(SaveOnDisk(AppConst::KeyPassCount), "1");
}

TEST_F(Level2Test, AShortPullOnlySlidesTheRingBack) {
    // Leaves the ring at 322, not low enough, so it can still be grabbed. The second pull reaches
    // 262, which puts the limit for a full pull between these heights.
    Pull(100);
    EXPECT_TRUE(level->m_RingsTrigger->GetRaycastTarget());
    Seconds(1.5f);
    EXPECT_FLOAT_EQ(RingY(), Level2::kRingRest.y);
    EXPECT_TRUE(Burning());
    EXPECT_FALSE(level->m_Smog->IsEnabled());
    Pull(160);  // 422 - 160 = 262: far enough
    Seconds(0.5f);
    EXPECT_FALSE(Burning());
}

TEST_F(Level2Test, DeathsByFire) {
    struct Case {
        const char* name;
        bool cooling;  // pull first and touch the handle while it cools; else touch the fire
    };
    for (Case c : {Case{"a tap on the fire", false}, Case{"a tap on the handle while it cools", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Read after SetUp, because the level has just been replaced.
        Vector2 at = WorldOf(level->m_FireTrigger.Get());
        if (c.cooling) {
            Pull(260);
            // Well inside the five seconds of cooling, so the smog is still there.
            Seconds(2);
            ASSERT_TRUE(level->m_Smog->IsEnabled());
            at = handle;
        }
        Tap(0, at);
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_TRUE(Played("effect_burning"));
        EXPECT_EQ(LoopClip(), "");
        ASSERT_TRUE(level->m_FireHit->IsEnabled());
        EXPECT_NEAR(WorldOf(level->m_FireHit.Get()).x, at.x, 0.5f);
        EXPECT_NEAR(WorldOf(level->m_FireHit.Get()).y, at.y, 0.5f);
        // Runs past the moment at which cooling would have swapped the triggers, to show that the
        // death stopped it.
        Seconds(5);
        EXPECT_FALSE(level->m_HandleTrigger->IsEnabled()) << "nothing opens after the end";
        ExpectDied(level);
    }
}

}  // namespace
}  // namespace quelt::testing
