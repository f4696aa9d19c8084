#include "game/levels/Level17.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/EventLog.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

// Every finger move is one frame, so each step below is one drag event of exactly that many
// screen pixels (the reference screen: one pixel is one world unit).
class Level17Test : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // The fixture counts clips; the big hammer's loudness tells the two kinds of death apart.
        m_Listener = engine::EventLog::AddListener([this](const std::string& kind, const nlohmann::json& f) {
            if (kind == "sound" && f.contains("scale")) m_Sounds.emplace_back(f.value("clip", ""), f["scale"].get<float>());
        });
        level = Open<Level17>(17);
        ASSERT_NE(level, nullptr);
        m_Sounds.clear();
    }
    void TearDown() override {
        engine::EventLog::RemoveListener(m_Listener);
        m_Sounds.clear();
        LevelTest::TearDown();
    }
    float HammerY() const { return level->m_SmallHammer->GetTransform()->GetLocalPosition().y; }
    float Fill() const { return level->m_PowerSlider->GetFillAmount(); }
    // The middle of the hammer (its transform sits on the striking face).
    Vector2 Grip() const { return WorldOf(level->m_SmallHammer.Get()) + Vector2{0, 90}; }
    void Grab() { Press(0, finger = Grip()); }
    void Step(float dy) { Move(0, finger += Vector2{0, dy}); }
    std::vector<float> ScalesOf(const std::string& clip) const {
        std::vector<float> out;
        for (auto& [c, s] : m_Sounds)
            if (c == clip) out.push_back(s);
        return out;
    }
    // The highest the power bar shows over the next `seconds`.
    float PeakFill(float seconds) {
        float peak = Fill();
        for (int i = 0; i < int(seconds / kFrame + 0.5f); ++i) {
            Frames(1);
            peak = std::max(peak, Fill());
        }
        return peak;
    }

    Level17* level = nullptr;
    Vector2 finger;

private:
    int m_Listener = 0;
    std::vector<std::pair<std::string, float>> m_Sounds;
};

TEST_F(Level17Test, UpToTheStopThenDownFastRingsTheBell) {
    EXPECT_FLOAT_EQ(HammerY(), Level17::kRest);
    Grab();
    Step(60);
    EXPECT_FLOAT_EQ(HammerY(), Level17::kTop) << "a move past 269 is pinned at the stop";
    EXPECT_TRUE(level->IsHighest());
    for (float y : {210.f, 150.f, 90.f}) {
        Step(-60);
        EXPECT_FLOAT_EQ(HammerY(), y);
    }
    EXPECT_EQ(Count("success"), 0);
    Step(-60);  // 90 - 60 = 30 reaches the pad
    EXPECT_FLOAT_EQ(HammerY(), Level17::kStruck);
    EXPECT_FALSE(level->m_Button1->IsEnabled());
    EXPECT_TRUE(level->m_Button2->IsEnabled()) << "the pad shows struck";
    EXPECT_EQ(Count("success"), 1);
    EXPECT_TRUE(Played("effect_hammer1"));
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(Fill(), 1) << "the power reaches the bell";
    Release(0);
    ExpectWon(level);
    EXPECT_FALSE(Played("effect_hammer2"));
}

// Every death is the big hammer; how high the bar swings and how loud the hammer lands come
// from the stroke's time since it was last judged fast: p = 0.14 s / time, 0.9 when p > 1.
TEST_F(Level17Test, AStrokeThatMissedTheTopOrSlowedDropsTheBigHammer) {
    struct Case {
        const char* what;
        std::vector<float> steps;  // drag events before the one that reaches the pad
        bool letGoAtTheTop;        // release after the first step, wait, and grab again
        float peak;
        float volume;
    } cases[] = {
        {"a fast swing from rest", {-60, -60, -60}, false, 0.9f, 1},
        {"let go at the top, grabbed again and swung fast", {60, -60, -60, -60}, true, 0.9f, 1},
        // The last fast event (at 150) resets the time; eleven slow ones follow: 12 frames, 0.2 s.
        {"fast from the top, slowing on the way", {60, -60, -60, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10},
         false, 0.7f, 2},
        // Never fast: every event counts, the lift and 23 slow ones: 24 frames, 0.4 s.
        {"slow all the way from the top", {60, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10,
                                           -10, -10, -10, -10, -10, -10, -10},
         false, 0.35f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Grab();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            Step(c.steps[i]);
            if (c.letGoAtTheTop && i == 0) {
                ASSERT_TRUE(level->IsHighest());
                Release(0);
                EXPECT_FALSE(level->IsHighest()) << "letting go clears the top";
                Seconds(0.25f);
                EXPECT_FLOAT_EQ(HammerY(), Level17::kRest) << "slid back to rest";
                Grab();
            }
        }
        EXPECT_EQ(Count("failure"), 0);
        Step(-(HammerY() - 30));  // down to the pad
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_FLOAT_EQ(HammerY(), Level17::kStruck);
        EXPECT_TRUE(Played("effect_hammer1"));
        float bigY = level->m_BigHammer->GetLocalPosition().y;
        EXPECT_NEAR(PeakFill(0.35f), c.peak, 0.01f);
        EXPECT_FLOAT_EQ(level->m_BigHammer->GetLocalPosition().y, bigY) << "the hammer waits for the bar";
        EXPECT_FALSE(Played("effect_hammer2"));
        Seconds(0.3f);
        EXPECT_NEAR(Fill(), 0, 1e-4f) << "the bar swung back";
        EXPECT_FLOAT_EQ(level->m_BigHammer->GetLocalPosition().y, -185);
        EXPECT_TRUE(level->m_BigHitEffect->IsEnabled());
        EXPECT_EQ(ScalesOf("effect_hammer2"), std::vector<float>{c.volume});
        Release(0);
        ExpectDied(level);
        EXPECT_EQ(Count("success"), 0);
    }
}

}  // namespace
}  // namespace quelt::testing
