/*
 * Checks how AudioSource and AudioListener turn calls and passing engine time into sound. Most
 * tests give a source clips of constant level, let time pass with Run, and then compare Time(),
 * IsPlaying() and the mixed Level(). Constant levels add up, so one number tells which voices are
 * sounding: 0.25 and 0.125 together read 0.375. A source has one main clip, set with SetClip and
 * started with Play, and beside it overlapping one-shots that Time() does not follow. The tests
 * own the clips and hand sources raw pointers, so a clip normally has to outlive the calls that
 * use it.
 */
#include <cmath>

#include "AudioTestSupport.h"
#include "engine/core/Time.h"

using namespace engine;
using audiotest::LevelClip;

namespace {

// TEST_F takes the suite's name from the fixture class, so this empty subclass names the suite
// while reusing the shared fixture.
class AudioSourceTest : public audiotest::AudioFixture {};

TEST_F(AudioSourceTest, OneShotsOverlapAndEachPlaysOnce) {
    auto shortClip = LevelClip(0.2, 0.25f);
    auto longClip = LevelClip(0.5, 0.125f);
    AudioSource* src = NewSource();
    src->PlayOneShot(shortClip.get());
    src->PlayOneShot(longClip.get());
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_EQ(Mixer().VoiceCount(), 2u);
    EXPECT_FLOAT_EQ(Level(), 0.375f);

    // 0.3 s is past the 0.2 s clip but short of the 0.5 s one, so only 0.125 remains.
    Run(0.3);  // the short one is over
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_FLOAT_EQ(Level(), 0.125f);

    Run(0.3);  // and the long one
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(Level(), 0.f);
    EXPECT_EQ(Mixer().VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, StopSilencesMainClipAndEveryOneShot) {
    auto music = LevelClip(1.0, 0.125f);
    auto fx = LevelClip(1.0, 0.25f);
    AudioSource* src = NewSource();
    src->SetClip(music.get());
    src->SetLoop(true);
    src->Play();
    src->PlayOneShot(fx.get());
    src->PlayOneShot(fx.get());
    // 0.125 + 2 * 0.25: the same clip started twice as a one-shot counts twice.
    EXPECT_FLOAT_EQ(Level(), 0.625f);

    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->Time(), 0.f);
    EXPECT_EQ(Level(), 0.f);
    EXPECT_EQ(Mixer().VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, PlayReplacesThePreviousMainClipButNotOneShots) {
    auto loopA = LevelClip(1.0, 0.25f);
    auto loopB = LevelClip(1.0, 0.125f);
    // Two seconds outlast both runs below (0.75 s in total), so this one-shot accounts for one
    // voice in each count.
    auto fx = LevelClip(2.0, 0.0625f);
    AudioSource* src = NewSource();
    src->SetLoop(true);
    src->SetClip(loopA.get());
    src->Play();
    src->PlayOneShot(fx.get());
    Run(0.5);
    EXPECT_NEAR(src->Time(), 0.5f, 1e-3f);

    src->SetClip(loopB.get());
    src->Play();
    // The new main clip and the one-shot; a third voice would mean that loopA was still playing.
    EXPECT_EQ(Mixer().VoiceCount(), 2u);
    EXPECT_EQ(src->Time(), 0.f);
    EXPECT_FLOAT_EQ(Level(), 0.125f + 0.0625f);

    // Playing the same clip again restarts it rather than stacking a second copy.
    Run(0.25);
    src->Play();
    EXPECT_EQ(Mixer().VoiceCount(), 2u);
    EXPECT_EQ(src->Time(), 0.f);
}

TEST_F(AudioSourceTest, LoopDecidesWhetherTheClipOutlivesItsLength) {
    struct Case {
        bool loop;
        bool playingAfter;
    };
    for (Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.loop ? "loop" : "once");
        auto clip = LevelClip(0.5, 0.25f);
        AudioSource* src = NewSource();
        src->SetClip(clip.get());
        src->SetLoop(c.loop);
        src->Play();
        Run(1.1);
        EXPECT_EQ(src->IsPlaying(), c.playingAfter);
        EXPECT_EQ(Level(), c.playingAfter ? 0.25f : 0.f);
        if (c.loop) {
            // 1.1 s into a 0.5 s loop is two full passes and 0.1 s.
            EXPECT_NEAR(src->Time(), 0.1f, 1e-3f);  // wrapped twice
        } else {
            // A clip that has run out reports time 0, not its length.
            EXPECT_EQ(src->Time(), 0.f);
        }
        // The source from this round stays in the scene, so a loop left running would add to the
        // next round's Level().
        src->Stop();
    }
}

TEST_F(AudioSourceTest, TurningLoopOffLetsThePlayingClipEnd) {
    auto clip = LevelClip(0.5, 0.25f);
    AudioSource* src = NewSource();
    src->SetClip(clip.get());
    src->SetLoop(true);
    src->Play();
    // This ends 0.1 s into the second pass. Once looping is off, 0.4 s remain, which the 0.5 s run
    // below covers. The change has to reach the voice that is already playing, since Play is not
    // called again.
    Run(0.6);
    ASSERT_TRUE(src->IsPlaying());
    src->SetLoop(false);
    Run(0.5);
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioSourceTest, MuteSilencesButTimeAndIsPlayingGoOn) {
    auto music = LevelClip(1.0, 0.25f);
    auto fx = LevelClip(1.0, 0.125f);
    AudioSource* src = NewSource();
    src->SetClip(music.get());
    src->Play();
    src->SetMute(true);
    src->PlayOneShot(fx.get());  // a one-shot started while muted is muted too
    Run(0.25);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NEAR(src->Time(), 0.25f, 1e-3f);
    EXPECT_EQ(Level(), 0.f);

    src->SetMute(false);
    // Both sounds come back at once, without a new Play, because muting never stopped them.
    EXPECT_FLOAT_EQ(Level(), 0.375f);
}

TEST_F(AudioSourceTest, OutputIsClipTimesVolumeTimesScaleTimesMaster) {
    struct Case {
        float volume, scale, master, expected;
    };
    const Case cases[] = {
        {1, 1, 1, 0.25f},   {0.5f, 1, 1, 0.125f}, {1, 0.5f, 1, 0.125f}, {0.5f, 0.5f, 0.5f, 0.03125f},
        {1, 2, 1, 0.5f},    // a scale above 1 is allowed (louder one-shot)
        {0, 1, 1, 0},       {2, 1, 1, 0.25f},     // volume is clamped to 1
        {1, -1, 1, 0},      {1, 1, 3, 0.25f},     // negative scale counts as 0; master is clamped
    };
    auto clip = LevelClip(1.0, 0.25f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " scale " << c.scale << " master " << c.master);
        AudioSource* src = NewSource();
        src->SetVolume(c.volume);
        // The master volume is static and not tied to a source, so every case sets its own value
        // instead of inheriting the previous one.
        AudioListener::SetVolume(c.master);
        src->PlayOneShot(clip.get(), c.scale);
        EXPECT_FLOAT_EQ(Level(), c.expected);
        // Silences this case's one-shot, which lasts a full second and would otherwise be added to
        // the next case's level.
        src->Stop();
    }
}

TEST_F(AudioSourceTest, OneShotsFollowLaterVolumeChanges) {
    auto clip = LevelClip(1.0, 0.5f);
    AudioSource* src = NewSource();
    src->PlayOneShot(clip.get(), 0.5f);
    EXPECT_FLOAT_EQ(Level(), 0.25f);
    // The source's volume multiplies with the scale fixed when the one-shot started: 0.5 * 0.5 *
    // 0.5 = 0.125.
    src->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(Level(), 0.125f);
}

TEST_F(AudioSourceTest, ListenerPauseHoldsEverySoundInPlace) {
    auto clip = LevelClip(1.0, 0.25f);
    AudioSource* src = NewSource();
    src->SetClip(clip.get());
    src->Play();
    Run(0.25);
    AudioListener::SetPause(true);
    Run(2.0);  // longer than the clip: it must not have ended
    // A pause through the listener leaves IsPlaying() true, while a source's own Pause() makes it
    // false.
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NEAR(src->Time(), 0.25f, 1e-3f);
    EXPECT_EQ(Level(), 0.f);

    AudioListener::SetPause(false);
    EXPECT_FLOAT_EQ(Level(), 0.25f);
    Run(0.5);
    // 0.25 s before the pause and 0.5 s after it; the two paused seconds do not count.
    EXPECT_NEAR(src->Time(), 0.75f, 1e-3f);
}

TEST_F(AudioSourceTest, SourcePauseHoldsItsSoundsAndPlayResumesThem) {
    auto music = LevelClip(1.0, 0.25f);
    auto fx = LevelClip(1.0, 0.125f);
    AudioSource* src = NewSource();
    src->SetClip(music.get());
    src->Play();
    src->PlayOneShot(fx.get());
    Run(0.25);
    src->Pause();
    Run(0.5);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_NEAR(src->Time(), 0.25f, 1e-3f);
    EXPECT_EQ(Level(), 0.f);

    src->UnPause();
    EXPECT_TRUE(src->IsPlaying());
    // UnPause brings back the main clip and the one-shot together, both from where they were held.
    EXPECT_FLOAT_EQ(Level(), 0.375f);

    src->Pause();
    src->Play();  // restarts the main clip and ends the pause for the held one-shot too
    EXPECT_EQ(src->Time(), 0.f);
    EXPECT_FLOAT_EQ(Level(), 0.375f);
}

TEST_F(AudioSourceTest, SoundIgnoresTimeScale) {
    auto clip = LevelClip(1.0, 0.25f);
    AudioSource* src = NewSource();
    src->SetClip(clip.get());
    src->Play();
    // With a scale of 0 scaled game time stands still, yet the runs below must still carry the
    // clip to 0.5 s and then past its end at 1.0 s.
    Time::SetTimeScale(0);
    Run(0.5);
    EXPECT_NEAR(src->Time(), 0.5f, 1e-3f);
    Run(0.6);
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioSourceTest, ClipsLastTheirLengthAtAnyRateAndPitch) {
    struct Case {
        int frames, rate, channels;
        float pitch;
        float length;    // of the clip
        float duration;  // of its playback
    };
    const Case cases[] = {
        {24000, 48000, 1, 1, 0.5f, 0.5f},   {22050, 44100, 1, 1, 0.5f, 0.5f},  {11025, 22050, 2, 1, 0.5f, 0.5f},
        {48000, 96000, 2, 1, 0.5f, 0.5f},   {24000, 48000, 1, 2, 0.5f, 0.25f}, {24000, 48000, 1, 0.5f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.rate << " Hz, pitch " << c.pitch);
        // The sample vector holds all channels, so its size is frames times channels, while
        // FrameCount() and Length() do not depend on the channel count.
        auto clip = std::make_unique<AudioClip>("c", c.channels, c.rate,
                                                std::vector<int16_t>(size_t(c.frames * c.channels), 1000));
        EXPECT_EQ(clip->FrameCount(), size_t(c.frames));
        EXPECT_FLOAT_EQ(clip->Length(), c.length);
        AudioSource* src = NewSource();
        src->SetPitch(c.pitch);
        src->SetClip(clip.get());
        src->Play();
        // Stops 0.05 s before the expected end; the next run goes 0.05 s beyond it, so the end is
        // pinned from both sides.
        Run(c.duration - 0.05);
        EXPECT_TRUE(src->IsPlaying());
        // Time() counts seconds of the clip, not of the listener's clock: at pitch 2, 0.2 s of
        // running reads 0.4.
        EXPECT_NEAR(src->Time(), (c.duration - 0.05f) * c.pitch, 2e-3f);
        Run(0.1);
        EXPECT_FALSE(src->IsPlaying());
    }
}

TEST_F(AudioSourceTest, SourcesThatGoAwayStopTheirSounds) {
    enum class How { DestroySource, DestroyObject, DeactivateObject, DisableSource, DestroyImmediate };
    auto music = LevelClip(2.0, 0.25f);
    auto fx = LevelClip(2.0, 0.125f);
    for (How how : {How::DestroySource, How::DestroyObject, How::DeactivateObject, How::DisableSource,
                    How::DestroyImmediate}) {
        SCOPED_TRACE(int(how));
        AudioSource* src = NewSource();
        Ref<AudioSource> ref(src);
        src->SetClip(music.get());
        // The main clip loops and the one-shot lasts 2 s, so neither can end by itself within 0.1
        // s. If no voice is left, the removal stopped it.
        src->SetLoop(true);
        src->Play();
        src->PlayOneShot(fx.get());
        Run(0.1);
        GameObject* go = src->GetGameObject();
        switch (how) {
            case How::DestroySource: Object::Destroy(src); break;
            case How::DestroyObject: Object::Destroy(go); break;
            case How::DeactivateObject: go->SetActive(false); break;
            case How::DisableSource: src->SetEnabled(false); break;
            case How::DestroyImmediate: Object::DestroyImmediate(src); break;
        }
        // Voices are counted only after a frame has been stepped, so a removal that is carried out
        // during the frame is covered as well.
        m_Engine.StepFrame(kFrame);
        EXPECT_EQ(Mixer().VoiceCount(), 0u);
        EXPECT_EQ(Level(), 0.f);
        // The reference turns null once the source is destroyed. It still holds after deactivating
        // or disabling, where the object has to be destroyed here so that it does not stay in the
        // scene for later rounds.
        if (ref) {
            EXPECT_FALSE(ref->IsPlaying());
            Object::Destroy(ref->GetGameObject());
        }
        Run(0.1);
    }
}

TEST_F(AudioSourceTest, DisabledSourceRefusesToPlay) {
    audiotest::LogRecorder log;
    auto clip = LevelClip(1.0, 0.25f);
    AudioSource* src = NewSource("Muted");
    src->SetClip(clip.get());
    src->SetEnabled(false);
    src->Play();
    src->PlayOneShot(clip.get());
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(Mixer().VoiceCount(), 0u);
    // The message carries the name of the GameObject, which is why this source was given one.
    EXPECT_TRUE(log.Has("\"Muted\" ignored: the source is disabled"));
}

TEST_F(AudioSourceTest, MissingClipsAreReportedAndPlayNothing) {
    audiotest::LogRecorder log;
    AudioSource* src = NewSource("Empty");
    src->Play();
    EXPECT_TRUE(log.Has("no clip"));
    src->PlayOneShot(nullptr);
    // One entry for Play without a clip and one for the null one-shot; neither call logs twice.
    EXPECT_EQ(log.Count(), 2u);

    auto silent = std::make_unique<AudioClip>("blank", 1, 48000, std::vector<int16_t>{});
    src->PlayOneShot(silent.get());
    EXPECT_TRUE(log.Has("\"blank\" has no playable samples"));

    // A clip that was destroyed reads as no clip.
    auto gone = LevelClip(1.0, 0.25f);
    src->SetClip(gone.get());
    gone.reset();
    EXPECT_EQ(src->GetClip(), nullptr);
    src->Play();
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioSourceTest, ClipDestroyedWhilePlayingKeepsSoundingSafely) {
    auto clip = LevelClip(1.0, 0.25f);
    AudioSource* src = NewSource();
    src->PlayOneShot(clip.get());
    // The voice must not depend on the clip object after it has started: it keeps its level and
    // still ends after the normal length.
    clip.reset();
    EXPECT_FLOAT_EQ(Level(), 0.25f);
    Run(1.1);
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheMainClipOnly) {
    auto a = LevelClip(1.0, 0.25f);
    auto b = LevelClip(1.0, 0.125f);
    AudioSource* src = NewSource();
    src->SetClip(a.get());
    src->Play();
    src->PlayOneShot(b.get());
    // This clip is also the one playing as a one-shot, but only the main voice stops. The level of
    // 0.125 below shows the one-shot going on alone; had SetClip also started the new main clip,
    // it would read 0.25.
    src->SetClip(b.get());
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_EQ(src->Time(), 0.f);
    EXPECT_FLOAT_EQ(Level(), 0.125f);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsAtFirstStartAndOnEachLaterEnable) {
    auto clip = LevelClip(1.0, 0.25f);
    AudioSource* src = NewSource();
    src->SetClip(clip.get());
    src->SetPlayOnAwake(true);
    // Setting the flag on a live source starts nothing by itself; the sound begins in the next
    // stepped frame.
    EXPECT_FALSE(src->IsPlaying());
    m_Engine.StepFrame(kFrame);
    EXPECT_TRUE(src->IsPlaying());
    Run(0.5);
    EXPECT_NEAR(src->Time(), 0.5f, 1e-3f);

    src->GetGameObject()->SetActive(false);
    EXPECT_FALSE(src->IsPlaying());
    src->GetGameObject()->SetActive(true);
    // After the first start, enabling plays at once, with no frame in between, and from the
    // beginning.
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_EQ(src->Time(), 0.f);

    AudioSource* quiet = NewSource();
    quiet->SetClip(clip.get());
    m_Engine.StepFrame(kFrame);
    EXPECT_FALSE(quiet->IsPlaying());  // off by default
}

TEST_F(AudioSourceTest, SourcesAreIndependent) {
    auto music = LevelClip(1.0, 0.25f);
    auto fx = LevelClip(1.0, 0.125f);
    AudioSource* a = NewSource("Music");
    AudioSource* b = NewSource("Effects");
    a->SetClip(music.get());
    a->Play();
    b->PlayOneShot(fx.get());
    b->SetMute(true);
    // Muting one source leaves the other's 0.25 untouched, and the muted one still counts as
    // playing after the other stops.
    EXPECT_FLOAT_EQ(Level(), 0.25f);
    a->Stop();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
}

TEST_F(AudioSourceTest, ASecondEnabledListenerIsReported) {
    audiotest::LogRecorder log;
    // Later counts are compared with this starting value, so they measure only the listeners added
    // here.
    int before = AudioListener::EnabledCount();
    auto* first = GameObject::Create("Camera")->AddComponent<AudioListener>();
    EXPECT_EQ(log.Count(), 0u);
    GameObject* second = GameObject::Create("Extra");
    second->AddComponent<AudioListener>();
    EXPECT_TRUE(log.Has("2 audio listeners are enabled"));
    EXPECT_EQ(AudioListener::EnabledCount(), before + 2);
    // Deactivating the object and disabling the component each take one listener off the count.
    second->SetActive(false);
    first->SetEnabled(false);
    EXPECT_EQ(AudioListener::EnabledCount(), before);
    first->SetEnabled(true);
    Object::Destroy(first->GetGameObject());
    m_Engine.StepFrame(kFrame);
    EXPECT_EQ(AudioListener::EnabledCount(), before);
    // Enabling the first listener again adds no entry, because the second is inactive by then and
    // only one of the two is enabled.
    EXPECT_EQ(log.Count(), 1u);
}

}  // namespace
