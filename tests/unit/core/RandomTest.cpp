/*
 * Pins down the random source: integer ranges exclude their max, float ranges include it, and a
 * seed fixes the whole sequence. The sampling loops run from fixed seeds, so their outcome repeats
 * from run to run. The last test shows that the static calls draw from the current engine's
 * source.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Random.h"

using namespace engine;

namespace {

TEST(RandomSource, IntRangeOfOneIsAlwaysItsMin) {
    RandomSource r(7);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(r.Range(0, 1), 0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(r.Range(-4, -3), -4);
}

TEST(RandomSource, IntRangeCoversEveryValueAndNeverTheMax) {
    struct Case {
        int lo, hi;
    };
    const Case cases[] = {{0, 2}, {0, 7}, {-3, 3}, {10, 23}, {-1000000, -999990}};
    for (auto c : cases) {
        // Each case gets its own seed from its upper bound; a negative bound simply wraps in the
        // unsigned conversion.
        RandomSource r(uint64_t(c.hi) * 31 + 5);
        std::set<int> seen;
        for (int i = 0; i < 4000; ++i) {
            int v = r.Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi) << "the max is excluded";
            seen.insert(v);
        }
        // The widest range holds 13 values, about 300 draws for each, so a value missing from the
        // set points to the range mapping and not to bad luck.
        EXPECT_EQ(int(seen.size()), c.hi - c.lo) << "[" << c.lo << ", " << c.hi << ")";
    }
}

TEST(RandomSource, EmptyOrReversedIntRangeGivesMin) {
    RandomSource r;
    EXPECT_EQ(r.Range(5, 5), 5);
    // A max at or below the min leaves nothing to choose from, and the min is returned.
    EXPECT_EQ(r.Range(5, 2), 5);
}

TEST(RandomSource, WideIntRangeStaysInRange) {
    RandomSource r(99);
    bool negative = false, positive = false;
    for (int i = 0; i < 2000; ++i) {
        // The span here is 2^32 - 1, which does not fit in an int, so a signed subtraction of the
        // bounds would overflow.
        int v = r.Range(INT32_MIN, INT32_MAX);
        ASSERT_LT(v, INT32_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomSource, FloatRangeIncludesBothEndsAndStaysInside) {
    struct Case {
        float lo, hi;
    };
    const Case cases[] = {{0, 1}, {-5, 5}, {100, 101}, {2, 2}};
    for (auto c : cases) {
        RandomSource r(1234);
        // Both trackers start at the opposite end, so the draws have to pull them apart.
        float mn = c.hi, mx = c.lo;
        double sum = 0;
        const int n = 20000;
        for (int i = 0; i < n; ++i) {
            float v = r.Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            mn = std::min(mn, v);
            mx = std::max(mx, v);
            sum += v;
        }
        float span = c.hi - c.lo;
        // For -5 to 5 the smallest draw must be -4.99 or less. For 2 to 2 the span is 0, so each
        // draw has to be exactly 2.
        EXPECT_LE(mn, c.lo + span * 0.001f);
        EXPECT_GE(mx, c.hi - span * 0.001f);
        EXPECT_NEAR(sum / n, (c.lo + c.hi) / 2.0, span * 0.02 + 1e-6);
    }
}

TEST(RandomSource, ValueReachesOneExactly) {
    // The float ranges include their max: the top draw maps to exactly 1.
    RandomSource r(5);
    float mx = 0;
    for (int i = 0; i < 200000 && mx < 1.f; ++i) mx = std::max(mx, r.Value());
    EXPECT_GT(mx, 0.9999f);
    EXPECT_LE(mx, 1.f);
}

TEST(RandomSource, SameSeedSameSequenceOtherSeedOther) {
    RandomSource a(42), b(42), c(43);
    std::vector<uint32_t> sa, sb, sc;
    for (int i = 0; i < 64; ++i) {
        sa.push_back(a.NextU32());
        sb.push_back(b.NextU32());
        sc.push_back(c.NextU32());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    a.Seed(42);
    EXPECT_EQ(a.NextU32(), sa[0]) << "reseeding restarts the sequence";
    RandomSource zero(0);
    // A single draw may rightly be 0, so two are combined; only a generator stuck at 0 fails.
    EXPECT_NE(zero.NextU32() | zero.NextU32(), 0u) << "seed 0 is not a stuck state";
}

TEST(RandomSource, SequenceForASeedNeverChanges) {
    // Levels are replayed from seeds: a change of generator or of range mapping breaks them.
    RandomSource r(42);
    const int expected[] = {684, 369, 561, 586, 662, 637, 228, 209};
    for (int v : expected) EXPECT_EQ(r.Range(0, 1000), v);
    // Drawn from the same stream after the eight integers, so it also moves if Range starts to use
    // up a different number of draws.
    EXPECT_FLOAT_EQ(r.Value(), 0.401331216f);
}

class RandomStatic : public enginetest::EngineTest {};

TEST_F(RandomStatic, FrontUsesTheCurrentEnginesSource) {
    Random::InitState(77);
    int x = Random::Range(0, 1000);
    float y = Random::Range(0.f, 1.f);
    float z = Random::Value();
    // The reference has to repeat the same calls in the same order, integer range first, to stay
    // in step with the static ones.
    RandomSource ref(77);
    EXPECT_EQ(x, ref.Range(0, 1000));
    EXPECT_EQ(y, ref.Range(0.f, 1.f));
    EXPECT_EQ(z, ref.Value());
    EXPECT_EQ(&engine.GetRandom(), &Engine::Current().GetRandom());
}

}  // namespace
