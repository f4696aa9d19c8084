#include "game/levels/Level10.h"

#include <cmath>
#include <string>

#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

class Level10Test : public LevelTest {
public:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level10>(10);
        ASSERT_NE(level, nullptr);
    }
    SwitchSprit& Display(int k) const {
        SwitchSprit* d[] = {level->m_SwitchSprit1.Get(), level->m_SwitchSprit2.Get(), level->m_SwitchSprit3.Get()};
        return *d[k];
    }
    // The light display k shows now, -1 for none, as the player sees it.
    int Shown(int k) const {
        auto& lights = Display(k).swicthGos;
        for (size_t j = 0; j < lights.size(); ++j)
            if (lights[j]->ActiveInHierarchy()) return int(j);
        return -1;
    }
    // The light display k shows at `t` seconds after the level started, from its settings.
    int Timetable(int k, double t) const {
        const SwitchSprit& d = Display(k);
        if (t < d.startTime) return -1;
        return int(std::floor((t - d.startTime) / d.intervalTime)) % int(d.swicthGos.size());
    }
    // The level's start on the LevelTime clock, from the last display's first light.
    double WaitForTheLastFirstLight() {
        while (Shown(2) < 0) Frames(1);
        return LevelTime() - Display(2).startTime;
    }
    void Pick(int display, int light) {
        Tap(0, "Group" + std::to_string(display + 1) + "/Key" + std::to_string(light + 1));
    }
    void Confirm() { Tap(0, "Sure/Pressed"); }
    void ExpectLaser() {
        EXPECT_TRUE(Played("effect_error"));
        EXPECT_FALSE(Played("effect_laser1")) << "the laser waits 0.3 s";
        Seconds(0.35f);
        EXPECT_TRUE(Played("effect_laser1"));
        Seconds(0.3f);
        EXPECT_FLOAT_EQ(level->m_LightEffect->GetFillAmount(), 1);
        ExpectDied(level);
    }
    Level10* level = nullptr;
};

// Every combination the displays show together is on long enough to confirm in (0.5 s or more),
// and a pick from the timetable confirmed in its window wins; a changed pick counts as the last.
TEST_F(Level10Test, PicksFromTheTimetableConfirmedInTimeWin) {
    struct Case {
        const char* what;
        double at;  // seconds after the level started, inside a window of the timetable
        bool changeFirst;
    } cases[] = {
        {"all three on their first light", 4.5, false},
        {"the first ahead by one", 5.5, false},
        {"the first two ahead", 6.5, false},
        {"a later round, picks changed first", 10.5, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const double start = WaitForTheLastFirstLight();
        int want[3];
        for (int k = 0; k < 3; ++k) {
            want[k] = Timetable(k, c.at);
            ASSERT_GE(want[k], 0);
            for (double d : {-0.25, 0.25}) EXPECT_EQ(Timetable(k, c.at + d), want[k]) << "a window of 0.5 s";
            if (c.changeFirst) Pick(k, (want[k] + 1) % 3);
            Pick(k, want[k]);
        }
        WaitUntilLevelTime(start + c.at);
        for (int k = 0; k < 3; ++k) ASSERT_EQ(Shown(k), want[k]) << "display " << k + 1 << " follows its timetable";
        Confirm();
        EXPECT_FLOAT_EQ(level->m_SureButtonTrigger->GetColor().a, 1) << "the button shows pressed";
        int stopped[] = {level->m_SaveIndex1, level->m_SaveIndex2, level->m_SaveIndex3};
        const std::vector<engine::Ref<engine::Image>>* picked[] = {&level->SwitchLight4, &level->SwitchLight5,
                                                                   &level->SwitchLight6};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(stopped[k], want[k]);
            EXPECT_EQ(Shown(k), want[k]) << "display " << k + 1 << " stays on the light it stopped on";
            for (int j = 0; j < 3; ++j) EXPECT_EQ((*picked[k])[size_t(j)]->IsEnabled(), j == want[k]);
        }
        ExpectWon(level);
        Seconds(4);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Shown(k), want[k]) << "stopped for good";
    }
}

// Any display that does not stop on its own pick fires the laser, the others matching or not.
TEST_F(Level10Test, ADisplayOffItsPickFiresTheLaser) {
    struct Case {
        const char* what;
        int unpicked;  // display left without a pick, -1 for none
        int wrong;     // display picked one light off, -1 for none
    } cases[] = {
        {"display 1 unpicked", 0, -1},
        {"display 2 unpicked", 1, -1},
        {"display 3 unpicked", 2, -1},
        {"display 3 picked one light off", -1, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const double start = WaitForTheLastFirstLight();
        const double at = 5.5;
        for (int k = 0; k < 3; ++k)
            if (k != c.unpicked) Pick(k, (Timetable(k, at) + (k == c.wrong ? 1 : 0)) % 3);
        WaitUntilLevelTime(start + at);
        Confirm();
        EXPECT_EQ(Count("failure"), 1);
        ExpectLaser();
        const int picks[] = {level->m_SaveIndex4, level->m_SaveIndex5, level->m_SaveIndex6};
        if (c.unpicked >= 0) EXPECT_EQ(picks[c.unpicked], -1);
    }
}

// Before the last display's first tick it shows no light: confirm then stops it on none, lights
// nothing on it and kills, though the other two match and its pick is the light it would show first.
TEST_F(Level10Test, ConfirmBeforeADisplayFirstLightsKills) {
    while (Shown(1) < 0) Frames(1);
    ASSERT_LT(LevelTime() + 0.2, Display(2).startTime) << "the test needs the last display still dark";
    ASSERT_EQ(Shown(2), -1);
    Pick(0, Shown(0));
    Pick(1, Shown(1));
    Pick(2, 0);
    Confirm();
    EXPECT_EQ(Shown(2), -1) << "no light comes on";
    EXPECT_FALSE(level->m_SaveIndex3 >= 0 && level->m_SaveIndex3 <= 2);
    EXPECT_TRUE(level->SwitchLight6[0]->IsEnabled()) << "the pick still shows";
    ExpectLaser();
}

// What the keys show is what they pick: key j of group k carries the shape of light j of display
// k, and the group keeps one pick shown.
TEST_F(Level10Test, EachKeyShowsTheLightItPicks) {
    const std::vector<engine::Ref<engine::Image>>* picked[] = {&level->SwitchLight4, &level->SwitchLight5,
                                                               &level->SwitchLight6};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE("display " + std::to_string(k + 1) + ", light " + std::to_string(j + 1));
            auto* light = Display(k).swicthGos[size_t(j)]->GetComponent<engine::Image>();
            ASSERT_NE(light, nullptr);
            EXPECT_NE(light->GetSpriteAsset(), nullptr);
            EXPECT_EQ((*picked[k])[size_t(j)]->GetSpriteAsset(), light->GetSpriteAsset());
        }
    Pick(1, 0);
    Pick(1, 2);
    EXPECT_EQ(level->m_SaveIndex5, 2);
    auto on = level->m_SelectLlight2->ActiveToggles();
    ASSERT_EQ(on.size(), 1u) << "one pick shown per group";
    EXPECT_EQ(on[0]->GetGameObject()->GetName(), "Key3");
    EXPECT_TRUE(on[0]->GetGraphic()->IsEnabled());
}

}  // namespace
}  // namespace quelt::testing
