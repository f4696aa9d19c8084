/*
 * Pulls three ropes with up to three fingers and checks which orders open the door and which drop
 * the thorns. The winning order is rope 2, rope 1, ropes 1 and 3 together, then ropes 2 and 3
 * together; a pair is complete only when its second rope is let go, so pulling, holding and
 * releasing are separate helpers. Progress is read from the flags and the plaque's marks, the
 * verdict from IndexState: -1 while undecided, 0 for a win, 1 for a loss.
 */
#include "game/levels/Level4.h"

#include <string>

#include "engine/anim/TemplateAnimation.h"
#include "game/core/AppConst.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::Vector2;

// The members are public because the lambdas in the wrong-pulls test call them through a
// Level4Test&. C++ would refuse protected members there, as the test body belongs to a class
// derived from this one.
class Level4Test : public LevelTest {
public:
    void SetUp() override {
        LevelTest::SetUp();
        level = Open<Level4>(4);
        ASSERT_NE(level, nullptr);
    }
    // Ropes are numbered 1 to 3 as in the level's members, hence the `rope - 1`; any other number
    // reads outside the array.
    Vector2 Grip(int rope) const {
        engine::Image* g[] = {level->m_Rope1Trigger.Get(), level->m_Rope2Trigger.Get(), level->m_Rope3Trigger.Get()};
        return WorldOf(g[rope - 1]);
    }
    float RopeY(int rope) const {
        engine::RectTransform* r[] = {level->m_Rope1.Get(), level->m_Rope2.Get(), level->m_Rope3.Get()};
        return r[rope - 1]->GetLocalPosition().y;
    }
    // Grabs the rope with a finger and pulls it down by `by`, still holding.
    void Pull(int finger, int rope, float by = 220) { DragAndHold(finger, Grip(rope), Grip(rope) + Vector2{0, -by}, 8 * kFrame); }
    void Let(int finger, int rope) { Release(finger, Grip(rope)); }
    // 220 is a full pull and the 100 used by some tests a short one. The wait outlasts the spring
    // back, so the next pull starts from rest.
    void PullAndLet(int rope, float by = 220) {
        Pull(0, rope, by);
        Let(0, rope);
        Seconds(0.6f);  // back at rest
    }
    // Two ropes held together, `first` released while `second` is still held.
    void Pair(int first, int second) {
        // Both ropes are down before either is let go, which takes two finger numbers. No wait
        // follows the second release, so a caller can look at the state at that very moment.
        Pull(0, first);
        Pull(1, second);
        Let(0, first);
        Let(1, second);
    }
    // The plaque's step marks lit, top row first, as a string of 0s and 1s ("1100": two steps done).
    std::string StepsLit() const {
        std::string lit;
        for (auto& m : level->m_StepDone) lit += m->IsEnabled() ? '1' : '0';
        return lit;
    }
    void FirstTwoSteps() {
        PullAndLet(2);
        PullAndLet(1);
    }
    Level4* level = nullptr;
};

TEST_F(Level4Test, RopesOnlyGoDownAndStopShortOfTheFloorOfTheirTravel) {
    EXPECT_FLOAT_EQ(RopeY(2), Level4::kRest);
    DragAndHold(0, Grip(2), Grip(2) + Vector2{0, 100}, 8 * kFrame);
    EXPECT_FLOAT_EQ(RopeY(2), Level4::kRest) << "pushing up does nothing";
    Move(0, Grip(2) + Vector2{0, -400});
    EXPECT_FLOAT_EQ(RopeY(2), Level4::kRest) << "a move that would go too far is skipped whole";
    // The way down again, now in small moves. The grip is read anew for each one, so every target
    // is an offset from where the grip is at that time. The rope has to end at or below kPulled,
    // where a pull counts, but still above kLowest.
    for (int i = 1; i <= 20; ++i) Move(0, Grip(2) + Vector2{0, -20.f * i});
    EXPECT_GT(RopeY(2), Level4::kLowest);
    EXPECT_LE(RopeY(2), Level4::kPulled);
    Let(0, 2);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(RopeY(2), Level4::kRest) << "springs back on release";
    EXPECT_TRUE(level->m_isFirstOver);
    EXPECT_TRUE(Played("effect_selectorSwitch"));
}

TEST_F(Level4Test, TheFullOrderWithTwoFingersOpensTheDoor) {
    struct Case {
        const char* name;
        int step3First, step3Second, step4First, step4Second;
        bool atOnce;  // the win comes with the release, not when the rope is back
    };
    // Step 3 is tried with either rope released first. In step 4 the release order decides the
    // timing: with rope 2 last the win comes at that release, with rope 3 last only once the rope
    // is back.
    for (Case c : {Case{"left before right, right before middle", 1, 3, 3, 2, true},
                   Case{"right before left, middle before right", 3, 1, 2, 3, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        EXPECT_EQ(StepsLit(), "0000");
        PullAndLet(2);
        EXPECT_EQ(StepsLit(), "1000") << "each correct step lights its row";
        PullAndLet(1);
        EXPECT_EQ(StepsLit(), "1100");
        EXPECT_TRUE(level->m_isSecondOver);
        Pull(0, c.step3First);
        Pull(1, c.step3Second);
        Let(0, c.step3First);
        EXPECT_EQ(StepsLit(), "1100") << "half a pair is not a step";
        Let(1, c.step3Second);
        EXPECT_EQ(StepsLit(), "1110");
        Seconds(0.6f);
        EXPECT_TRUE(level->m_isThirdlyOver);
        EXPECT_EQ(level->IndexState(), -1);
        Pair(c.step4First, c.step4Second);
        EXPECT_EQ(StepsLit(), "1111");
        EXPECT_EQ(level->IndexState(), 0);
        // Counted before any time passes, since that is what tells the two cases apart; 0.6 s
        // later both must have won.
        EXPECT_EQ(Count("success"), c.atOnce ? 1 : 0);
        Seconds(0.6f);
        ExpectWon(level);
        EXPECT_FALSE(level->m_Rope1Trigger->GetRaycastTarget()) << "the grips are dead after the verdict";
    }
}

TEST_F(Level4Test, WrongPullsDropTheThornsWhenTheRopeIsBack) {
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the fixture is passed
        // in as `t`.
        void (*play)(Level4Test&);
    };
    const Case cases[] = {
        {"rope 1 first", [](Level4Test& t) { t.PullAndLet(1); }},
        {"rope 3 first", [](Level4Test& t) { t.PullAndLet(3); }},
        {"rope 3 alone in step 3", [](Level4Test& t) { t.FirstTwoSteps(); t.PullAndLet(3); }},
        {"rope 1 pulled short in step 3", [](Level4Test& t) { t.FirstTwoSteps(); t.PullAndLet(1, 100); }},
        {"the step-3 pair released one after the other", [](Level4Test& t) {
             // Rope 1 is let go before rope 3 is grabbed, so the two are at no time held together.
             // Pull and Let don't wait, so the case adds the 0.6 s itself.
             t.FirstTwoSteps();
             t.Pull(0, 1);
             t.Let(0, 1);
             t.Pull(1, 3);
             t.Let(1, 3);
             t.Seconds(0.6f);
         }},
        {"rope 2 alone in step 4", [](Level4Test& t) { t.FirstTwoSteps(); t.Pair(1, 3); t.Seconds(0.6f); t.PullAndLet(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.play(*this);
        // Each case ends with 0.6 s for the last rope to return, because the loss is expected only
        // then.
        EXPECT_EQ(level->IndexState(), 1);
        ExpectDied(level);
        EXPECT_TRUE(Played("effect_thorn"));
        auto* anim = level->m_Thorn->GetComponent<engine::TemplateAnimation>();
        ASSERT_NE(anim, nullptr);
        EXPECT_TRUE(anim->GetBool("IsPlay"));
    }
}

TEST_F(Level4Test, HarmlessTouchesInTheFirstSteps) {
    PullAndLet(2, 100);  // short of the mark: not yet step 1
    EXPECT_FALSE(level->m_isFirstOver);
    EXPECT_EQ(StepsLit(), "0000");
    PullAndLet(2);
    // A short pull of the expected rope is forgiven in steps 1 and 2. The same 100 on rope 1 in
    // step 3 is one of the losing cases above.
    PullAndLet(1, 100);
    EXPECT_FALSE(level->m_isSecondOver);
    EXPECT_EQ(level->IndexState(), -1);
    EXPECT_EQ(Count("failure"), 0);
}

TEST_F(Level4Test, AWrongTouchIsFinalEvenWhenTheLastPairCompletes) {
    FirstTwoSteps();
    Pair(1, 3);
    Seconds(0.6f);
    Pull(0, 2);
    Pull(1, 3);
    // Ropes 2 and 3 are held just as step 4 wants them. A tug of 40 on rope 1 must decide the loss
    // at once, before any rope is released.
    DragAndHold(2, Grip(1), Grip(1) + Vector2{0, -40}, 2 * kFrame);  // a third finger tugs rope 1
    EXPECT_EQ(level->IndexState(), 1);
    // Rope 3 first and rope 2 last is the order that otherwise wins right at the release, so a
    // verdict that could still be overturned would show here.
    Let(1, 3);
    Let(0, 2);  // this release would complete the order
    Seconds(1);
    EXPECT_EQ(level->IndexState(), 1);
    EXPECT_EQ(StepsLit(), "1110") << "a lost attempt lights no more steps";
    ExpectDied(level);
    // Letting the third finger go sends one more rope back after the loss, which must not count a
    // second failure.
    Release(2, Grip(1));
    Seconds(1);
    EXPECT_EQ(Count("failure"), 1) << "one verdict";
}

}  // namespace
}  // namespace quelt::testing
