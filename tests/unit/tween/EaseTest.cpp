// Every ease against its closed form at sample points, with exact endpoints.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "engine/tween/Ease.h"

using engine::Ease;
using engine::EaseValue;

namespace {

constexpr double kPi = 3.14159265358979323846;

double BounceOut(double x) {
    const double n1 = 7.5625, d1 = 2.75;
    if (x < 1 / d1) return n1 * x * x;
    if (x < 2 / d1) return n1 * (x - 1.5 / d1) * (x - 1.5 / d1) + 0.75;
    if (x < 2.5 / d1) return n1 * (x - 2.25 / d1) * (x - 2.25 / d1) + 0.9375;
    return n1 * (x - 2.625 / d1) * (x - 2.625 / d1) + 0.984375;
}

struct EaseCase {
    Ease ease;
    std::function<double(double)> f;
};

// Written from the textbook formulas, independently of the implementation's factoring.
const std::vector<EaseCase>& Cases() {
    // Static, so the lambdas below can use them without a capture. c3 = c1 + 1 makes the back
    // curve end at c3 - c1 = 1.
    static const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1;
    // c4 is applied to 10x, which gives a sine period of 0.3 in x, the default period in the
    // elastic test below.
    static const double c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5;
    static const std::vector<EaseCase> cases = {
        {Ease::Linear, [](double x) { return x; }},
        {Ease::InQuad, [](double x) { return x * x; }},
        {Ease::OutQuad, [](double x) { return 1 - (1 - x) * (1 - x); }},
        {Ease::InOutQuad, [](double x) { return x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2; }},
        {Ease::InCubic, [](double x) { return x * x * x; }},
        {Ease::OutCubic, [](double x) { return 1 - std::pow(1 - x, 3); }},
        {Ease::InOutCubic, [](double x) { return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2; }},
        {Ease::InQuart, [](double x) { return std::pow(x, 4); }},
        {Ease::OutQuart, [](double x) { return 1 - std::pow(1 - x, 4); }},
        {Ease::InOutQuart, [](double x) { return x < 0.5 ? 8 * std::pow(x, 4) : 1 - std::pow(-2 * x + 2, 4) / 2; }},
        {Ease::InQuint, [](double x) { return std::pow(x, 5); }},
        {Ease::OutQuint, [](double x) { return 1 - std::pow(1 - x, 5); }},
        {Ease::InOutQuint, [](double x) { return x < 0.5 ? 16 * std::pow(x, 5) : 1 - std::pow(-2 * x + 2, 5) / 2; }},
        {Ease::InSine, [](double x) { return 1 - std::cos(x * kPi / 2); }},
        {Ease::OutSine, [](double x) { return std::sin(x * kPi / 2); }},
        {Ease::InOutSine, [](double x) { return -(std::cos(kPi * x) - 1) / 2; }},
        {Ease::InExpo, [](double x) { return x == 0 ? 0 : std::pow(2, 10 * x - 10); }},
        {Ease::OutExpo, [](double x) { return x == 1 ? 1 : 1 - std::pow(2, -10 * x); }},
        {Ease::InOutExpo,
         [](double x) {
             // The ends are handled apart because the exponential does not reach them: at x = 0 it
             // would give 2^-10 / 2, about 0.0005. Both halves give 0.5 at x = 0.5.
             return x == 0 ? 0 : x == 1 ? 1 : x < 0.5 ? std::pow(2, 20 * x - 10) / 2 : (2 - std::pow(2, -20 * x + 10)) / 2;
         }},
        {Ease::InCirc, [](double x) { return 1 - std::sqrt(1 - x * x); }},
        {Ease::OutCirc, [](double x) { return std::sqrt(1 - std::pow(x - 1, 2)); }},
        {Ease::InOutCirc,
         [](double x) {
             return x < 0.5 ? (1 - std::sqrt(1 - std::pow(2 * x, 2))) / 2 : (std::sqrt(1 - std::pow(-2 * x + 2, 2)) + 1) / 2;
         }},
        {Ease::InBack, [](double x) { return c3 * x * x * x - c1 * x * x; }},
        {Ease::OutBack, [](double x) { return 1 + c3 * std::pow(x - 1, 3) + c1 * std::pow(x - 1, 2); }},
        {Ease::InOutBack,
         [](double x) {
             // The value drops below 0 early on: at x = 0.25 it is about -0.0997. Results of back
             // and elastic eases are therefore not confined to 0..1.
             return x < 0.5 ? (std::pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2)) / 2
                            : (std::pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
         }},
        {Ease::InElastic,
         [](double x) { return x == 0 ? 0 : x == 1 ? 1 : -std::pow(2, 10 * x - 10) * std::sin((x * 10 - 10.75) * c4); }},
        {Ease::OutElastic,
         [](double x) { return x == 0 ? 0 : x == 1 ? 1 : std::pow(2, -10 * x) * std::sin((x * 10 - 0.75) * c4) + 1; }},
        {Ease::InOutElastic,
         [](double x) {
             if (x == 0 || x == 1) return x;
             return x < 0.5 ? -(std::pow(2, 20 * x - 10) * std::sin((20 * x - 11.125) * c5)) / 2
                            : (std::pow(2, -20 * x + 10) * std::sin((20 * x - 11.125) * c5)) / 2 + 1;
         }},
        {Ease::InBounce, [](double x) { return 1 - BounceOut(1 - x); }},
        {Ease::OutBounce, [](double x) { return BounceOut(x); }},
        {Ease::InOutBounce,
         [](double x) { return x < 0.5 ? (1 - BounceOut(1 - 2 * x)) / 2 : (1 + BounceOut(2 * x - 1)) / 2; }},
    };
    return cases;
}

// Leaves out 0 and 1, which are compared exactly, and includes 0.5, where the InOut forms switch
// halves.
const double kSamples[] = {0.05, 0.1, 0.2, 0.25, 0.3, 0.4, 0.45, 0.5, 0.55, 0.6, 0.7, 0.75, 0.8, 0.9, 0.95};

TEST(Ease, TableCoversEveryEase) {
    // A set counts a repeated ease once, so a duplicate row cannot hide a missing one. A new ease
    // needs a row in Cases() to keep this passing.
    std::set<int> seen;
    for (auto& c : Cases()) seen.insert(int(c.ease));
    EXPECT_EQ(int(seen.size()), engine::kEaseCount);
}

TEST(Ease, MatchesClosedFormsAtSamplePoints) {
    for (auto& c : Cases()) {
        SCOPED_TRACE(std::string(engine::EaseName(c.ease)));
        // The ends have to be exact, with no tolerance, so a finished tween lands on its target
        // value. Between them the float result is compared with a double formula, hence the
        // margin.
        EXPECT_EQ(EaseValue(c.ease, 0.f), 0.f);
        EXPECT_EQ(EaseValue(c.ease, 1.f), 1.f);
        for (double t : kSamples) EXPECT_NEAR(EaseValue(c.ease, float(t)), c.f(t), 2e-5) << "t = " << t;
    }
}

TEST(Ease, ClampsOutsideTheUnitRange) {
    for (auto& c : Cases()) {
        SCOPED_TRACE(std::string(engine::EaseName(c.ease)));
        EXPECT_EQ(EaseValue(c.ease, -0.5f), 0.f);
        EXPECT_EQ(EaseValue(c.ease, 1.5f), 1.f);
        // NaN fails every ordered comparison, so a plain range check could let it through; 0 is
        // the expected result.
        EXPECT_EQ(EaseValue(c.ease, std::nanf("")), 0.f);
    }
}

TEST(Ease, BackOvershootParameter) {
    struct Case {
        Ease ease;
        float s;
        double t;
        double expected;
    };
    // s = 0 turns back into a plain cubic; a large s dips further below 0.
    const Case cases[] = {
        {Ease::InBack, 0.f, 0.5, 0.125},
        {Ease::InBack, 3.f, 0.5, 4 * 0.125 - 3 * 0.25},
        {Ease::OutBack, 0.f, 0.5, 1 - 0.125},
        {Ease::OutBack, 3.f, 0.25, 1 + 4 * std::pow(-0.75, 3) + 3 * 0.5625},
        {Ease::InOutBack, 2.f, 0.25, 0.5 * 0.25 * ((2 * 1.525 + 1) * 0.5 - 2 * 1.525)},
    };
    for (auto& c : cases)
        EXPECT_NEAR(EaseValue(c.ease, float(c.t), engine::EaseParams{c.s, 1, 0}), c.expected, 1e-5) << engine::EaseName(c.ease) << " s=" << c.s;
}

TEST(Ease, ElasticAmplitudeAndPeriod) {
    // a * 2^(-10t) * sin((t - s) * 2pi / p) + 1 with s = p / (2pi) * asin(1 / a), and a < 1 taken as 1.
    auto out = [](double t, double a, double p) {
        // Below 1 the quotient 1 / a would exceed 1, where asin has no real value.
        if (a < 1) a = 1;
        // This shift makes the sine term -1 / a at t = 0, so the curve starts at 0 whatever the
        // amplitude. For a = 1 it is p / 4: with p = 0.3 that is 0.075, the 0.75 subtracted from
        // 10x in the table.
        double s = p / (2 * kPi) * std::asin(1 / a);
        return a * std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
    };
    auto in = [](double t, double a, double p) {
        if (a < 1) a = 1;
        // With the same shift the curve ends at 1: at t = 1 the expression is a * (1 / a).
        double s = p / (2 * kPi) * std::asin(1 / a);
        return -(a * std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / p));
    };
    // The third pair has an amplitude below 1 and so covers the clamp; the first is the default
    // shape.
    const struct {
        double a, p;
    } params[] = {{1, 0.3}, {2, 0.5}, {0.5, 0.2}, {1.5, 1.0}};
    for (auto [a, p] : params)
        for (double t : kSamples) {
            EXPECT_NEAR(EaseValue(Ease::OutElastic, float(t), {0, float(a), float(p)}), out(t, a, p), 3e-5)
                << "a=" << a << " p=" << p << " t=" << t;
            EXPECT_NEAR(EaseValue(Ease::InElastic, float(t), {0, float(a), float(p)}), in(t, a, p), 3e-5)
                << "a=" << a << " p=" << p << " t=" << t;
        }
    // Period 0 means the default 0.3.
    EXPECT_NEAR(EaseValue(Ease::OutElastic, 0.3f, {0, 1, 0}), out(0.3, 1, 0.3), 1e-5);
}

}  // namespace
