/*
 * Plays a level where pulling the wallpaper down far enough tears it and frees the door beneath,
 * while carrying a tool over a keg is fatal. Pull drives the paper, and Grip and ToolOf let one
 * test body serve hammer, shovel and spoon. A tool follows the finger that picked it up until that
 * finger lets go, after which tool and grip fall to rest together. Finger identity therefore
 * matters: the same path over the keg kills with a tool in hand and does nothing without one.
 */
#include "game/levels/Level9.h"

#include <numeric>
#include <vector>

#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

class Level9Test : public LevelTest {
public:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level9>(9);
        ASSERT_NE(level, nullptr);
    }
    Vector2 Grip(Level9::Tool t) const {
        // Positions are read at the moment of the call, so after a drop Grip gives the place where
        // the grip landed. A value other than Hammer or Shovel is taken as Spoon.
        engine::Image* g = t == Level9::Hammer ? level->m_HammerTrigger.Get()
                           : t == Level9::Shovel ? level->m_ShovelTrigger.Get()
                                                 : level->m_SpoonTrigger.Get();
        return WorldOf(g);
    }
    engine::RectTransform* ToolOf(Level9::Tool t) const {
        return t == Level9::Hammer ? level->m_Hammer.Get() : t == Level9::Shovel ? level->m_Shovel.Get() : level->m_Spoon.Get();
    }
    Vector2 Keg() const { return WorldOf(level->m_ExplosiveTrigger.Get()); }
    float Fill() const { return level->m_Wallpaper->GetFillAmount(); }
    // A pull down the wallpaper from high on it, one move a frame by each step (pixels); the
    // finger stays down where it ends.
    Vector2 Pull(const std::vector<float>& steps) {
        Vector2 at{200, 600};
        Press(0, at);
        // The assignment inside the call moves the finger and keeps the new point for the next
        // step; five steps of 100 end at y = 100, the point the caller then passes to Release.
        for (float s : steps) Move(0, at = at + Vector2{0, -s});
        return at;
    }
    Level9* level = nullptr;
};

TEST_F(Level9Test, HalfTheWallpaperPulledDownTearsItAndFreesTheDoor) {
    struct Case {
        const char* name;
        std::vector<float> steps;
        bool tears;
    };
    // The first four cases each add up to 500, the uneven one too (71 + 73 + 69 + 70 + 72 + 75 +
    // 70), so the size and number of events must not matter.
    const Case cases[] = {
        {"500 px in five events", {100, 100, 100, 100, 100}, true},
        {"500 px in one event", {500}, true},
        {"500 px in seven uneven events", {71, 73, 69, 70, 72, 75, 70}, true},
        {"500 px in 25 events", std::vector<float>(25, 20), true},  // adds up to just above the line
        {"400 px", {100, 100, 100, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Tap(0, WorldOf(level->m_DoorClose.Get()));  // papered over: the door does not answer yet
        EXPECT_EQ(Count("success"), 0);
        Vector2 end = Pull(c.steps);
        if (!c.tears) {
            float pulled = std::accumulate(c.steps.begin(), c.steps.end(), 0.f);
            EXPECT_NEAR(Fill(), 1 - pulled * Level9::kFillPerPixel, 1e-4f) << "follows the pull";
            // The cover's height is linear in the fill: a full paper gives 0.5 * 2188 - 274 = 820,
            // the same rest height that is expected after the spring back below.
            EXPECT_NEAR(level->m_WallpaperMoveCover1->GetLocalPosition().y, (Fill() - 0.5f) * 2188 - 274, 0.01f);
            Release(0, end);
            Seconds(0.25f);
            EXPECT_FLOAT_EQ(Fill(), 1) << "springs back within 0.2 s";
            EXPECT_FLOAT_EQ(level->m_WallpaperMoveCoverMask->GetFillAmount(), 1);
            EXPECT_FLOAT_EQ(level->m_WallpaperMoveCover1->GetLocalPosition().y, 820);
            EXPECT_TRUE(level->m_WallpaperTrigger->IsEnabled());
            EXPECT_FALSE(level->m_DoorTrigger->IsEnabled());
            EXPECT_FALSE(Played("effect_tear"));
            Tap(0, WorldOf(level->m_DoorClose.Get()));
            EXPECT_EQ(Count("success") + Count("failure"), 0);
            continue;
        }
        EXPECT_TRUE(Played("effect_tear"));
        Release(0, end);
        // The tear happens during the pull and leaves the fill at a fixed value, so neither the
        // release nor the next 0.6 seconds may change it.
        EXPECT_FLOAT_EQ(Fill(), Level9::kTearFill);
        EXPECT_FALSE(level->m_WallpaperTrigger->IsEnabled());
        EXPECT_FALSE(level->m_WallpaperMoveCover1->GetGameObject()->ActiveSelf());
        EXPECT_TRUE(level->m_FallWallpaper->IsEnabled());
        Seconds(0.6f);
        EXPECT_FLOAT_EQ(Fill(), Level9::kTearFill) << "torn paper does not spring back";
        Tap(0, WorldOf(level->m_DoorClose.Get()));
        ExpectWon(level);
    }
}

TEST_F(Level9Test, AToolCarriedOverTheKegSetsItOff) {
    for (Level9::Tool t : {Level9::Hammer, Level9::Shovel, Level9::Spoon}) {
        SCOPED_TRACE(int(t));
        TearDown();
        SetUp();
        // Coming from the tool's own side keeps the first drag from crossing the keg, so the
        // failure can be tied to the final approach.
        float side = Grip(t).x < Keg().x ? -300 : 300;  // beside the keg, on the tool's own side
        DragAndHold(0, Grip(t), Keg() + Vector2{side, 0}, 10 * kFrame);
        ASSERT_TRUE(level->IsHold(t));
        EXPECT_NEAR(WorldOf(ToolOf(t)).x, Keg().x + side, 0.5f) << "the tool follows its finger";
        EXPECT_EQ(Count("failure"), 0);
        // Six moves bring the finger from 300 away to the centre, 50 at a time; the keg may go off
        // on the way but must count one failure.
        for (int i = 1; i <= 6; ++i) Move(0, Keg() + Vector2{side * (1 - i / 6.f), 0});
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_TRUE(Played("effect_bigExplode"));
        EXPECT_TRUE(level->m_ExplosiveEffect->IsEnabled());
        ExpectDied(level);
    }
}

// Only the finger that carries a tool brings it into the keg; any other finger crossing it, even
// one pressed on the carried tool's parked grip, does nothing.
TEST_F(Level9Test, AFingerWithoutAToolCrossesTheKegSafely) {
    struct Case {
        const char* name;
        bool toolHeld;        // finger 0 holds the hammer away from the keg meanwhile
        bool fromParkedGrip;  // finger 1 starts on the carried hammer's grip
    };
    const Case cases[] = {
        {"no tool held", false, false},
        {"another finger holds a tool", true, false},
        {"starting on the carried tool's grip", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Vector2 away{-380, 200};
        if (c.toolHeld) DragAndHold(0, Grip(Level9::Hammer), away, 10 * kFrame);
        Vector2 from = c.fromParkedGrip ? Grip(Level9::Hammer) : Keg() + Vector2{-320, 0};
        Vector2 to = Keg() + Vector2{320, 0};
        Press(1, from);
        // From 320 left of the keg to 320 right, twelve moves are about 53 pixels each and the
        // sixth lands on the keg's centre, so the finger does not jump over it.
        for (int i = 1; i <= 12; ++i) Move(1, from + (to - from) * (i / 12.f));
        Release(1, to);
        EXPECT_EQ(Count("failure"), 0);
        EXPECT_FALSE(Played("effect_bigExplode"));
        if (c.toolHeld) {
            EXPECT_TRUE(level->IsHold(Level9::Hammer));
            EXPECT_NEAR(WorldOf(level->m_Hammer.Get()).x, away.x, 0.5f) << "the hammer stays with its own finger";
            Release(0, away);
            EXPECT_FALSE(level->IsHold(Level9::Hammer));
        }
        EXPECT_FLOAT_EQ(Fill(), 1);
    }
}

TEST_F(Level9Test, ADroppedToolFallsToItsPlaceWithItsGrip) {
    struct Case {
        const char* name;
        float dropY;  // world y where the finger lets go
        bool landsAtOnce;
    };
    const Case cases[] = {
        {"from high on the wall", 0, false},
        {"below the line the fall is timed from", -800, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Vector2 drop{400, c.dropY};  // straight up or down from where it lies, clear of the keg
        DragAndHold(0, Grip(Level9::Shovel), drop, 10 * kFrame);
        // Read before the release, because the fall starts there and its duration depends on this
        // height.
        float localY = level->m_Shovel->GetLocalPosition().y;
        Release(0, drop);
        EXPECT_FALSE(level->IsHold(Level9::Shovel));
        float rest = Level9::kRest[Level9::Shovel];
        if (c.landsAtOnce) {
            Frames(1);
        } else {
            // Fall time is the height above kFallFrom over a constant speed, so a drop from below
            // kFallFrom leaves no time at all and lands at once.
            float seconds = (localY - Level9::kFallFrom) / Level9::kFallSpeed;
            Seconds(seconds * 0.8f);
            EXPECT_GT(level->m_Shovel->GetLocalPosition().y, rest + 1) << "still falling";
            // Four fifths of the time must leave the tool above its rest; the last fifth plus 0.05
            // seconds must bring it down.
            Seconds(seconds * 0.2f + 0.05f);
        }
        EXPECT_FLOAT_EQ(level->m_Shovel->GetLocalPosition().y, rest);
        EXPECT_FLOAT_EQ(level->m_Shovel->GetLocalEulerAngles().z, 0);
        EXPECT_EQ(WorldOf(level->m_ShovelTrigger.Get()), WorldOf(level->m_Shovel.Get())) << "the grip lies with it";
        // Picked up again where it landed.
        DragAndHold(0, Grip(Level9::Shovel), Grip(Level9::Shovel) + Vector2{0, 120}, 4 * kFrame);
        EXPECT_TRUE(level->IsHold(Level9::Shovel));
        EXPECT_EQ(Count("failure"), 0);
    }
}

}  // namespace
}  // namespace quelt::testing
