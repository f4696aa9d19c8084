#include <cstdlib>

#include "AudioTestSupport.h"

using namespace engine;
using audiotest::LevelClip;

namespace {

TEST(AudioDevice, AutoFallsBackToTheNullDeviceOnSdlsDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto d = AudioDevice::Open(AudioDeviceKind::Auto);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsNull());
    EXPECT_EQ(d->DriverName(), "null");
    EXPECT_EQ(d->SampleRate(), 48000);
    EXPECT_EQ(AudioDevice::Current(), d.get());
}

// The desktop player starts on the null device and asks for output after its first frame: where
// there is none, the device stays the null one with its rate and mixer, still current.
TEST(AudioDevice, OpenOutputWithoutASoundDeviceKeepsTheNullDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto d = AudioDevice::Open(AudioDeviceKind::Null, {.sampleRate = 44100});
    AudioMixer* mixer = &d->Mixer();
    EXPECT_FALSE(d->OpenOutput());
    EXPECT_TRUE(d->IsNull());
    EXPECT_EQ(d->DriverName(), "null");
    EXPECT_EQ(d->SampleRate(), 44100);
    EXPECT_EQ(&d->Mixer(), mixer) << "what plays carries over";
    EXPECT_EQ(AudioDevice::Current(), d.get());
}

TEST(AudioDevice, CurrentIsTheLatestStillOpen) {
    EXPECT_EQ(AudioDevice::Current(), nullptr);
    auto a = AudioDevice::Open(AudioDeviceKind::Null);
    auto b = AudioDevice::Open(AudioDeviceKind::Null);
    EXPECT_EQ(AudioDevice::Current(), b.get());
    a.reset();  // closing out of order keeps the later one current
    EXPECT_EQ(AudioDevice::Current(), b.get());
    b.reset();
    EXPECT_EQ(AudioDevice::Current(), nullptr);
}

TEST(AudioDevice, SampleRateOptionIsUsedWhenSane) {
    struct Case {
        int asked, got;
        bool warns;
    };
    for (Case c : {Case{44100, 44100, false}, Case{48000, 48000, false}, Case{0, 48000, true}, Case{1000000, 48000, true}}) {
        SCOPED_TRACE(c.asked);
        audiotest::LogRecorder log;
        auto d = AudioDevice::Open(AudioDeviceKind::Null, {.sampleRate = c.asked});
        EXPECT_EQ(d->SampleRate(), c.got);
        EXPECT_EQ(log.Has("out of range"), c.warns);
    }
}

TEST(AudioDevice, NullDeviceRunsOnTheEngineFramesOnly) {
    Engine e(std::make_unique<ManualClock>());
    auto d = AudioDevice::Open(AudioDeviceKind::Null, {.sampleRate = 44100});
    auto clip = LevelClip(1.0, 0.25f, 44100);
    AudioSource* src = GameObject::Create("S")->AddComponent<AudioSource>();
    src->SetClip(clip.get());
    src->Play();
    // The clock the engine was made with is not what moves sound; the frames' deltas are.
    static_cast<ManualClock&>(e.GetClock()).Advance(10);
    EXPECT_EQ(src->Time(), 0.f);
    for (int i = 0; i < 10; ++i) e.StepFrame(0.01f);
    EXPECT_NEAR(src->Time(), 0.1f, 1e-4f);
    // Capture moves playback on by what it mixed.
    d->Capture(4410);
    EXPECT_NEAR(src->Time(), 0.2f, 1e-4f);
}

TEST(AudioDevice, ClockMovesToANewEngineWhenTheOldOneIsGone) {
    auto d = AudioDevice::Open(AudioDeviceKind::Null);
    auto clip = LevelClip(2.0, 0.25f);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Successive engines often land at the same address; the device must still relink.
        auto e = std::make_unique<Engine>(std::make_unique<ManualClock>());
        AudioSource* src = GameObject::Create("S")->AddComponent<AudioSource>();
        src->SetClip(clip.get());
        src->Play();
        e->Advance(0.5);
        EXPECT_NEAR(src->Time(), 0.5f, 1e-3f);
    }
    EXPECT_EQ(d->Mixer().VoiceCount(), 0u);  // each engine's source stopped as its scene went
}

TEST(AudioDevice, ClosingTheDeviceFirstLeavesSourcesHarmless) {
    audiotest::LogRecorder log;
    Engine e(std::make_unique<ManualClock>());
    auto d = AudioDevice::Open(AudioDeviceKind::Null);
    auto clip = LevelClip(1.0, 0.25f);
    AudioSource* src = GameObject::Create("S")->AddComponent<AudioSource>();
    src->SetClip(clip.get());
    src->Play();
    d.reset();
    e.Advance(0.1);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->Time(), 0.f);
    src->Play();
    src->PlayOneShot(clip.get());
    src->SetVolume(0.5f);
    src->Stop();
    EXPECT_TRUE(log.Has("no audio device is open"));
    EXPECT_EQ(log.Count(), 1u);
    Object::Destroy(src->GetGameObject());
    e.StepFrame(0.01f);
}

}  // namespace
