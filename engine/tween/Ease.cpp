/*
 * Turns normalised time into eased progress. EaseValue pins both ends first, then picks a closed
 * form for the curve, handing the polynomial, elastic and bounce families to the helpers in the
 * anonymous namespace. Nothing here keeps state, so results depend only on the arguments. The name
 * table is the one part tied to declaration order: it is indexed by the enum's integer value.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kHalfPi = 1.57079632679489661923f;

// Four parabolas of the same steepness: each branch recentres t on its own arc and lifts the
// result so that neighbouring arcs meet at 1. For t = 0.5 the second branch applies: t becomes
// about -0.04545, its square times 7.5625 is 0.015625, and adding 0.75 gives 0.765625.
float BounceOut(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Elastic phase shift for amplitude a and period p: amplitudes below 1 would never reach 1.
float ElasticShift(float& a, float p) {
    // `a` is a reference, so the raised amplitude also reaches the caller's formula. A quarter
    // period is what the general line below yields at a = 1.
    if (a < 1) {
        a = 1;
        return p / 4;
    }
    return p / kTwoPi * std::asin(1 / a);
}

float ElasticIn(float t, float a, float p) {
    if (p <= 0) p = 0.3f;
    float s = ElasticShift(a, p);
    float u = t - 1;
    return -(a * std::exp2(10 * u) * std::sin((u - s) * kTwoPi / p));
}

// The shift makes the sine equal -1/a at t = 0, so the product is -1 and the curve leaves from 0;
// the falling power of two then lets it settle near 1.
float ElasticOut(float t, float a, float p) {
    if (p <= 0) p = 0.3f;
    float s = ElasticShift(a, p);
    return a * std::exp2(-10 * t) * std::sin((t - s) * kTwoPi / p) + 1;
}

float ElasticInOut(float t, float a, float p) {
    if (p <= 0) p = 0.45f;
    float s = ElasticShift(a, p);
    // u runs from -1 to 1, giving each half its own envelope. Both halves evaluate to 0.5 at u =
    // 0, so they join without a jump.
    float u = 2 * t - 1;
    if (u < 0) return -0.5f * a * std::exp2(10 * u) * std::sin((u - s) * kTwoPi / p);
    return 0.5f * a * std::exp2(-10 * u) * std::sin((u - s) * kTwoPi / p) + 1;
}

float Pow(float x, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= x;
    return r;
}

// The polynomial families differ only in their power.
float PolyIn(float t, int n) { return Pow(t, n); }
float PolyOut(float t, int n) { return 1 - Pow(1 - t, n); }
float PolyInOut(float t, int n) {
    if (t < 0.5f) return Pow(2 * t, n) * 0.5f;
    return 1 - Pow(2 - 2 * t, n) * 0.5f;
}
}  // namespace

// The parameterised SetEase uses these two tests to decide whether its number is an overshoot or
// an amplitude.
bool IsBackEase(Ease e) { return e == Ease::InBack || e == Ease::OutBack || e == Ease::InOutBack; }
bool IsElasticEase(Ease e) { return e == Ease::InElastic || e == Ease::OutElastic || e == Ease::InOutElastic; }

float EaseValue(Ease ease, float t, const EaseParams& params) {
    // Exact endpoints for every curve, whatever rounding the closed forms carry.
    if (!(t > 0)) return 0;
    // The negated test above also sends NaN to 0. Past this line t lies strictly between 0 and 1,
    // which keeps the square roots of the circular curves real.
    if (t >= 1) return 1;
    const float s = params.overshoot;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return PolyIn(t, 2);
        case Ease::OutQuad: return PolyOut(t, 2);
        case Ease::InOutQuad: return PolyInOut(t, 2);
        case Ease::InCubic: return PolyIn(t, 3);
        case Ease::OutCubic: return PolyOut(t, 3);
        case Ease::InOutCubic: return PolyInOut(t, 3);
        case Ease::InQuart: return PolyIn(t, 4);
        case Ease::OutQuart: return PolyOut(t, 4);
        case Ease::InOutQuart: return PolyInOut(t, 4);
        case Ease::InQuint: return PolyIn(t, 5);
        case Ease::OutQuint: return PolyOut(t, 5);
        case Ease::InOutQuint: return PolyInOut(t, 5);
        case Ease::InSine: return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return 0.5f * (1 - std::cos(t * 2 * kHalfPi));
        case Ease::InExpo: return std::exp2(10 * (t - 1));
        case Ease::OutExpo: return 1 - std::exp2(-10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? 0.5f * std::exp2(20 * t - 10) : 1 - 0.5f * std::exp2(10 - 20 * t);
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? 0.5f * (1 - std::sqrt(1 - 4 * t * t))
                            : 0.5f * (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1);
        // Dips below 0 before rising: with the default overshoot, t = 0.5 gives 0.25 * (1.35079 -
        // 1.70158), about -0.088.
        case Ease::InBack: return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            // Both halves must use the same k: they then meet at 0.5 when u reaches 1.
            float k = s * 1.525f;
            float u = 2 * t;
            if (u < 1) return 0.5f * u * u * ((k + 1) * u - k);
            u -= 2;
            return 0.5f * (u * u * ((k + 1) * u + k) + 2);
        }
        case Ease::InElastic: return ElasticIn(t, params.amplitude, params.period);
        case Ease::OutElastic: return ElasticOut(t, params.amplitude, params.period);
        case Ease::InOutElastic: return ElasticInOut(t, params.amplitude, params.period);
        // The in curve is the out curve reversed in time and in value.
        case Ease::InBounce: return 1 - BounceOut(1 - t);
        case Ease::OutBounce: return BounceOut(t);
        case Ease::InOutBounce: return t < 0.5f ? 0.5f * (1 - BounceOut(1 - 2 * t)) : 0.5f * (1 + BounceOut(2 * t - 1));
    }
    // Reached for an enum value outside the list, which then plays as linear.
    return t;
}

std::string_view EaseName(Ease ease) {
    // The order must follow the Ease enum. A name left out would shift the later ones and leave
    // the last entry empty, without a compile error.
    static constexpr std::string_view kNames[kEaseCount] = {
        "Linear",
        "InQuad", "OutQuad", "InOutQuad",
        "InCubic", "OutCubic", "InOutCubic",
        "InQuart", "OutQuart", "InOutQuart",
        "InQuint", "OutQuint", "InOutQuint",
        "InSine", "OutSine", "InOutSine",
        "InExpo", "OutExpo", "InOutExpo",
        "InCirc", "OutCirc", "InOutCirc",
        "InBack", "OutBack", "InOutBack",
        "InElastic", "OutElastic", "InOutElastic",
        "InBounce", "OutBounce", "InOutBounce",
    };
    int i = int(ease);
    return i >= 0 && i < kEaseCount ? kNames[i] : std::string_view("?");
}

}  // namespace engine
