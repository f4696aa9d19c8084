/*
 * Renders short text recipes with RenderRecipe and judges the sound by measuring it, not by
 * comparing it with stored audio. Sign changes stand for pitch, the highest absolute sample for
 * loudness or silence, and the root mean square for energy over a window. Sample positions assume
 * 44100 samples a second, so 4410 is 0.1 s. Many recipes use a flat envelope, "env 0 0 1 0", so
 * that fades do not disturb the figures. The tests share helpers but no state, and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/audio/AudioClip.h"
#include "tools/content/Synth.h"

using namespace content;

namespace {

// A sine crosses zero twice a cycle, so the count over one second is about twice its frequency.
// Zero counts as positive, which makes pure silence give 0. Each sample is compared with the one
// before it, hence the start at from + 1, and the window is cut at the end of the clip.
int ZeroCrossings(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to && i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    return n;
}

// A window that is empty or lies past the end gives 0, the same as silence, so a check for silence
// says nothing about the clip's length.
float Peak(const std::vector<float>& s, size_t from, size_t to) {
    float p = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST(Synth, NoteNames) {
    // A negative hz marks a name that must be refused. The other values follow equal temperament
    // from A4: C4 is nine semitones lower, 440 * 2^(-9/12) = 261.6256.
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
    // 441 Hz for one second gives 2 * 441 = 882 crossings.
    EXPECT_NEAR(ZeroCrossings(tone.samples, 0, 44100), 882, 3);

    auto slide = RenderRecipe("layer square\n dur 1\n freq 200 to 800 lin\n env 0 0 1 0\n");
    ASSERT_TRUE(slide.ok) << slide.error;
    // The slide averages 275 Hz over the first quarter (200 to 350) and 725 Hz over the last (650
    // to 800), a ratio of about 2.6.
    int early = ZeroCrossings(slide.samples, 0, 11025), late = ZeroCrossings(slide.samples, 33075, 44100);
    EXPECT_GT(late, 2.5 * early);
}

TEST(Synth, EnvelopeShapesLoudness) {
    // With normalizing set to 0 the level is not rescaled, so gain 1 has to show up as a peak near
    // 1.
    auto r = RenderRecipe("layer sine\n dur 1\n freq 1000\n env 0.2 0 1 0.2\n gain 1\n normalize 0\n");
    ASSERT_TRUE(r.ok) << r.error;
    float rising = Peak(r.samples, 4000, 4500);   // about 0.1 s: half way up
    float full = Peak(r.samples, 20000, 24000);
    // The release lasts 8820 samples; a straight fade has at most 100 / 8820, about 0.011, left in
    // its last 100.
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
    // At 120 beats a minute the rest covers samples 22050 to 44100. The window keeps clear of both
    // edges.
    EXPECT_EQ(Peak(r.samples, 23000, 43000), 0.f) << "the rest is silent";
    EXPECT_GT(Peak(r.samples, 45000, 64000), 0.1);
}

TEST(Synth, LengthEchoAndRepeat) {
    // The blips start at 0, 0.1 and 0.2 s and the last ends at 0.22 s, sample 9702. The clip is
    // still filled with silence up to the 0.5 s asked for.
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
    // The samples are compared exactly, with no tolerance: equal seeds must give equal noise.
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
        {"layer sine\n notes 100 A4:1:x\n", "line 2: note \"A4:1:x\" has a bad velocity"},
        {"layer sine\n notes 100 A4:1x\n", "line 2: note \"A4:1x\" has a bad length"},
        {"layer noise\n bandpass 1000 0\n", "line 2: bad values for \"bandpass\""},
        {"layer saw\n unison 9 10\n", "line 2: bad values for \"unison\""},
        {"layer sine\n pitch 12 0\n", "line 2: bad values for \"pitch\""},
        {"layer sine\n fm 2 3 to\n", "line 2: bad values for \"fm\""},
        {"layer sine\n drive 0\n", "line 2: bad values for \"drive\""},
        {"layer sine\n scatter -1 0 0\n", "line 2: bad values for \"scatter\""},
        {"layer sine\n expdecay 0\n", "line 2: bad values for \"expdecay\""},
        {"reverb 2 1\nlayer sine\n", "line 1: reverb needs"},
        {"layer sine\n notes 100 A4:1 \\\n  Q4:1\n", "line 2: unknown note \"Q4\""},
        {"layer sine\n notes 100 \\\n A4:1\n fizz\n", "line 4: unknown directive"},
        {"layer sine\n notes 100 r:2\n", "makes no sound"},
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
    // Twelve of the 11025 samples are compared. The tolerance is one 16-bit step, so the encoder
    // may round or truncate.
    for (size_t i = 0; i < r.samples.size(); i += 997)
        EXPECT_NEAR(clip->Samples()[i] / 32767.0, r.samples[i], 1.0 / 32767 + 1e-6);
}

// The end is clamped before the loop, and an empty window returns 0 instead of dividing by zero.
// Summing in double keeps rounding errors from building up over long windows.
double Rms(const std::vector<float>& s, size_t from, size_t to) {
    double e = 0;
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i) e += double(s[i]) * s[i];
    return to > from ? std::sqrt(e / double(to - from)) : 0;
}

// ASSERT_TRUE cannot be used in a function that returns a value, so a failed recipe is reported
// here and the calling test carries on with whatever samples came back.
SynthResult Render(const std::string& recipe) {
    auto r = RenderRecipe(recipe);
    EXPECT_TRUE(r.ok) << r.error << "\n" << recipe;
    return r;
}

TEST(Synth, NoteVelocityContinuedLinesAndSharps) {
    // "C#4" is a note, not the start of a comment; the list goes on over a backslash.
    auto r = Render("layer sine\n env 0 0 1 0\n gain 1\n notes 60 C#4:1:1 \\\n   C#4:1:0.25  # soft\nnormalize 0\n");
    // Two one-beat notes at 60 beats a minute last 2 s.
    ASSERT_EQ(r.samples.size(), 88200u);
    EXPECT_NEAR(ZeroCrossings(r.samples, 0, 44100), 2 * 277.18, 3);
    EXPECT_NEAR(Peak(r.samples, 44100, 88200) / Peak(r.samples, 0, 44100), 0.25, 0.01);
}

TEST(Synth, ExpDecayAndTailShapeStruckNotes) {
    auto d = Render("layer sine\n dur 1\n freq 1000\n env 0 0 1 0\n expdecay 0.1\n gain 1\nnormalize 0\n");
    // After 0.1 s, sample 4410, the level should be down to 1/e, about 0.37. The window lies
    // around that point; its loudest part, near 4300, is still at about 0.38, within the
    // tolerance.
    EXPECT_NEAR(Peak(d.samples, 4300, 4500) / Peak(d.samples, 0, 200), std::exp(-1.0), 0.03);
    // Without a tail the note stops at its written end; with one it rings on.
    const char* base = "length 1\nlayer sine\n freq 500\n env 0 0 1 0.05\n notes 120 A4:1 r:1\n";
    // The note ends at sample 22050, and the dry version must be silent by 23000, so its release
    // has to fit inside the written length. A tail of 0.3 s adds 13230 samples and ends at 35280,
    // before the last window opens at 36000.
    auto dry = Render(base), ringing = Render(std::string(base) + " tail 0.3\n");
    EXPECT_EQ(Peak(dry.samples, 23000, 33000), 0.f);
    EXPECT_GT(Peak(ringing.samples, 23000, 33000), 0.1f);
    EXPECT_EQ(Peak(ringing.samples, 36000, 44100), 0.f);
}

TEST(Synth, PitchEnvelopeSettlesOnTheNote) {
    auto r = Render("layer sine\n dur 1\n freq 200\n pitch 24 0.05\n env 0 0 1 0\n");
    int early = ZeroCrossings(r.samples, 0, 2205), late = ZeroCrossings(r.samples, 22050, 44100);
    // A steady 200 Hz would cross 20 times in these 0.05 s. More than 40 means the average pitch
    // is over an octave higher.
    EXPECT_GT(early, 2 * 2 * 200 * 0.05) << "starts two octaves up, falling";
    EXPECT_NEAR(late, 200, 3) << "ends on 200 Hz";
}

TEST(Synth, FmAddsSidebandsAndZeroIndexIsPlain) {
    const char* plain = "layer sine\n dur 0.5\n freq 300\n env 0 0 1 0\n";
    // A zero index must leave every sample untouched, not merely sound alike.
    EXPECT_EQ(Render(std::string(plain) + " fm 2 0\n").samples, Render(plain).samples);
    auto fm = Render(std::string(plain) + " fm 3.5 6\n");
    EXPECT_GT(ZeroCrossings(fm.samples, 0, 22050), 2 * ZeroCrossings(Render(plain).samples, 0, 22050));
    // An index sliding to zero ends as the plain tone.
    auto slide = Render("layer sine\n dur 2\n freq 300\n env 0 0 1 0\n fm 3.5 6 to 0\n");
    // A plain 300 Hz tone crosses 60 times in 0.1 s, and the bound is double that.
    EXPECT_GT(ZeroCrossings(slide.samples, 0, 4410), 2 * 2 * 300 * 0.1) << "rich at first";
    EXPECT_NEAR(ZeroCrossings(slide.samples, 86000, 88200), 2 * 300 * 2200 / 44100.0, 3) << "plain at the end";
}

TEST(Synth, UnisonBeatsAroundThePitch) {
    auto one = Render("layer saw\n dur 1\n freq 220\n env 0 0 1 0\n lowpass 300\n");
    // The low-pass leaves mostly the 220 Hz fundamental. Higher harmonics beat faster and would
    // blur the swing being measured.
    auto two = Render("layer saw\n dur 1\n freq 220\n env 0 0 1 0\n lowpass 300\n unison 2 30\n");
    // Detuned by 30 cents the two voices beat about 3.8 times a second: loudness swings.
    std::vector<double> window;
    // Each window of 2205 samples holds 11 whole cycles of 220 Hz, so a single voice reads evenly.
    // One beat lasts about 0.26 s, roughly five windows, which is enough to catch both its loud
    // and its quiet part.
    for (size_t i = 4410; i + 2205 <= 44100; i += 2205) window.push_back(Rms(two.samples, i, i + 2205));
    auto [lo, hi] = std::minmax_element(window.begin(), window.end());
    EXPECT_GT(*hi / *lo, 2.0);
    std::vector<double> steady;
    for (size_t i = 4410; i + 2205 <= 44100; i += 2205) steady.push_back(Rms(one.samples, i, i + 2205));
    auto [lo1, hi1] = std::minmax_element(steady.begin(), steady.end());
    // The single voice is the control: its level stays steady, so the swing above comes from the
    // second voice.
    EXPECT_LT(*hi1 / *lo1, 1.1);
}

TEST(Synth, FiltersAndNoiseColours) {
    auto zcr = [](const char* recipe) {
        auto r = Render(recipe);
        return ZeroCrossings(r.samples, 0, r.samples.size());
    };
    // Each colour is darker than the last: fewer zero crossings.
    int white = zcr("layer noise\n dur 1\n env 0 0 1 0\n"), pink = zcr("layer pink\n dur 1\n env 0 0 1 0\n"),
        brown = zcr("layer brown\n dur 1\n env 0 0 1 0\n");
    // Independent samples change sign about half the time, some 22050 times a second.
    EXPECT_GT(white, 18000);
    EXPECT_GT(white, 2 * pink);
    EXPECT_GT(pink, 1.5 * brown);
    EXPECT_GT(brown, 0);
    // Narrow band-passed noise crosses zero about twice per cycle of the centre (skirts leak some).
    EXPECT_NEAR(zcr("layer noise\n dur 1\n env 0 0 1 0\n bandpass 1000 8\n"), 2000, 900);
    EXPECT_NEAR(zcr("layer noise\n dur 1\n env 0 0 1 0\n bandpass 4000 8\n"), 8000, 1200);
    auto sweep = Render("layer noise\n dur 1\n env 0 0 1 0\n bandpass 500 8 to 4000\n");
    // Between the first and last quarter the centre rises about 3.8 times on a straight sweep and
    // 4.8 times on one even in octaves, so a factor of 3 holds for either.
    EXPECT_GT(ZeroCrossings(sweep.samples, 33075, 44100), 3 * ZeroCrossings(sweep.samples, 0, 11025));
}

TEST(Synth, DriveSquaresOffTheWave) {
    auto clean = Render("layer sine\n dur 0.5\n freq 200\n env 0 0 1 0\n");
    auto driven = Render("layer sine\n dur 0.5\n freq 200\n env 0 0 1 0\n drive 10\n");
    // RMS over peak does not depend on overall level: it is about 0.707 for a sine and 1 for a
    // square wave.
    auto crest = [](const std::vector<float>& s) { return Rms(s, 0, s.size()) / Peak(s, 0, s.size()); };
    EXPECT_NEAR(crest(clean.samples), std::sqrt(0.5), 0.01);
    EXPECT_GT(crest(driven.samples), 0.93);
}

TEST(Synth, ScatterJittersRepeatsWithinItsBounds) {
    const char* grid = "length 1\nlayer sine\n dur 0.02\n freq 1000\n env 0 0 1 0\n repeat 10 0.1\n";
    EXPECT_EQ(Render(std::string(grid) + " scatter 0 0 0\n").samples, Render(grid).samples);
    auto r = Render(std::string(grid) + " scatter 0.05 0 0\n");
    int offGrid = 0;
    for (int k = 0; k < 10; ++k) {
        // A blip delayed by the full 50 ms ends 70 ms after its grid point, which leaves 30 ms of
        // silence before the next one. The 400 samples checked there are about 9 ms. The first
        // blip skips this check, since 0 - 400 would wrap around in size_t.
        size_t start = size_t(k * 0.1 * 44100);
        // Every blip starts somewhere in its 50 ms window after the grid point, none before it.
        EXPECT_EQ(Peak(r.samples, start - (k ? 400 : 0), start), 0.f) << k;
        EXPECT_GT(Peak(r.samples, start, start + size_t(0.071 * 44100)), 0.3f) << k;
        // Silence in the first 20 samples, under half a millisecond, shows that the blip was moved
        // off the grid.
        if (Peak(r.samples, start, start + 20) == 0.f) ++offGrid;
    }
    EXPECT_GE(offGrid, 7);
    auto pitched = Render(std::string(grid) + " scatter 0 12 0\n");
    std::set<int> pitches;
    // A 20 ms blip at 1000 Hz crosses about 40 times, and about 80 times an octave higher.
    // Dividing by 4 puts nearly equal counts together, so small counting differences do not pass
    // for new pitches.
    for (int k = 0; k < 10; ++k) pitches.insert(ZeroCrossings(pitched.samples, k * 4410, k * 4410 + 882) / 4);
    EXPECT_GE(pitches.size(), 5u) << "repeats come out at different pitches";
}

TEST(Synth, ReverbLeavesADecayingTailAndExtendsTheClip) {
    auto r = Render("reverb 0.5 1.0\nlayer noise\n dur 0.05\n env 0 0 1 0\n");
    EXPECT_NEAR(double(r.samples.size()) / r.rate, 1.05, 0.01) << "room for the tail";
    // The noise stops at sample 2205, so all three windows, starting at 0.1, 0.3 and 0.7 s, hear
    // only the reverb.
    double t1 = Rms(r.samples, 4410, 8820), t2 = Rms(r.samples, 13230, 17640), t3 = Rms(r.samples, 30870, 35280);
    EXPECT_GT(t1, 0.005);
    EXPECT_GT(t1, 2 * t2);
    EXPECT_GT(t2, 2 * t3);
    auto dry = Render("layer noise\n dur 0.05\n env 0 0 1 0\n");
    EXPECT_EQ(dry.samples.size(), 2205u);
}

TEST(Synth, LoopWrapsTailsAndEffectsRoundTheSeam) {
    // The %s takes either nothing or the loop line. The tone runs from 0.8 to 1.2 s in a clip of 1
    // s, so 0.2 s of it hangs over the end.
    const char* late = "length 1\n%slayer sine\n at 0.8\n dur 0.4\n freq 500\n env 0 0 1 0\n";
    char buf[200];
    std::snprintf(buf, sizeof buf, late, "");
    auto cut = Render(buf);
    std::snprintf(buf, sizeof buf, late, "loop\n");
    auto looped = Render(buf);
    EXPECT_FALSE(cut.loop);
    EXPECT_TRUE(looped.loop);
    EXPECT_EQ(Peak(cut.samples, 0, 8000), 0.f);
    EXPECT_GT(Peak(looped.samples, 0, 8000), 0.3f) << "the last 0.2 s sounds at the start";
    // The wrapped part ends at sample 8820 and the tone starts at 35280; between them nothing may
    // sound.
    EXPECT_EQ(Peak(looped.samples, 9500, 35000), 0.f);
    // Echo of a blip near the end comes back near the start, as it would on the second time round.
    auto echo = Render("length 1\nloop\necho 0.3 0.5\nlayer sine\n at 0.85\n dur 0.05\n freq 500\n");
    // The blip at 0.85 s echoes at 1.15 s, which wraps to 0.15 s.
    EXPECT_GT(Peak(echo.samples, size_t(0.15 * 44100), size_t(0.2 * 44100)), 0.2f);
    // A steady tone whose length is whole cycles joins itself smoothly even through reverb.
    auto tone = Render("length 0.5\nloop\nreverb 0.4 0.8\nlayer sine\n dur 0.6\n freq 100\n env 0.1 0 1 0.1\n");
    // The last and first samples are neighbours in the loop. A full-scale 100 Hz sine moves at
    // most about 0.014 between samples, so a larger jump would be a click at the seam. The 0.1 s
    // fade-out wraps onto the fade-in, which keeps the level even there too.
    EXPECT_LT(std::fabs(tone.samples.back() - tone.samples.front()), 0.05f);
    EXPECT_NEAR(Rms(tone.samples, 0, 2205), Rms(tone.samples, 19845, 22050), 0.1);
}

}  // namespace
