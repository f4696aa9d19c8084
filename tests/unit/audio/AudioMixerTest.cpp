/*
 * Drives an AudioMixer directly, without a device or an engine, by starting voices on small
 * hand-built clips and reading back the interleaved stereo floats that Render writes. A 16-bit
 * sample plays as its value over 32768, so the chosen samples give exact binary fractions that can
 * be compared with ==. Voices are reached singly by the id from Start, or together by the bus
 * number given to it. Render and Advance both move playback on, so each look at the output also
 * shifts what the next check sees.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/audio/AudioMixer.h"

using namespace engine;

namespace {

AudioClip Clip(int channels, int rate, std::vector<int16_t> s) { return AudioClip("c", channels, rate, std::move(s)); }

// Keeps the first sample of each left/right pair. This is no passive read: the voices move on by
// the given number of frames.
std::vector<float> Left(AudioMixer& m, size_t frames) {
    std::vector<float> out(2 * frames), left;
    m.Render(out.data(), frames);
    for (size_t i = 0; i < frames; ++i) left.push_back(out[2 * i]);
    return left;
}

constexpr int16_t kHalf = 16384;

TEST(AudioMixer, ResamplesLinearlyAndHoldsTheLastFrameOfAOneOff) {
    AudioMixer m(48000);
    AudioClip c = Clip(1, 24000, {0, kHalf, 0, -kHalf});
    AudioMixer::VoiceId v = m.Start(1, c, {}, false);
    // A 24000 Hz clip moves half a source frame per output frame, so every other value is a
    // midpoint. Position 3.5 has no following frame, so -0.5 is repeated instead of fading towards
    // 0.
    EXPECT_EQ(Left(m, 8), (std::vector<float>{0, 0.25f, 0.5f, 0.25f, 0, -0.25f, -0.5f, -0.5f}));
    EXPECT_FALSE(m.HasVoice(v));
    EXPECT_EQ(Left(m, 2), (std::vector<float>{0, 0}));
}

TEST(AudioMixer, LoopInterpolatesAcrossTheSeam) {
    AudioMixer m(48000);
    AudioClip c = Clip(1, 24000, {0, kHalf});
    AudioMixer::VoiceId v = m.Start(1, c, {}, true);
    // Position 1.5 lies between the last frame (0.5) and the first (0), which gives the 0.25 in
    // fourth place.
    EXPECT_EQ(Left(m, 6), (std::vector<float>{0, 0.25f, 0.5f, 0.25f, 0, 0.25f}));
    EXPECT_TRUE(m.IsPlaying(v));
}

TEST(AudioMixer, ChannelLayouts) {
    struct Case {
        int channels;
        std::vector<int16_t> samples;
        float left, right;
    };
    const Case cases[] = {
        {1, {kHalf}, 0.5f, 0.5f},               // mono goes to both sides
        {2, {kHalf, -kHalf / 2}, 0.5f, -0.25f},  // stereo keeps its sides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        AudioMixer m(48000);
        AudioClip clip = Clip(c.channels, 48000, c.samples);
        m.Start(1, clip, {}, true);
        float out[2];
        m.Render(out, 1);
        EXPECT_FLOAT_EQ(out[0], c.left);
        EXPECT_FLOAT_EQ(out[1], c.right);
    }
}

TEST(AudioMixer, SumsVoicesAndClampsTheResult) {
    AudioMixer m(48000);
    AudioClip loud = Clip(1, 48000, {24576, 24576});
    AudioClip low = Clip(1, 48000, {-32768, -32768});
    m.Start(1, loud, {}, true);
    m.Start(2, loud, {}, true);
    // 0.75 + 0.75 = 1.5 is cut to 1. The loud loops must be stopped before the next check, or they
    // would offset the low ones: 1.5 - 2 = -0.5.
    EXPECT_EQ(Left(m, 1)[0], 1.f);
    m.StopBus(1);
    m.StopBus(2);
    m.Start(1, low, {}, true);
    m.Start(1, low, {}, true);
    EXPECT_EQ(Left(m, 1)[0], -1.f);
}

TEST(AudioMixer, AdvanceMovesVoicesLikeRender) {
    AudioClip c = Clip(1, 44100, std::vector<int16_t>(44100, 100));
    for (AudioBusParams p : {AudioBusParams{}, AudioBusParams{1, true, 1}, AudioBusParams{1, false, 1.5f}}) {
        SCOPED_TRACE(p.pitch);
        AudioMixer rendered(48000), advanced(48000);
        AudioMixer::VoiceId a = rendered.Start(1, c, p, true);
        AudioMixer::VoiceId b = advanced.Start(1, c, p, true);
        std::vector<float> buf(2 * 70000);
        rendered.Render(buf.data(), 70000);  // past the end: wraps
        advanced.Advance(70000);
        EXPECT_NEAR(rendered.VoiceTime(a), advanced.VoiceTime(b), 1e-6);
        // 70000 frames are about 1.458 s, so the one-second loop stands at 0.458, or at 0.1875
        // with pitch 1.5. The case with the flag set expects the same position as the default.
        EXPECT_NEAR(advanced.VoiceTime(b), std::fmod(70000.0 / 48000 * p.pitch, 1.0), 1e-6);
    }
}

TEST(AudioMixer, StopAndPauseActOnTheirTargetsOnly) {
    AudioMixer m(48000);
    AudioClip c = Clip(1, 48000, std::vector<int16_t>(480, kHalf));
    AudioMixer::VoiceId a = m.Start(1, c, {}, false);
    AudioMixer::VoiceId b = m.Start(1, c, {}, false);
    AudioMixer::VoiceId other = m.Start(2, c, {}, false);
    m.Stop(a);
    EXPECT_FALSE(m.HasVoice(a));
    EXPECT_TRUE(m.IsPlaying(b));
    m.PauseBus(1, true);
    EXPECT_FALSE(m.IsBusPlaying(1));
    EXPECT_TRUE(m.HasVoice(b));
    EXPECT_TRUE(m.IsBusPlaying(2));
    m.Advance(1000);  // the paused voice outlives its length
    EXPECT_TRUE(m.HasVoice(b));
    EXPECT_FALSE(m.HasVoice(other));
    m.PauseBus(1, false);
    EXPECT_TRUE(m.IsPlaying(b));
}

TEST(AudioMixer, BusParametersReachPlayingVoicesAndAreSanitised) {
    AudioMixer m(48000);
    AudioClip c = Clip(1, 48000, std::vector<int16_t>(480, kHalf));
    AudioMixer::VoiceId v = m.Start(7, c, {0.5f, false, 1}, true);
    EXPECT_FLOAT_EQ(Left(m, 1)[0], 0.25f);
    m.SetBus(7, {-3, false, 1});
    EXPECT_EQ(Left(m, 1)[0], 0.f);
    m.SetBus(7, {1, false, -2});  // negative pitch holds the voice in place
    double t = m.VoiceTime(v);
    m.Advance(100);
    EXPECT_EQ(m.VoiceTime(v), t);
    m.SetBus(7, {1, false, 100});  // clamped to the top speed
    m.Advance(1);
    // The clip has the mixer's own rate, so one output frame at top speed covers kMaxPitch source
    // frames.
    EXPECT_NEAR(m.VoiceTime(v) - t, AudioMixer::kMaxPitch / 48000.0, 1e-9);
}

}  // namespace
