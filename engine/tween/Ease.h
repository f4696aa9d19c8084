#pragma once
// Easing curves: each maps normalised time t in [0, 1] to progress, 0 at t = 0 and 1 at t = 1
// exactly. Back and elastic overshoot in between.
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = int(Ease::InOutBounce) + 1;
inline constexpr float kDefaultBackOvershoot = 1.70158f;

struct EaseParams {
    float overshoot = kDefaultBackOvershoot;  // back eases
    float amplitude = 1;                      // elastic eases; below 1 counts as 1
    float period = 0;                         // elastic eases; 0 picks 0.3, or 0.45 for InOut
};

float EaseValue(Ease ease, float t, const EaseParams& params = {});
bool IsBackEase(Ease ease);
bool IsElasticEase(Ease ease);

// "OutQuad" and so on; "?" for a value out of range.
std::string_view EaseName(Ease ease);

}  // namespace engine
