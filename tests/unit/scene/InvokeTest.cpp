/*
 * Pins down when named delayed calls on a behaviour fire, measured in frames of a chosen length. A
 * test registers callbacks that bump local counters, steps the engine with Frame or Frames, then
 * compares the counters with the game time that has gone by. Since the callbacks capture those
 * locals by reference, an entry has to be fired, cancelled or dropped before the locals go away if
 * frames are still to run.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "engine/core/Time.h"

using namespace engine;
using enginetest::Recorder;

namespace {

class Invokes : public enginetest::SceneTest {
protected:
    Behaviour* Make() { return GameObject::Create("inv")->AddComponent<Behaviour>(); }
};

TEST_F(Invokes, FireAfterTheirDelayOfGameTime) {
    struct Case {
        float delay;
        float frame;
        int firesInFrame;  // counted from the first frame after the call
    };
    // The count is the delay divided by the frame length, rounded up: 0.5 / 0.1 gives 5, while
    // 0.05 at 0.1 still needs one whole frame. The last case, 0.3 s in steps of 1/60, expects 18
    // although 1/60 has no exact float value.
    const Case cases[] = {{0.5f, 0.1f, 5}, {1.0f, 0.25f, 4}, {0.05f, 0.1f, 1}, {0.3f, 1.0f / 60, 18}};
    for (auto& c : cases) {
        Behaviour* b = Make();
        int fired = 0, frame = 0, firedAt = -1;
        b->Invoke("go", c.delay, [&] {
            ++fired;
            firedAt = frame;
        });
        EXPECT_TRUE(b->IsInvoking("go"));
        // The callback reads this loop variable, so firedAt becomes the number of the frame that
        // fired it. Running to 40, well past the largest expected 18, lets a wrong second firing
        // show up in the counter.
        for (frame = 1; frame <= 40; ++frame) Frame(c.frame);
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(firedAt, c.firesInFrame) << "delay " << c.delay << " frame " << c.frame;
        EXPECT_FALSE(b->IsInvoking("go"));
        Object::Destroy(b->GetGameObject());
    }
}

TEST_F(Invokes, RegisteredDuringAFrameDoesNotUseThatFramesDelta) {
    auto* go = GameObject::Create("a");
    Recorder* r = Add(go, "a");
    int fired = 0;
    long long firedFrame = 0;
    r->on["Update"] = [&](Recorder& self) {
        // Registers once, in the first frame. The delay equals one frame's delta, so if the
        // current frame counted, the call would already fire in frame 1 instead of frame 2.
        if (Time::FrameCount() == 1)
            self.Invoke("later", 0.1f, [&] {
                ++fired;
                firedFrame = Time::FrameCount();
            });
    };
    Frame(0.1f);
    EXPECT_EQ(fired, 0) << "the frame it was registered in does not count";
    Frame(0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedFrame, 2);
}

TEST_F(Invokes, RepeatingAtItsRate) {
    Behaviour* b = Make();
    int n = 0;
    // The first call comes after 0.2 s and the rest 0.1 s apart, so ten frames of 0.1 s give (1.0
    // - 0.2) / 0.1 + 1 = 9 calls.
    b->InvokeRepeating("tick", 0.2f, 0.1f, [&] { ++n; });
    Frames(2, 0.1f);
    EXPECT_EQ(n, 1);  // at 0.2
    Frames(8, 0.1f);
    EXPECT_EQ(n, 9);  // 0.2, 0.3, ... 1.0
    EXPECT_TRUE(b->IsInvoking("tick"));
    b->CancelInvoke("tick");
    EXPECT_FALSE(b->IsInvoking("tick"));
    Frames(5, 0.1f);
    EXPECT_EQ(n, 9);
}

TEST_F(Invokes, StandStillUnderTimeScaleZero) {
    Behaviour* b = Make();
    int once = 0, rep = 0;
    b->Invoke("once", 0.2f, [&] { ++once; });
    b->InvokeRepeating("rep", 0.1f, 0.1f, [&] { ++rep; });
    Time::SetTimeScale(0);
    Frames(50, 0.1f);
    EXPECT_EQ(once + rep, 0);
    Time::SetTimeScale(1);
    // The 50 frames at scale zero added no game time, so both delays still have their full length
    // here: 0.2 s fires the single call once and the repeating one at 0.1 and 0.2.
    Frames(2, 0.1f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(rep, 2);
}

TEST_F(Invokes, CancelByNameAndAll) {
    Behaviour* a = Make();
    Behaviour* other = Make();
    int x = 0, y = 0, z = 0;
    a->Invoke("x", 0.1f, [&] { ++x; });
    a->Invoke("y", 0.1f, [&] { ++y; });
    // Uses the same name as one of a's entries, to show that names are looked up per behaviour.
    other->Invoke("x", 0.1f, [&] { ++z; });
    EXPECT_TRUE(a->IsInvoking());
    a->CancelInvoke("x");
    EXPECT_FALSE(a->IsInvoking("x"));
    EXPECT_TRUE(a->IsInvoking("y"));
    EXPECT_TRUE(other->IsInvoking("x")) << "cancel is per behaviour";
    a->CancelInvoke();
    EXPECT_FALSE(a->IsInvoking());
    Frames(3, 0.1f);
    EXPECT_EQ(x + y, 0);
    EXPECT_EQ(z, 1);
    a->CancelInvoke("never registered");
}

TEST_F(Invokes, RepeatingInvokeMayCancelItselfAndStartOthers) {
    Behaviour* b = Make();
    int n = 0, chained = 0;
    b->InvokeRepeating("tick", 0.1f, 0.1f, [&] {
        // The third tick, at 0.3 s, removes its own entry and adds a new one while the entries are
        // being run, so that pass must cope with both. The chained call is then due at 0.4 s, well
        // inside the ten frames.
        if (++n == 3) {
            b->CancelInvoke("tick");
            b->Invoke("chained", 0.1f, [&] { ++chained; });
        }
    });
    Frames(10, 0.1f);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(chained, 1);
}

TEST_F(Invokes, KeepRunningWhileDisabledAndStopWithTheirObject) {
    Behaviour* b = Make();
    int n = 0;
    b->InvokeRepeating("tick", 0.1f, 0.1f, [&] { ++n; });
    // Disabling does not touch invokes, whereas it does stop routines.
    b->SetEnabled(false);
    Frames(2, 0.1f);
    EXPECT_EQ(n, 2);
    Object::Destroy(b->GetGameObject());
    Frame(0.1f);  // still there during this frame
    EXPECT_EQ(n, 3);
    Frames(5, 0.1f);
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(scene().Invokes().empty()) << "entries of a dead behaviour are dropped";
}

}  // namespace
