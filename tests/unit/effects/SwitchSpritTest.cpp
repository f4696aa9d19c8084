/*
 * Switches a row of objects on and off by timed ticks and checks which are active after each.
 * Switch() sets the timings and runs one frame so that Start has been called; a test then calls
 * switchSprit, which shows one object at a time, or addSprit, which keeps the earlier ones on.
 * State() writes the active set as digits and Run() collects its changes, so a whole timeline is
 * compared as a list of strings.
 */
#include <gtest/gtest.h>

#include "game/effects/SwitchSprit.h"
#include "tests/unit/effects/EffectsTestSupport.h"

using namespace engine;
using namespace fxtest;
using quelt::SwitchSprit;

namespace {

class SwitchSpritTest : public EffectsTest {
protected:
    SwitchSprit* Switch(int objects, float start, float interval, int repeat, int lastIndex = 0) {
        GameObject* host = Inactive("Lights", {0, 0}, {10, 10});
        auto* s = host->AddComponent<SwitchSprit>();
        for (int i = 0; i < objects; ++i) {
            GameObject* g = GameObject::Create(Str("L", i), host->GetTransform());
            g->SetActive(false);
            s->swicthGos.emplace_back(g);
        }
        s->startTime = start;
        s->intervalTime = interval;
        s->repeatCount = repeat;
        s->LastIndex = lastIndex;
        host->SetActive(true);
        Frame();  // Start
        return s;
    }
    static std::string State(const SwitchSprit* s) {
        std::string out;
        // Object 0 is the leftmost digit, so "010" means that only object 1 is on.
        for (auto& g : s->swicthGos) out += g->ActiveSelf() ? '1' : '0';
        return out;
    }
    // Frames of 1/8 s until `seconds`; every change of the shown set.
    std::vector<std::string> Run(const SwitchSprit* s, double seconds) {
        std::vector<std::string> out{State(s)};
        for (int i = 0; i < int(seconds * 8); ++i) {
            Frame(0.125f);
            // The state is looked at only between frames, so an object shown and hidden again
            // within one tick leaves no entry.
            if (State(s) != out.back()) out.push_back(State(s));
        }
        return out;
    }
};

TEST_F(SwitchSpritTest, CyclesInTurnAndStopsAfterTheRepeatCount) {
    SwitchSprit* s = Switch(3, 0.5f, 1.0f, 1);
    // That is 3.5 s: the start delay plus one interval for each of 3 objects in 1 round.
    EXPECT_FLOAT_EQ(s->swicthTime, 0.5f + 1.0f * 3 * 1);
    s->switchSprit();
    EXPECT_EQ(State(s), "000");
    Frames(3, 0.125f);  // 0.375 s: before the first tick
    EXPECT_EQ(State(s), "000");
    auto seen = Run(s, 5);
    // Ticks at 0.5, 1.5, 2.5 show 0, 1, 2; the tick at 3.5 shows 0 again and stops: all hidden.
    EXPECT_EQ(seen, (std::vector<std::string>{"000", "100", "010", "001", "000"}));
    EXPECT_EQ(s->LastIndex, 0);
    EXPECT_EQ(s->count, 0);
    EXPECT_FALSE(s->IsInvoking());
}

// Stop adds the index of the active object to LastIndex, so 5 becomes 5 + 2 = 7 with object 2 on.
// With none active it adds the number of objects instead, 5 + 3 = 8.
TEST_F(SwitchSpritTest, StopAddsThePositionOfTheObjectShowing) {
    struct Case {
        int ticks;           // before Stop
        bool isDisappear;
        int indexSave;
        int lastIndexAfter;  // starting at 5
        std::string after;
    };
    const Case cases[] = {
        {1, false, 0, 5, "000"},  // object 0 showing
        {3, false, 0, 7, "000"},  // object 2 showing
        {2, true, 2, 6, "001"},   // object 1 showing; 2 is left on
        {0, false, 0, 8, "000"},  // nothing showing: all three count
    };
    for (const Case& c : cases) {
        SwitchSprit* s = Switch(3, 0, 1, 5, 5);
        s->isDisappear = c.isDisappear;
        s->indexSave = c.indexSave;
        if (c.ticks > 0) {
            s->switchSprit();
            Frame(0.125f);                       // the first tick
            // For 3 ticks this runs (3 - 1) * 8 = 16 frames, two more seconds at one tick a
            // second.
            Frames((c.ticks - 1) * 8, 0.125f);  // one more each second
        }
        s->Stop();
        EXPECT_EQ(s->LastIndex, c.lastIndexAfter) << c.ticks << " ticks";
        EXPECT_EQ(State(s), c.after);
        // These 24 frames cover three intervals, enough for a tick that was not cancelled to show
        // up.
        Frames(24, 0.125f);
        EXPECT_EQ(State(s), c.after) << "no tick after Stop";
        Object::DestroyImmediate(s->GetGameObject());
    }
}

TEST_F(SwitchSpritTest, LastIndexAddsUpOverStops) {
    SwitchSprit* s = Switch(4, 0, 1, 3);
    s->switchSprit();
    Frames(8, 0.125f);  // ticks at 0 and 1: object 1 showing
    s->Stop();
    s->switchSprit();  // index carries on: object 2 next
    Frames(1, 0.125f);
    s->Stop();
    // The first Stop finds object 1 on and the second finds object 2, and LastIndex is not reset
    // between them.
    EXPECT_EQ(s->LastIndex, 1 + 2);
}

TEST_F(SwitchSpritTest, AddShowsOneMoreEachTickThenEnds) {
    SwitchSprit* s = Switch(3, 0.25f, 0.5f, 1);
    s->addSprit();
    auto seen = Run(s, 3);
    // Ticks at 0.25, 0.75 and 1.25 each add an object. Unlike the cycle, the end leaves them all
    // on, and allFalse is what hides them.
    EXPECT_EQ(seen, (std::vector<std::string>{"000", "100", "110", "111"}));
    EXPECT_FALSE(s->IsInvoking());
    s->allFalse();
    EXPECT_EQ(State(s), "000");
}

TEST_F(SwitchSpritTest, BadSettingsWarnInsteadOfFailing) {
    SwitchSprit* empty = Switch(0, 0, 1, 1);
    empty->switchSprit();
    Frame();
    EXPECT_EQ(log.Take(LogType::Warning, "no objects"), 1);
    EXPECT_FALSE(empty->IsInvoking());

    SwitchSprit* s = Switch(2, 0, 1, 1);
    s->isDisappear = true;
    // Only indices 0 and 1 exist, so 7 has to give a warning and leave nothing on, rather than be
    // used to index the list.
    s->indexSave = 7;
    s->Stop();
    EXPECT_EQ(log.Take(LogType::Warning, "indexSave 7"), 1);
    EXPECT_EQ(State(s), "00");
}

}  // namespace
