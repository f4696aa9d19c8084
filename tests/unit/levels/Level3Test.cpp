/*
 * Carries loose gears between numbered slots and checks what the drive gear on the right then
 * turns. A chain that turns the left gear counter-clockwise opens the door, and one that turns it
 * clockwise releases the flywheel. Neighbours turn opposite ways, so the number of contacts
 * decides: four win, three kill. Besides the level's own state, the tests measure the drawn gears,
 * to see that their distances and teeth fit while they turn.
 */
#include "game/levels/Level3.h"

#include <cmath>

#include "game/core/AppConst.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;
using Gear = Level3::Gear;

class Level3Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level3>(3);
        ASSERT_NE(level, nullptr);
        // Slot indexes the list without a check, and the tests use slots 0 to 5.
        ASSERT_GE(level->m_GearFixPoint.size(), 6u);
    }
    Vector2 Slot(int i) const { return WorldOf(level->m_GearFixPoint[i].Get()); }
    // The holder is what the finger grabs and what sits in a slot; Pic gives the drawn gear that
    // turns. Any gear but Big and Small1 yields small gear 2's holder, so this is not for the
    // fixed left gear.
    engine::RectTransform* Holder(Gear g) const {
        return g == Gear::Big ? level->m_UnfixedBigGearTrigger.Get()
             : g == Gear::Small1 ? level->m_UnfixedSamllGear1Trigger.Get()
                                 : level->m_UnfixedSamllGear2Trigger.Get();
    }
    // Picks the gear up where it lies, carries it to `to` and lets go; waits out the snap.
    void Carry(Gear g, Vector2 to) {
        // Read at the time of the call, so a gear can be carried on from a slot or from wherever
        // it was left.
        Vector2 from = WorldOf(Holder(g));
        // Stops 30 above the target; the separate move then puts the finger exactly on it before
        // the release.
        DragAndHold(0, from, to + Vector2{0, 30}, 4 * kFrame);
        Move(0, to);
        Release(0);
        Seconds(0.6f);
    }
    // How far two gears are from meshing, in parts of a tooth: 0 when a tooth of one sits in the
    // middle of a gap of the other. Angles are as drawn, tooth 0 pointing up at angle 0.
    static float MeshError(engine::Component* a, int na, engine::Component* b, int nb) {
        Vector2 pa = WorldOf(a), pb = WorldOf(b);
        float phi = std::atan2(pb.y - pa.y, pb.x - pa.x) * 180 / float(M_PI);
        float ta = a->GetTransform()->GetEulerAngles().z, tb = b->GetTransform()->GetEulerAngles().z;
        // Each product counts teeth from tooth 0 to the point of contact; b sees a from the
        // opposite side, hence +90. Meshed gears turn opposite ways at speeds inverse to their
        // teeth, so the sum stays constant, and it must be a whole number and a half. With b
        // straight to the right, 16 and 12 teeth and both angles 0, the sum is -1 and the error
        // 0.5, tooth on tooth. Turning b by 15, half a tooth, gives -1.5 and error 0.
        float v = ((phi - 90 - ta) * na + (phi + 90 - tb) * nb) / 360 - 0.5f;
        return std::fabs(v - std::round(v));
    }
    static float CentreError(engine::Component* a, int na, engine::Component* b, int nb) {
        Vector2 d = WorldOf(a) - WorldOf(b);
        // For 16 and 12 teeth the centres belong 6 x 28 = 168 apart.
        return std::fabs(std::sqrt(d.x * d.x + d.y * d.y) - 6.f * float(na + nb));  // pitch radius = 6 x teeth
    }
    struct Pair {
        engine::Component* a;
        int na;
        engine::Component* b;
        int nb;
    };
    // Both checks are needed: teeth can line up in angle while the gears stand too far apart, and
    // the other way round.
    void ExpectMeshed(const std::vector<Pair>& pairs) {
        for (auto& p : pairs) {
            SCOPED_TRACE(p.a->GetGameObject()->GetName() + " / " + p.b->GetGameObject()->GetName());
            EXPECT_LT(CentreError(p.a, p.na, p.b, p.nb), 2.f);
            EXPECT_LT(MeshError(p.a, p.na, p.b, p.nb), 0.08f);
        }
    }
    engine::Component* Pic(Gear g) const {
        switch (g) {
            case Gear::Big: return level->m_UnfixedBigGear.Get();
            case Gear::Small1: return level->m_UnfixedSamllGear1.Get();
            case Gear::Small2: return level->m_UnfixedSamllGear2.Get();
            default: return level->m_LeftFixGear.Get();
        }
    }
    Level3* level = nullptr;
};

TEST_F(Level3Test, StartsWithTheBigGearInSlotOneAndASmallOneInSlotFive) {
    EXPECT_EQ(level->BigIndex(), 1);
    EXPECT_EQ(level->SmallIndex1(), 5);
    // -1 stands for a gear that is in no slot.
    EXPECT_EQ(level->SmallIndex2(), -1);
    EXPECT_NEAR((WorldOf(Holder(Gear::Big)) - Slot(1)).Magnitude(), 0, 0.5f);
    EXPECT_NEAR((WorldOf(Holder(Gear::Small1)) - Slot(5)).Magnitude(), 0, 0.5f);
    float before = level->m_RightFixGear->GetEulerAngles().z;
    Seconds(1.1f);
    // 1.1 s at 90 degrees a second is 99.
    EXPECT_NEAR(level->m_RightFixGear->GetEulerAngles().z, before + 99, 2) << "the drive gear turns by itself, 90 a second";
    EXPECT_EQ(LoopClip(), "effect_gear");
}

TEST_F(Level3Test, BothOrdersOfTheSmallGearsOpenTheDoor) {
    // The winning chain runs from the drive gear through slots 0, 1 and 2 to the left gear. Both
    // orders must end alike, as the level has to look at the whole chain again after each drop.
    for (bool slotZeroFirst : {true, false}) {
        SCOPED_TRACE(slotZeroFirst ? "slot 0, then slot 2" : "slot 2, then slot 0");
        TearDown();
        SetUp();
        if (slotZeroFirst) {
            Carry(Gear::Small2, Slot(0));
            EXPECT_EQ(level->SmallIndex2(), 0);
            EXPECT_TRUE(level->IsTurning(Gear::Small2));
            EXPECT_TRUE(level->IsTurning(Gear::Big)) << "the big gear in slot 1 is driven";
            EXPECT_FALSE(level->IsTurning(Gear::Left));
            EXPECT_EQ(Count("success"), 0);
            Carry(Gear::Small1, Slot(2));
        } else {
            Carry(Gear::Small1, Slot(2));
            EXPECT_EQ(level->SmallIndex1(), 2);
            // The big gear beside it is not driven while slot 0 is empty, so slot 2 stands still
            // too.
            EXPECT_FALSE(level->IsTurning(Gear::Small1));
            Carry(Gear::Small2, Slot(0));
        }
        EXPECT_EQ(Count("success"), 1);
        EXPECT_EQ(Count("failure"), 0);
        EXPECT_TRUE(level->IsTurning(Gear::Left));
        EXPECT_TRUE(level->m_Click->IsEnabled());
        EXPECT_FALSE(DoorOpen(level));
        Seconds(1);
        float left = level->m_LeftFixGear->GetEulerAngles().z;
        Frames(6);
        // Adding 360 before the remainder keeps a turn past zero positive: from 355 to 4 gives 9.
        // The left gear has 16 teeth like the drive gear, so it turns at the same 90 a second, 9
        // degrees in 6 frames.
        float turned = std::fmod(level->m_LeftFixGear->GetEulerAngles().z - left + 360, 360.f);
        EXPECT_NEAR(turned, 9, 1) << "the left gear turns counter-clockwise, a turn in 4 s";
        // In slot order: slot 0 holds small gear 2, slot 2 small gear 1.
        ExpectMeshed({{level->m_RightFixGear.Get(), 16, Pic(Gear::Small2), 12},
                      {Pic(Gear::Small2), 12, Pic(Gear::Big), 24},
                      {Pic(Gear::Big), 24, Pic(Gear::Small1), 12},
                      {Pic(Gear::Small1), 12, Pic(Gear::Left), 16}});
        Seconds(1.2f);
        EXPECT_TRUE(DoorOpen(level)) << "2 s after the success";
        ExpectWon(level);
        EXPECT_EQ(SaveOnDisk(AppConst::KeyPassCount), "1");
    }
}

TEST_F(Level3Test, ClockwiseChainsReleaseTheFlywheel) {
    struct Case {
        const char* name;
        bool bigToFour;  // else: big gear to slot 3, then a small gear to slot 0
    };
    for (Case c : {Case{"big gear to slot 4 with slot 5 filled", true}, Case{"big gear in slot 3 driven from slot 0", false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.bigToFour) {
            // Slot 4 touches the drive gear directly, and small gear 1 already waits in slot 5, so
            // this one move completes a chain of three contacts.
            Carry(Gear::Big, Slot(4));
        } else {
            Carry(Gear::Big, Slot(3));
            EXPECT_EQ(level->BigIndex(), 3);
            EXPECT_EQ(Count("failure"), 0) << "nothing drives it yet";
            EXPECT_FALSE(level->IsTurning(Gear::Big));
            // The chain is now slot 0, slot 3 and the left gear, again three contacts.
            Carry(Gear::Small2, Slot(0));
        }
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_TRUE(Played("effect_frisbee"));
        EXPECT_TRUE(level->m_ExitOpen->IsEnabled());
        EXPECT_TRUE(level->m_RotatingFlywheel->IsEnabled());
        EXPECT_TRUE(level->IsTurning(Gear::Left));
        Seconds(0.1f);
        float left = level->m_LeftFixGear->GetEulerAngles().z;
        Frames(6);
        // The difference is taken the other way round from the winning test, so that a clockwise
        // turn comes out positive.
        float turned = std::fmod(left - level->m_LeftFixGear->GetEulerAngles().z + 360, 360.f);
        EXPECT_NEAR(turned, 9, 1) << "the left gear turns clockwise";
        if (c.bigToFour)
            ExpectMeshed({{level->m_RightFixGear.Get(), 16, Pic(Gear::Big), 24},
                          {Pic(Gear::Big), 24, Pic(Gear::Small1), 12},
                          {Pic(Gear::Small1), 12, Pic(Gear::Left), 16}});
        else
            ExpectMeshed({{level->m_RightFixGear.Get(), 16, Pic(Gear::Small2), 12},
                          {Pic(Gear::Small2), 12, Pic(Gear::Big), 24},
                          {Pic(Gear::Big), 24, Pic(Gear::Left), 16}});
        Seconds(0.5f);
        EXPECT_NEAR(level->m_RotatingFlywheel->GetTransform()->GetLocalScale().x, 5, 0.01f);
        EXPECT_EQ(LoopClip(), "");
        ExpectDied(level);
    }
}

TEST_F(Level3Test, TheBigGearInSlotFourAloneOnlyTurnsUntilSlotFiveIsFilled) {
    Carry(Gear::Small1, Slot(2));  // slot 5 empty now
    Carry(Gear::Big, Slot(4));
    EXPECT_EQ(level->BigIndex(), 4);
    // Driven directly, but with slot 5 empty nothing passes the motion on to the left gear, so
    // neither ending comes.
    EXPECT_TRUE(level->IsTurning(Gear::Big));
    EXPECT_EQ(Count("failure"), 0);
    Carry(Gear::Small2, Slot(5));
    EXPECT_EQ(Count("failure"), 1);
}

TEST_F(Level3Test, PickingUpTheSlotZeroGearStopsWhatItDrove) {
    Carry(Gear::Small2, Slot(0));
    ASSERT_TRUE(level->IsTurning(Gear::Big));
    // The finger stays down through the checks: the slot is freed and the chain stops when the
    // gear is lifted, not when it is let go.
    DragAndHold(0, Slot(0), Slot(0) + Vector2{40, 200}, kFrame);
    EXPECT_EQ(level->SmallIndex2(), -1);
    EXPECT_FALSE(level->IsTurning(Gear::Small2));
    EXPECT_FALSE(level->IsTurning(Gear::Big));
    EXPECT_FALSE(level->IsTurning(Gear::Left));
    Release(0);
}

TEST_F(Level3Test, AGearDroppedAwayFromEveryFreeSlotStaysLoose) {
    // A free spot on the wall, beyond the snapping distance of the free slots.
    Vector2 far{300, 60};
    Carry(Gear::Small2, far);
    EXPECT_EQ(level->SmallIndex2(), -1);
    EXPECT_NEAR((WorldOf(Holder(Gear::Small2)) - far).Magnitude(), 0, 0.5f);
    // Near (within the snapping radius) but not on a slot: it snaps in.
    Carry(Gear::Small2, Slot(0) + Vector2{50, -30});
    EXPECT_EQ(level->SmallIndex2(), 0);
    EXPECT_NEAR((WorldOf(Holder(Gear::Small2)) - Slot(0)).Magnitude(), 0, 0.5f);
    // An occupied slot is not a target: dropped on slot 1 (the big gear's) it stays loose.
    Carry(Gear::Small1, Slot(1));
    // Lifting the gear had already emptied slot 5, and it does not go back there.
    EXPECT_EQ(level->SmallIndex1(), -1);
}

}  // namespace
}  // namespace quelt::testing
