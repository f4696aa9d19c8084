#include "game/levels/Level13.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/ui/Graphic.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

class Level13Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level13>(13);
        ASSERT_NE(level, nullptr);
        // The drifts come from the game's seeded random source.
        engine::Random::InitState(1313);
    }
    float X(int clip) const { return level->m_Clip[size_t(clip)]->GetLocalPosition().x; }
    float T() const { return level->Temperature(); }
    int Home() const {
        int n = 0;
        for (size_t i = 0; i < level->m_Clip.size(); ++i) n += X(int(i)) >= Level13::kHome ? 1 : 0;
        return n;
    }
    // Puts the mercury at `t` and holds it there: no drift, no control in use.
    void Hold(float t) {
        level->m_ThermometerY = 0;
        level->m_ThermometerMark->SetLocalPosition({0, t, 0});
    }
    void Fan() { Tap(0, WorldOf(level->m_Fan.Get())); }
    void Valve() { Tap(0, WorldOf(level->m_N2Valve.Get())); }
    Level13* level = nullptr;
};

TEST_F(Level13Test, SixClipsStartOpenAndTheMercuryFallsOnItsOwn) {
    ASSERT_EQ(level->m_Clip.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(X(i), 0) << i;
    EXPECT_LE(level->m_ThermometerY, -80) << "the first drift cools";
    EXPECT_GE(level->m_ThermometerY, -120);
    EXPECT_EQ(LoopClip(), "effect_gear");
    // It has fallen from its start (-150, the stop band) to the floor of the scale.
    EXPECT_FLOAT_EQ(T(), Level13::kFloor);
}

// The clip in work moves at v = (t + 240) / 240 x 34.8 a second in the working band: a little
// under 87 / v from open to home (2.4 s at 0, half that at 240), as each frame's slide aims at 88
// and so hurries over the last units: (87 - ln 88) / v.
TEST_F(Level13Test, TheClipSpeedFollowsTheTemperature) {
    auto seconds = [](float t) { return (87 - std::log(88.f)) / ((t + 240) / 240 * 34.8f); };
    struct Case {
        float t;
        float seconds;  // from open to home
    } cases[] = {{0, seconds(0)}, {240, seconds(240)}, {-60, seconds(-60)}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.t);
        TearDown();
        SetUp();
        Hold(c.t);
        Frames(1);
        int frames = 0;
        while (X(0) < Level13::kHome && frames < 600) {
            Frames(1);
            ++frames;
        }
        EXPECT_NEAR(frames * kFrame, c.seconds, 2 * kFrame);
        EXPECT_FLOAT_EQ(T(), c.t) << "no drift, no control: the mercury stays";
        Frames(1);
        EXPECT_LT(X(1), 3) << "then the next clip starts";
        EXPECT_GT(X(1), 0);
    }
}

TEST_F(Level13Test, ColdStopsTheClipsAndColderSlidesThemBackOneAtATime) {
    // Two clips home and a third half way, then the stop band: nothing moves.
    level->m_Clip[0]->SetLocalPosition({88, 0, 0});
    level->m_Clip[1]->SetLocalPosition({88, 0, 0});
    level->m_Clip[2]->SetLocalPosition({40, 0, 0});
    Hold(-150);
    Seconds(1);
    EXPECT_FLOAT_EQ(X(2), 40);
    EXPECT_EQ(Home(), 2);
    // Below -235 the clip in work goes back first, then the one before it.
    Hold(-250);
    Seconds(0.3f);
    EXPECT_LT(X(2), 40);
    EXPECT_FLOAT_EQ(X(1), 88) << "not before clip 2 is open";
    Seconds(3);
    EXPECT_LE(X(2), 1);
    EXPECT_LT(X(1), Level13::kHome) << "then clip 1";
    Seconds(6);
    for (int i = 0; i < 3; ++i) EXPECT_LE(X(i), 1) << i;
    EXPECT_EQ(Count("failure") + Count("success"), 0);
}

// Doing nothing: the mercury falls by itself out of the working band; below -120 the clip in work
// stops where it is, below -235 it slides back.
TEST_F(Level13Test, DoingNothingStopsTheClipsAndThenSlidesThemBack) {
    level->m_ThermometerMark->SetLocalPosition({0, 150, 0});
    float stoppedAt = -1;
    bool stoppedSeen = false, backSeen = false;
    for (int f = 0; f < 60 * 12; ++f) {
        float before = X(0);
        Frames(1);
        if (T() < Level13::kWork && T() > Level13::kSlideBack + 2) {
            if (stoppedAt < 0) stoppedAt = X(0);
            else EXPECT_FLOAT_EQ(X(0), stoppedAt) << "stands still at " << T();
            stoppedSeen = true;
        }
        if (T() < Level13::kSlideBack - 2 && X(0) < before) backSeen = true;
        if (T() > Level13::kWork + 2) EXPECT_GE(X(0), before) << "moves home at " << T();
    }
    EXPECT_GT(stoppedAt, 5) << "clip 0 got some way while the mercury was in the band";
    EXPECT_TRUE(stoppedSeen);
    EXPECT_TRUE(backSeen);
    EXPECT_LE(X(0), 1);
    EXPECT_FLOAT_EQ(T(), Level13::kFloor);
    EXPECT_EQ(Count("failure") + Count("success"), 0);
}

// The bellows heat by 120 a second and the cold tank cools by 120, each with a fresh random
// drift of 80 to 120 either way every second.
TEST_F(Level13Test, TheControlsSetTheRates) {
    Fan();
    EXPECT_TRUE(Played("effect_burning"));
    for (int s = 0; s < 4; ++s) {
        float r = level->Rate();
        EXPECT_TRUE((r >= 0 && r <= 40) || (r >= 200 && r <= 240)) << r;
        float before = T();
        Frames(1);
        if (T() > Level13::kFloor) EXPECT_NEAR(T() - before, r * kFrame, 0.01f) << "the mercury moves at the rate";
        Seconds(1);
        if (level->GameFinish()) break;
    }
    if (level->GameFinish()) return;
    Valve();
    EXPECT_TRUE(Played("effect_cooling2"));
    for (int s = 0; s < 3; ++s) {
        float r = level->Rate();
        EXPECT_TRUE((r >= -240 && r <= -200) || (r >= -40 && r <= 0)) << r;
        Seconds(1);
    }
}

TEST_F(Level13Test, HeatingAloneBurstsTheBoilerAt310) {
    Fan();
    // The mercury as each of the last two frames left it: the frame after it reaches 310 kills.
    float before = T(), last = T();
    int frames = 0;
    while (Count("failure") == 0 && frames < 60 * 40) {
        // The bellows again whenever they take a tap: heating and nothing else.
        if (level->m_Fan->GetRaycastTarget()) Fan();
        before = last;
        last = T();
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(Count("failure"), 1);
    EXPECT_GE(last, Level13::kBurst);
    EXPECT_LT(before, Level13::kBurst) << "killed in the first frame that saw it there";
    EXPECT_FLOAT_EQ(T(), last) << "the mercury stops";
    EXPECT_LT(Home(), 6) << "before the last clip";
    EXPECT_TRUE(Played("effect_air"));
    EXPECT_TRUE(level->m_SteamExplosion->IsEnabled());
    EXPECT_EQ(LoopClip(), "");
    ExpectDied(level);
}

// The player's loop: the bellows below 0, the cold tank above 200.
TEST_F(Level13Test, KeepingTheMercuryInTheBandBringsEveryClipHome) {
    int frames = 0;
    bool heating = false;
    while (Count("success") == 0 && Count("failure") == 0 && frames < 60 * 60) {
        if (!heating && T() < 0 && level->m_Fan->GetRaycastTarget()) {
            Fan();
            heating = true;
        } else if (heating && T() > 200 && level->m_N2Valve->GetRaycastTarget()) {
            Valve();
            heating = false;
        } else {
            bool allHome = Home() == 6;
            Frames(1);
            if (allHome) {
                EXPECT_EQ(Count("success"), 1) << "in the frame after the last clip arrived";
            }
        }
        ++frames;
    }
    ASSERT_EQ(Count("success"), 1);
    EXPECT_EQ(Count("failure"), 0);
    EXPECT_EQ(Home(), 6);
    EXPECT_EQ(level->m_IndexClip, 6);
    for (auto& hole : level->m_Hole) EXPECT_FALSE(hole->IsEnabled());
    EXPECT_FALSE(level->m_Fan->IsEnabled());
    EXPECT_EQ(LoopClip(), "");
    ExpectWon(level);
}

// The frame the last clip is home ends at the door: no clip past the last is looked at, and a
// mercury at the burst mark in that same frame kills nobody.
TEST_F(Level13Test, TheLastClipHomeWinsOverABurstInTheSameFrame) {
    for (auto& clip : level->m_Clip) clip->SetLocalPosition({88, 0, 0});
    level->m_ThermometerMark->SetLocalPosition({0, 330, 0});
    Frames(1);
    EXPECT_EQ(Count("success"), 1);
    EXPECT_EQ(Count("failure"), 0);
    EXPECT_FALSE(Played("effect_air"));
    EXPECT_FALSE(level->m_SteamExplosion->IsEnabled());
    Seconds(1);
    EXPECT_EQ(Count("failure"), 0);
    ExpectWon(level);
}

}  // namespace
}  // namespace quelt::testing
