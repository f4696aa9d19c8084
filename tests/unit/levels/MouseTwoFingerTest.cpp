// The two-finger levels played with a mouse alone, as on a desktop: the right button (or
// Ctrl+left, on a touchpad) pulls with a pinned finger that stays down, the left button is the
// other finger, and a click on the pinned finger lifts it.
#include "game/levels/Level4.h"
#include "game/levels/Level6.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

constexpr int kLeft = 0, kRight = 1;

class MouseTwoFingerTest : public LevelTest {
public:
    // Pulls with a pinned finger from `from` to `to` and leaves it pinned there.
    void PinAndPull(Vector2 from, Vector2 to, bool ctrl) {
        int before = PinnedFingerCount();
        MouseDragAndHold(ctrl ? kLeft : kRight, from, to, 8 * kFrame, ctrl);
        MouseUp(ctrl ? kLeft : kRight, to, ctrl);
        EXPECT_EQ(PinnedFingerCount(), before + 1) << "the finger stays pinned when the button is let go";
    }
    // A click on the pinned finger at `at` lifts it.
    void Lift(Vector2 at, bool ctrl) {
        int before = PinnedFingerCount();
        MouseDown(ctrl ? kLeft : kRight, at, ctrl);
        MouseUp(ctrl ? kLeft : kRight, at, ctrl);
        EXPECT_EQ(PinnedFingerCount(), before - 1);
    }
    void LeftDragAndLet(Vector2 from, Vector2 to) {
        MouseDragAndHold(kLeft, from, to, 8 * kFrame);
        MouseUp(kLeft, to);
    }
};

TEST_F(MouseTwoFingerTest, Level4TheRopesInOrderWithTheMouseAlone) {
    auto* level = Open<Level4>(4);
    ASSERT_NE(level, nullptr);
    auto grip = [&](int rope) {
        engine::Image* g[] = {level->m_Rope1Trigger.Get(), level->m_Rope2Trigger.Get(), level->m_Rope3Trigger.Get()};
        return WorldOf(g[rope - 1]);
    };
    const Vector2 down{0, -220};
    // One rope at a time: the left button.
    for (int rope : {2, 1}) {
        LeftDragAndLet(grip(rope), grip(rope) + down);
        Seconds(0.6f);
    }
    EXPECT_TRUE(level->m_isSecondOver);
    // Two at once: the pinned finger holds `held` down while the left button pulls and lets go of
    // `first`; then a click lifts the pinned finger.
    for (auto [first, held] : {std::pair{1, 3}, std::pair{3, 2}}) {
        Vector2 pin = grip(held) + down;  // the grip goes down with the rope
        PinAndPull(grip(held), pin, false);
        LeftDragAndLet(grip(first), grip(first) + down);
        EXPECT_EQ(level->IndexState(), -1);
        Lift(pin, false);
        Seconds(0.6f);
    }
    EXPECT_TRUE(level->m_isThirdlyOver);
    EXPECT_EQ(level->IndexState(), 0);
    ExpectWon(level);
    EXPECT_EQ(PinnedFingerCount(), 0);
}

TEST_F(MouseTwoFingerTest, Level6BothShuttersHeldWithAPinnedFingerAndTheLeftButton) {
    for (bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl ? "pinned with Ctrl+left" : "pinned with the right button");
        TearDown();
        SetUp();
        auto* level = Open<Level6>(6);
        ASSERT_NE(level, nullptr);
        Vector2 top = WorldOf(level->m_TopSheetTrigger.Get()), bottom = WorldOf(level->m_ButtomSheetTrigger.Get());
        PinAndPull(top, top + Vector2{0, -330}, ctrl);
        EXPECT_EQ(level->m_TopSheet->GetLocalPosition(), engine::Vector3(0, Level6::kTopShut, 0)) << "the pinned finger holds it shut";
        MouseDragAndHold(kLeft, bottom, bottom + Vector2{0, 330}, 8 * kFrame);
        EXPECT_EQ(level->m_ButtomSheet->GetLocalPosition(), engine::Vector3(0, Level6::kButtomShut, 0));
        EXPECT_EQ(Count("success"), 0);
        MouseUp(kLeft, bottom + Vector2{0, 330});
        EXPECT_EQ(Count("success"), 1);
        Lift(top + Vector2{0, -330}, ctrl);
        ExpectWon(level);
    }
}

}  // namespace
}  // namespace quelt::testing
