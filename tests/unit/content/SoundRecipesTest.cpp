// Renders every sound recipe the game ships and holds each to what the game needs of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/content/Synth.h"

using namespace content;

namespace {

// Names without the ".sfx" ending. Adding or removing a clip means changing this list, its recipe
// file and the count checked in EveryClipHasExactlyOneRecipe together.
const char* const kClipNames[] = {
    "bgm_main", "effect_click", "effect_blood", "effect_death", "effect_eleOpen", "effect_doorLock",
    "effect_doorOpen", "effect_flash", "effect_flashHit", "effect_guillotineHit", "effect_fire",
    "effect_selectorSwitch", "effect_cooling", "effect_gear", "effect_frisbee", "effect_thorn", "effect_saw",
    "effect_buttonDown", "effect_shear", "effect_smallExplode", "effect_bigExplode", "effect_dragBoard",
    "effect_venom", "effect_dragButton", "effect_airWave", "effect_tear", "effect_laser1", "effect_error",
    "effect_crash", "effect_gun", "effect_air", "effect_burning", "effect_cooling2", "effect_bee",
    "effect_hammer1", "effect_hammer2", "effect_shell", "effect_water2", "effect_water", "effect_launchLaser",
    "effect_fire1", "effect_drill", "effect_soundWave", "effect_pulltheSwitch", "effect_archery",
    "effect_laser2", "effect_dehiscence", "effect_lope", "effect_dart", "effect_ice", "effect_water3",
    "effect_startFailed", "effect_startSuccess", "effect_startLoop", "effect_waterWave", "effect_dart2",
    "effect_drill2", "effect_flyOver", "effect_stone", "effect_doorknob", "effect_doorknobdown",
    "effect_doordown", "effect_chaos", "effect_roller", "effect_airtakeoff", "effect_dong", "effect_valve",
    "effect_clickkey", "effect_gas", "effect_fire2", "effect_openLid", "effect_fuse", "effect_fuse2"};

// Played on repeat by the game, so they must join up without a click.
const std::set<std::string> kLoops = {"effect_flash", "effect_fire", "effect_gear", "effect_saw", "effect_dart"};

// Climbs two folders from the test data directory; a trailing slash in that macro would use up one
// of the two steps.
std::filesystem::path SoundsDir() {
    return std::filesystem::path(QUELT_TEST_DATA_DIR).parent_path().parent_path() / "content" / "sounds";
}

struct Clip {
    SynthResult render;
    // The cast keeps the division from truncating: 2205 samples at a rate of 44100 give 0.05 s
    // rather than 0.
    double Seconds() const { return double(render.samples.size()) / render.rate; }
};

// Rendered once for the whole suite: the music alone is tens of seconds of audio.
const std::map<std::string, Clip>& Clips() {
    // Filled by the first call and kept until the program ends, so references handed out by Get
    // stay valid across tests.
    static const std::map<std::string, Clip> clips = [] {
        std::map<std::string, Clip> m;
        for (auto& e : std::filesystem::directory_iterator(SoundsDir())) {
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // Keyed by file name with its extension. A recipe that fails to render is stored too,
            // which is why the tests check render.ok themselves.
            m[e.path().filename().string()] = {RenderRecipe(text.str())};
        }
        return m;
    }();
    return clips;
}

// A missing recipe makes at() throw, which ends the calling test as a failure instead of adding an
// empty clip.
const Clip& Get(const std::string& name) { return Clips().at(name + ".sfx"); }

// Largest absolute sample in the half-open range from..to, cut to the clip's length; an empty
// range gives 0.
float Peak(const std::vector<float>& s, size_t from, size_t to) {
    float p = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

// Root mean square over the same kind of range, summed in double so long clips keep their
// precision. Samples 0.6 and -0.8 give about 0.71, where Peak gives 0.8.
double Rms(const std::vector<float>& s, size_t from, size_t to) {
    double e = 0;
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i) e += double(s[i]) * s[i];
    return to > from ? std::sqrt(e / double(to - from)) : 0;
}

TEST(SoundRecipes, EveryClipHasExactlyOneRecipe) {
    std::set<std::string> expected, found;
    for (const char* n : kClipNames) expected.insert(std::string(n) + ".sfx");
    // The set drops repeats, so a doubled name shows up as a smaller count.
    ASSERT_EQ(expected.size(), 73u) << "a name is listed twice";
    for (auto& [file, clip] : Clips()) found.insert(file);
    std::vector<std::string> missing, extra;
    // set_difference needs both ranges sorted, which std::set guarantees. Running it in both
    // directions separates names without a recipe from recipes without a name.
    std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(), std::back_inserter(missing));
    std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << "missing: " << ::testing::PrintToString(missing);
    EXPECT_TRUE(extra.empty()) << "not a clip of the game: " << ::testing::PrintToString(extra);
}

TEST(SoundRecipes, EveryRecipeRendersAudibleAndUnclipped) {
    for (const char* name : kClipNames) {
        SCOPED_TRACE(name);
        const Clip& c = Get(name);
        ASSERT_TRUE(c.render.ok) << c.render.error;
        const auto& s = c.render.samples;
        float peak = Peak(s, 0, s.size());
        bool music = std::string(name) == "bgm_main";
        EXPECT_LE(peak, 1.0f);
        // Music may peak lower than an effect, at 0.2 instead of 0.3, but must have a higher
        // average level, since a single loud sample would satisfy the peak check alone.
        EXPECT_GE(peak, music ? 0.2f : 0.3f);
        EXPECT_GT(Rms(s, 0, s.size()), music ? 0.03 : 0.01) << "too quiet to be heard";
        if (music) {
            EXPECT_GE(c.Seconds(), 30.0);
            EXPECT_LE(peak, 0.7f) << "the music sits under the effects";
            EXPECT_TRUE(c.render.loop);
        } else {
            EXPECT_LE(c.Seconds(), 4.0);
            EXPECT_GE(c.Seconds(), 0.03);
        }
    }
    EXPECT_LT(Get("effect_click").Seconds(), 0.15);
}

TEST(SoundRecipes, OneShotsDieAwayBeforeTheyEnd) {
    // A clip cut off while still sounding ends in a click.
    for (const char* name : kClipNames) {
        // Either sign of a loop is enough to skip: the game's list above or the flag set by the
        // recipe.
        if (kLoops.count(name) || Get(name).render.loop) continue;
        const auto& s = Get(name).render.samples;
        size_t edge = size_t(Get(name).render.rate * 0.005);
        // Looks at the last 5 ms, 220 samples at 44100. Taking the smaller of edge and the size
        // keeps the unsigned subtraction from wrapping on a very short clip.
        EXPECT_LT(Peak(s, s.size() - std::min(edge, s.size()), s.size()), 0.06f) << name;
    }
}

TEST(SoundRecipes, LoopsJoinWithoutAClick) {
    std::set<std::string> checked = kLoops;
    checked.insert("bgm_main");
    checked.insert("effect_startLoop");
    for (const std::string& name : checked) {
        SCOPED_TRACE(name);
        const Clip& c = Get(name);
        ASSERT_TRUE(c.render.ok);
        // effect_startLoop is exempt from the loop flag only; its seam is still checked below.
        if (name != "effect_startLoop") {
            EXPECT_TRUE(c.render.loop) << "declared as a loop";
        }
        const auto& s = c.render.samples;
        // Makes room for the windows subtracted from the size below: the longest, 20 ms, is 960
        // samples at 48000.
        ASSERT_GT(s.size(), 1000u);
        size_t edge = size_t(c.render.rate * 0.005);
        bool quietEnds = Peak(s, 0, edge) < 0.05f && Peak(s, s.size() - edge, s.size()) < 0.05f;
        // When both ends are nearly silent the jump between them is too small to matter, and a
        // loudness ratio of such faint sound would mean little.
        if (quietEnds) continue;
        // The step from the last sample to the first must look like any other step of the sound...
        std::vector<float> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
        // Places the 99.9th percentile step at its index without sorting the rest. With 44099
        // steps that is index 44054, leaving 44 steps at or above it, so a few sharp jumps inside
        // the clip do not raise the limit.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
        float usualLargeStep = steps[steps.size() * 999 / 1000];
        // The added 0.01 keeps very smooth sounds from failing on a tiny jump. A usual large step
        // of 0.04 allows 0.07 at the seam.
        EXPECT_LE(std::fabs(s.back() - s.front()), 1.5f * usualLargeStep + 0.01f);
        // ...and the loudness on both sides of the seam must match.
        size_t window = size_t(c.render.rate * 0.02);
        double head = Rms(s, 0, window), tail = Rms(s, s.size() - window, s.size());
        // Dividing the louder side by the quieter treats a rise and a drop alike: 0.2 against 0.1
        // passes, 0.2 against 0.05 does not. The floor of 1e-6 avoids dividing by zero when one
        // side is silent.
        EXPECT_LT(std::max(head, tail) / std::max(1e-6, std::min(head, tail)), 3.0)
            << "head " << head << " tail " << tail;
    }
}

TEST(SoundRecipes, ClipsAreDistinct) {
    // A recipe copied under a second name would still pass every other check.
    std::map<std::vector<float>, std::string> seen;
    for (auto& [file, clip] : Clips()) {
        // The whole sample vector is the key, so only identical renders collide; one differing
        // sample makes a clip distinct. On a collision emplace inserts nothing and returns the
        // earlier entry, whose file name goes into the message.
        auto [it, fresh] = seen.emplace(clip.render.samples, file);
        EXPECT_TRUE(fresh) << file << " sounds exactly like " << it->second;
    }
}

}  // namespace
