#pragma once
// Factories for tweens and sequences. Each registers its tween with the current engine's
// TweenManager, playing at once (call .Pause() right after to hold it), eased OutQuad, killed when
// it completes (SetAutoKill(false) keeps it). Shortcuts on objects set the object as the target, so
// the tween dies quietly with it and Tweens::Kill(object) finds it. With no engine running, or a
// null target, they log an error and return an empty handle on which everything is a no-op.
//
//   Tweens::To(getter, setter, end, seconds)        float, Vector2, Vector3 or Color; a std::string
//                                                   getter and setter type the new text in
//   Tweens::Move / LocalMove(transform, Vector3, s)                 world / local position
//   Tweens::LocalMoveX / LocalMoveY(transform, float, s)
//   Tweens::AnchorPos(rect, Vector2, s), AnchorPosX, AnchorPosY     anchored position
//   Tweens::Rotate / LocalRotate(transform, Vector3, s, RotateMode) Euler angles, world / local
//   Tweens::Scale(transform, Vector3 or float, s)                   local scale
//   Tweens::ShakePosition(transform, s, strength, vibrato, randomness, fadeOut)
//   Tweens::Color(target, Color, s), Tweens::Fade(target, alpha, s) any T with GetColor/SetColor
//   Tweens::FillAmount(target, float, s)                            any T with Get/SetFillAmount
//   Tweens::Text(target, std::string, s)                            any T with GetText/SetText
//   Tweens::DelayedCall(s, fn)                                      fn after s seconds
//   Tweens::NewSequence()
//   Tweens::Kill(object, complete = false)                          kills the object's tweens
#include <concepts>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/tween/Tween.h"

namespace engine {

class Transform;
class RectTransform;

template <class T>
concept ColorTarget = std::derived_from<T, Object> && requires(T& t, const T& ct, engine::Color c) {
    { ct.GetColor() } -> std::convertible_to<engine::Color>;
    t.SetColor(c);
};

template <class T>
concept FillTarget = std::derived_from<T, Object> && requires(T& t, const T& ct, float v) {
    { ct.GetFillAmount() } -> std::convertible_to<float>;
    t.SetFillAmount(v);
};

template <class T>
concept TextTarget = std::derived_from<T, Object> && requires(T& t, const T& ct, std::string s) {
    { ct.GetText() } -> std::convertible_to<std::string>;
    t.SetText(s);
};

namespace Tweens {

Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration);
Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue, float duration);
Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue, float duration);
Tween To(std::function<engine::Color()> getter, std::function<void(engine::Color)> setter, engine::Color endValue,
         float duration);
// Text typing: the new text replaces the old one code point by code point from the left (UTF-8).
Tween To(std::function<std::string()> getter, std::function<void(std::string)> setter, std::string endValue,
         float duration);

Tween Move(Transform* transform, Vector3 endValue, float duration);
Tween LocalMove(Transform* transform, Vector3 endValue, float duration);
Tween LocalMoveX(Transform* transform, float endValue, float duration);
Tween LocalMoveY(Transform* transform, float endValue, float duration);
Tween AnchorPos(RectTransform* rect, Vector2 endValue, float duration);
Tween AnchorPosX(RectTransform* rect, float endValue, float duration);
Tween AnchorPosY(RectTransform* rect, float endValue, float duration);
Tween Rotate(Transform* transform, Vector3 endValue, float duration, RotateMode mode = RotateMode::Shortest);
Tween LocalRotate(Transform* transform, Vector3 endValue, float duration, RotateMode mode = RotateMode::Shortest);
Tween Scale(Transform* transform, Vector3 endValue, float duration);
Tween Scale(Transform* transform, float endValue, float duration);
// Shakes the local position around where it is when the shake starts and ends back there.
// `vibrato` is shakes per second, `randomness` (0..180 degrees) how far each swing may turn from the
// opposite of the last, `fadeOut` shrinks the swings to nothing. Eased linearly; the engine's
// RandomSource makes it repeat for a seed.
Tween ShakePosition(Transform* transform, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true);
Tween DelayedCall(float delay, std::function<void()> fn);
Sequence NewSequence();
int Kill(Object* target, bool complete = false);

// Reports a null target for the template shortcuts below.
void ReportNullTarget(const char* what);

template <ColorTarget T>
Tween Color(T* target, engine::Color endValue, float duration) {
    if (!target) {
        ReportNullTarget("Color");
        return {};
    }
    return To([target] { return engine::Color(target->GetColor()); },
              [target](engine::Color c) { target->SetColor(c); }, endValue, duration)
        .SetTarget(target);
}

template <ColorTarget T>
Tween Fade(T* target, float alpha, float duration) {
    if (!target) {
        ReportNullTarget("Fade");
        return {};
    }
    return To([target] { return engine::Color(target->GetColor()).a; },
              [target](float a) {
                  engine::Color c = target->GetColor();
                  c.a = a;
                  target->SetColor(c);
              },
              alpha, duration)
        .SetTarget(target);
}

template <FillTarget T>
Tween FillAmount(T* target, float endValue, float duration) {
    if (!target) {
        ReportNullTarget("FillAmount");
        return {};
    }
    return To([target] { return float(target->GetFillAmount()); }, [target](float v) { target->SetFillAmount(v); },
              endValue, duration)
        .SetTarget(target);
}

template <TextTarget T>
Tween Text(T* target, std::string endValue, float duration) {
    if (!target) {
        ReportNullTarget("Text");
        return {};
    }
    return To([target] { return std::string(target->GetText()); },
              [target](std::string s) { target->SetText(std::move(s)); }, std::move(endValue), duration)
        .SetTarget(target);
}

}  // namespace Tweens
}  // namespace engine
