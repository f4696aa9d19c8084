/*
 * Plays sprite strips on a canvas image and checks which frames appear, at what times, and what
 * becomes of the object when play ends. Player() builds the object inactive, fills in its settings
 * and then activates it, which starts play; Run() steps the clock in small frames and records each
 * change of picture with its game time. The tests compare these records with expected timelines
 * for order, repeats, delays, end behaviour, time scale, reactivation and unusable lists. The
 * fixture's go, ref and image refer to the object built last, so objects are tested one at a time.
 */
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "game/effects/PlayFrameBySprites.h"
#include "game/effects/SpriteLookup.h"
#include "tests/unit/effects/EffectsTestSupport.h"

using namespace engine;
using namespace fxtest;
using quelt::PlayFrameBySprites;
using quelt::PlayFrameEndType;
using quelt::PlayFrameType;

namespace {

class PlayFrameTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The strip is 64 x 8, which gives eight frames, 0 to 7; a higher index would point
        // outside the texture.
        textures.push_back(PatternTexture(64, 8));
    }
    // Frame i is the i-th 8 x 8 square of the strip; rect.x / 8 tells which one is shown.
    UISprite FrameSprite(int i) const {
        UISprite s = UISprite::FromTexture(textures.front().get());
        s.rect = Rect(float(i * 8), 0, 8, 8);
        return s;
    }
    // The fields are set while the object is inactive because activation is what begins play. A
    // test that builds several objects has to destroy the previous one itself, since go, image and
    // ref are simply overwritten.
    PlayFrameBySprites* Player(int frames, PlayFrameType type, int repeat, PlayFrameEndType end, float spd,
                               float loopDelay = 0, float startDelay = 0, bool realTime = false) {
        go = Inactive("Anim", {0, 0}, {8, 8});
        image = go->AddComponent<Image>();
        auto* p = go->AddComponent<PlayFrameBySprites>();
        for (int i = 0; i < frames; ++i) p->m_SpriteList.push_back(FrameSprite(i));
        p->m_PlayType = type;
        p->m_RepeatTime = repeat;
        p->m_EndType = end;
        p->m_PlaySpd = spd;
        p->m_LoopDelay = loopDelay;
        p->m_StartDelay = startDelay;
        p->m_RealTime = realTime;
        // go is a raw pointer and dangles once the end type destroys the object. ref turns false
        // then, so it is tested before go is used.
        ref = go;
        go->SetActive(true);
        return p;
    }
    // A rect starting at x = 24 gives 24 / 8 = 3. An image without a valid sprite gives -1, which
    // Run() leaves out of its record.
    int Shown() const { return image->GetSprite().IsValid() ? int(image->GetSprite().rect.x / 8) : -1; }

    struct Change {
        int frame;
        double time;  // game seconds when it first showed
    };
    // Frames of 1/128 s (exact in binary, so waits of whole eighths end exactly on a frame) until `seconds` have passed or the object is gone or hidden; returns each
    // change of the picture shown.
    std::vector<Change> Run(double seconds) {
        std::vector<Change> out;
        auto note = [&] {
            if (!ref || !go->ActiveInHierarchy()) return false;
            int f = Shown();
            // Equal neighbours are merged: a frame held for 0.125 s is seen in 16 steps but gives
            // one entry, stamped with the time of the first.
            if (f >= 0 && (out.empty() || out.back().frame != f)) out.push_back({f, Time::GameTime()});
            return true;
        };
        // The picture set by the activation itself is noted before any step, so frame 0 is
        // recorded with its true starting time.
        note();
        // Part steps are cut off: 0.45 s is 57.6 steps, so 57 are run.
        for (int i = 0; i < int(seconds * 128); ++i) {
            Frame(1.0f / 128);
            if (!note()) break;
        }
        return out;
    }
    static std::vector<int> Frames(const std::vector<Change>& c) {
        std::vector<int> f;
        for (auto& x : c) f.push_back(x.frame);
        return f;
    }

    GameObject* go = nullptr;
    Ref<GameObject> ref;
    Image* image = nullptr;
};

TEST_F(PlayFrameTest, TimelinesByOrderRepeatsAndEnd) {
    // The flags describe the object after the run; shown lists the pictures in order, with equal
    // neighbours merged.
    struct Case {
        const char* name;
        int frames;
        PlayFrameType type;
        int repeat;
        PlayFrameEndType end;
        std::vector<int> shown;
        bool hidden, destroyed, playing;
    };
    using T = PlayFrameType;
    using E = PlayFrameEndType;
    // A repeat in PingPong is one sweep in one direction, not a round trip: 4 frames and 3 repeats
    // give 0 1 2 3, then 2 1 0, then 1 2 3, each turning frame appearing once in the record.
    const Case cases[] = {
        {"forward twice, then hidden", 4, T::Forward, 2, E::Disable, {0, 1, 2, 3, 0, 1, 2, 3}, true, false, false},
        {"forward once, last frame stays", 3, T::Forward, 1, E::None, {0, 1, 2}, false, false, false},
        {"forward for ever", 2, T::Forward, -1, E::Disable, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, false, false, true},
        {"forward zero times ends at once", 3, T::Forward, 0, E::Destroy, {}, false, true, false},
        {"back and forth twice", 3, T::PingPong, 2, E::None, {0, 1, 2, 1, 0}, false, false, false},
        {"back and forth once", 3, T::PingPong, 1, E::Destroy, {0, 1, 2}, false, true, false},
        {"back and forth three times", 4, T::PingPong, 3, E::Disable, {0, 1, 2, 3, 2, 1, 0, 1, 2, 3}, true, false,
         false},
        {"back and forth for ever", 2, T::PingPong, -1, E::None, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayFrameBySprites* p = Player(c.frames, c.type, c.repeat, c.end, 0.1f);
        // The longest finite case shows ten pictures of 0.1 s, about 1 s in all, so 1.5 s is
        // enough for every finite row to end.
        auto changes = Run(1.5);
        // An endless player has gone past the ten pictures listed, so only the leading ones are
        // compared. The min keeps a record that is too short from being padded with zeros.
        if (c.playing) changes.resize(std::min(changes.size(), c.shown.size()));
        EXPECT_EQ(Frames(changes), c.shown);
        if (c.destroyed) {
            EXPECT_FALSE(ref) << "destroyed";
            // Nothing below may run for a destroyed object, because both go and p point to freed
            // memory.
            continue;
        }
        ASSERT_TRUE(ref);
        EXPECT_EQ(!go->ActiveSelf(), c.hidden);
        if (!c.hidden) {
            EXPECT_EQ(p->IsPlaying(), c.playing);
            if (!c.playing) {
                EXPECT_EQ(Shown(), c.shown.back());
            }
        }
        Object::DestroyImmediate(go);
    }
}

TEST_F(PlayFrameTest, EachFrameStaysItsTimeAndEachPassAddsTheLoopDelay) {
    // The first pass starts at 0.375 and lasts 4 x 0.125 = 0.5 s; the loop delay of 0.25 s then
    // puts the second start at 1.125.
    Player(4, PlayFrameType::Forward, 2, PlayFrameEndType::Disable, 0.125f, 0.25f, 0.375f);
    auto changes = Run(3.0);
    ASSERT_EQ(Frames(changes), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
    // Start delay, then an eighth of a second per frame, and the loop delay after each pass.
    const double expected[] = {0.375, 0.5, 0.625, 0.75, 1.125, 1.25, 1.375, 1.5};
    // The tolerance is just over one step of 1/128 s (0.0078), so a change may come one step off
    // but not two.
    for (size_t i = 0; i < changes.size(); ++i) EXPECT_NEAR(changes[i].time, expected[i], 0.009) << "change " << i;
    EXPECT_FALSE(go->ActiveSelf());
    // Run() stops as soon as the object is hidden, so the clock still reads that moment: 1.125 +
    // 0.5 + 0.25 = 1.875.
    EXPECT_NEAR(Time::GameTime(), 1.875, 0.009) << "hidden after the last frame and the loop delay";
}

TEST_F(PlayFrameTest, BackAndForthWaitsTheLoopDelayAtTheFirstFrame) {
    Player(3, PlayFrameType::PingPong, 3, PlayFrameEndType::None, 0.125f, 0.5f);
    auto changes = Run(3.0);
    ASSERT_EQ(Frames(changes), (std::vector<int>{0, 1, 2, 1, 0, 1, 2}));
    // changes[4] is the return to frame 0 and changes[5] the step to frame 1, so the gap is 0.125
    // s for the frame plus 0.5 s of loop delay.
    EXPECT_NEAR(changes[5].time - changes[4].time, 0.625, 0.009) << "the turn at frame 0 waits the loop delay too";
    EXPECT_NEAR(changes[3].time - changes[2].time, 0.125, 0.009) << "the turn at the last frame does not";
}

TEST_F(PlayFrameTest, RealTimeIgnoresTheTimeScale) {
    for (bool real : {false, true}) {
        Time::SetTimeScale(0);
        Player(3, PlayFrameType::Forward, -1, PlayFrameEndType::None, 0.125f, 0, 0, real);
        auto changes = Run(0.45);
        // Real time reaches changes at 0, 0.125, 0.25 and 0.375 s within the run, hence 4. With
        // the scale at 0 game time never moves, and only the first picture is recorded.
        EXPECT_EQ(changes.size(), real ? 4u : 1u) << (real ? "real time" : "game time");
        Time::SetTimeScale(1);
        Object::DestroyImmediate(go);
    }
}

TEST_F(PlayFrameTest, ReactivationStartsOverAndStopFreezes) {
    PlayFrameBySprites* p = Player(4, PlayFrameType::Forward, -1, PlayFrameEndType::None, 0.1f);
    // At 0.1 s a frame this passes the changes near 0.1 and 0.2 and ends halfway through frame 2,
    // clear of rounding at either edge.
    Run(0.25);
    EXPECT_EQ(Shown(), 2);
    go->SetActive(false);
    EXPECT_FALSE(p->IsPlaying());
    go->SetActive(true);
    EXPECT_EQ(Shown(), 0) << "from the beginning again";
    Run(0.15);
    EXPECT_EQ(Shown(), 1);
    p->Stop();
    // One second is ten frame times, so a player that was still running would have moved on from
    // frame 1.
    Run(1.0);
    EXPECT_EQ(Shown(), 1);

    p->m_PlayOnEnable = false;
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_FALSE(p->IsPlaying());
    // Play() has to show frame 0 within the call, as no frame is stepped before the check.
    p->Play();
    EXPECT_EQ(Shown(), 0);
}

TEST_F(PlayFrameTest, BadListsWarnAndStayNeutral) {
    PlayFrameBySprites* p = Player(0, PlayFrameType::Forward, 1, PlayFrameEndType::Destroy, 0.1f);
    Run(0.5);
    EXPECT_EQ(log.Take(LogType::Warning, "no frames"), 1);
    EXPECT_TRUE(ref) << "nothing played, nothing ended";
    EXPECT_FALSE(p->IsPlaying());
    Object::DestroyImmediate(go);

    // One frame is too few for going back and forth, yet unlike the empty list it still plays: the
    // single picture is shown and the end type is applied.
    Player(1, PlayFrameType::PingPong, 2, PlayFrameEndType::Disable, 0.1f);
    auto changes = Run(1.0);
    EXPECT_EQ(log.Take(LogType::Warning, "needs 2 frames"), 1);
    EXPECT_EQ(Frames(changes), (std::vector<int>{0}));
    EXPECT_FALSE(go->ActiveSelf());
}

TEST_F(PlayFrameTest, TemplateNamesResolveThroughTheLookup) {
    // "f3" gives frame '3' - '0' = 3; a name of another form gives an empty sprite, which is how
    // an unknown name is reported.
    quelt::SpriteLookup::SetResolver([this](const std::string& name) {
        return name.size() == 2 && name[0] == 'f' ? FrameSprite(name[1] - '0') : UISprite{};
    });
    go = Inactive("Anim", {0, 0}, {8, 8});
    image = go->AddComponent<Image>();
    auto* p = go->AddComponent<PlayFrameBySprites>();
    p->m_SpriteNames = {"f3", "f1", "nope"};
    p->m_PlaySpd = 0.1f;
    p->m_RepeatTime = 1;
    ref = go;
    go->SetActive(true);
    EXPECT_EQ(log.Take(LogType::Warning, "unknown sprite \"nope\""), 1);
    // The unknown name keeps its slot in the list, but that slot adds no picture to the record
    // below.
    ASSERT_EQ(p->m_SpriteList.size(), 3u);
    auto changes = Run(0.5);
    EXPECT_EQ(Frames(changes), (std::vector<int>{3, 1}));
    // The resolver holds this fixture's pointer, so it must not stay installed after the test.
    quelt::SpriteLookup::SetResolver(nullptr);
}

}  // namespace
