#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "tools/content/Synth.h"

using namespace content;

namespace {

int ZeroCrossings(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to && i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    return n;
}

float Peak(const std::vector<float>& s, size_t from, size_t to) {
    float p = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST(Synth, NoteNames) {
    struct Case { const char* name; double hz; } cases[] = {
        {"A4", 440}, {"A3", 220}, {"C4", 261.6256}, {"C#5", 554.3653}, {"Bb3", 233.0819}, {"E2", 82.4069},
        {"H4", -1}, {"A", -1}, {"A10", -1}, {"Ax", -1}, {"", -1}, {"c4", -1}};
    for (auto& c : cases) {
        if (c.hz < 0) EXPECT_LT(NoteFrequency(c.name), 0) << c.name;
        else EXPECT_NEAR(NoteFrequency(c.name), c.hz, 1e-3) << c.name;
    }
}

TEST(Synth, ToneHasItsPitchAndSlideMovesIt) {
    auto tone = RenderRecipe("layer sine\n dur 1\n freq 441\n env 0 0 1 0\n");
    ASSERT_TRUE(tone.ok) << tone.error;
    ASSERT_EQ(tone.samples.size(), 44100u);
    EXPECT_NEAR(ZeroCrossings(tone.samples, 0, 44100), 882, 3);

    auto slide = RenderRecipe("layer square\n dur 1\n freq 200 to 800 lin\n env 0 0 1 0\n");
    ASSERT_TRUE(slide.ok) << slide.error;
    int early = ZeroCrossings(slide.samples, 0, 11025), late = ZeroCrossings(slide.samples, 33075, 44100);
    EXPECT_GT(late, 2.5 * early);
}

TEST(Synth, EnvelopeShapesLoudness) {
    auto r = RenderRecipe("layer sine\n dur 1\n freq 1000\n env 0.2 0 1 0.2\n gain 1\n normalize 0\n");
    ASSERT_TRUE(r.ok) << r.error;
    float rising = Peak(r.samples, 4000, 4500);   // about 0.1 s: half way up
    float full = Peak(r.samples, 20000, 24000);
    float end = Peak(r.samples, 44000, 44100);
    EXPECT_NEAR(rising / full, 0.5, 0.08);
    EXPECT_NEAR(full, 1.0, 0.02);
    EXPECT_LT(end, 0.02);
}

TEST(Synth, NotesRestsAndChords) {
    auto r = RenderRecipe("layer triangle\n env 0.005 0 1 0.01\n notes 120 A4:1 r:1 A4+E5:1\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NEAR(double(r.samples.size()) / r.rate, 1.5, 0.01);  // three half-second beats
    EXPECT_GT(Peak(r.samples, 1000, 20000), 0.1);
    EXPECT_EQ(Peak(r.samples, 23000, 43000), 0.f) << "the rest is silent";
    EXPECT_GT(Peak(r.samples, 45000, 64000), 0.1);
}

TEST(Synth, LengthEchoAndRepeat) {
    auto r = RenderRecipe("length 0.5\nlayer noise\n dur 0.02\n repeat 3 0.1\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.samples.size(), 22050u);
    EXPECT_GT(Peak(r.samples, 4410, 5200), 0.05) << "second repeat at 0.1 s";
    EXPECT_EQ(Peak(r.samples, 14000, 22050), 0.f);
    auto e = RenderRecipe("length 0.5\necho 0.2 0.5\nlayer sine\n dur 0.05\n freq 500\n");
    ASSERT_TRUE(e.ok) << e.error;
    EXPECT_GT(Peak(e.samples, 8820, 11000), 0.1) << "the echo comes back after 0.2 s";
}

TEST(Synth, SameRecipeSameSoundAndSeedChangesNoise) {
    const char* fire = "layer pink\n dur 0.3\n crackle 30 0.5\n lowpass 2000\n";
    EXPECT_EQ(RenderRecipe(fire, 7).samples, RenderRecipe(fire, 7).samples);
    EXPECT_NE(RenderRecipe(fire, 7).samples, RenderRecipe(fire, 8).samples);
}

TEST(Synth, BadRecipesNameTheLine) {
    struct Case { const char* recipe; const char* message; } cases[] = {
        {"layer sine\n fizz 3\n", "line 2: unknown directive \"fizz\""},
        {"freq 300\n", "line 1: \"freq\" before any layer"},
        {"# comment\nlayer organ\n", "line 2: unknown wave \"organ\""},
        {"layer sine\n notes 100 A4\n", "line 2: note \"A4\" needs :beats"},
        {"layer sine\n notes 100 Q4:1\n", "line 2: unknown note \"Q4\""},
        {"layer sine\n freq 300 to\n", "line 2: bad values for \"freq\""},
        {"length 500\nlayer sine\n", "line 1: length needs seconds"},
        {"", "no layers"},
    };
    for (auto& c : cases) {
        auto r = RenderRecipe(c.recipe);
        EXPECT_FALSE(r.ok) << c.recipe;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }
}

TEST(Synth, WavEncodingReadsBackAsAClip) {
    auto r = RenderRecipe("layer sine\n dur 0.25\n freq 300\n");
    ASSERT_TRUE(r.ok);
    auto bytes = EncodeWav(r.samples, r.rate);
    auto clip = engine::AudioClip::FromWav(bytes, "tone");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frequency(), 44100);
    EXPECT_NEAR(clip->Length(), 0.25, 1e-4);
    for (size_t i = 0; i < r.samples.size(); i += 997)
        EXPECT_NEAR(clip->Samples()[i] / 32767.0, r.samples[i], 1.0 / 32767 + 1e-6);
}

}  // namespace
