/*
 * Builds tweens out of a getter and setter pair, or out of a specialised core for text, rotation,
 * shakes, delays and sequences. The factories that create one pass their core through Launch,
 * which sets its duration and registers it with the current engine's TweenManager before it is
 * wrapped in a handle. Bad input or a missing engine is logged and gives an empty handle, so
 * callers can chain calls without checking. The object shortcuts capture a raw pointer and then
 * set that object as the target, which ties the tween's life to it.
 */
#include "engine/tween/Tweens.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenKinds.h"
#include "engine/tween/TweenManager.h"

namespace engine::Tweens {

namespace {
// The test is negated so that NaN, which fails every comparison, is caught along with negative
// values; isfinite then catches positive infinity. For example, -1 and NaN both become 0, while 0
// passes through without a warning.
double CleanDuration(float seconds, const char* what) {
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        Log::Warning(Str("Tweens::", what, ": invalid duration ", seconds, " taken as 0"));
        return 0;
    }
    return seconds;
}

// Hands a new tween to the current engine; an empty core when there is none.
std::shared_ptr<detail::TweenCore> Launch(std::shared_ptr<detail::TweenCore> core, float duration, const char* what) {
    // Looked up on each call, so a tween belongs to whichever engine is current when it is
    // created.
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Error(Str("Tweens::", what, ": no engine is running"));
        return nullptr;
    }
    // The duration is in place before Register makes the core visible to the manager's update
    // list.
    core->m_Duration = CleanDuration(duration, what);
    engine->GetTweens().Register(core);
    return core;
}

// Common path for the types that ValueTween interpolates. An empty std::function would throw when
// called, so both are checked here, before anything is registered.
template <class V>
Tween Value(std::function<V()> getter, std::function<void(V)> setter, V end, float duration, const char* what) {
    if (!getter || !setter) {
        Log::Error(Str("Tweens::", what, ": getter and setter are both needed"));
        return {};
    }
    return Tween(Launch(std::make_shared<detail::ValueTween<V>>(std::move(getter), std::move(setter), end), duration,
                        what));
}

// Takes a void pointer so that Transform and RectTransform callers can share it.
bool Check(const void* target, const char* what) {
    if (target) return true;
    ReportNullTarget(what);
    return false;
}
}  // namespace

// Kept out of the unnamed namespace because the shortcut templates in the header call it from
// other translation units.
void ReportNullTarget(const char* what) { Log::Error(Str("Tweens::", what, ": null target")); }

Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration) {
    return Value<float>(std::move(getter), std::move(setter), endValue, duration, "To");
}

Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 endValue, float duration) {
    return Value<Vector2>(std::move(getter), std::move(setter), endValue, duration, "To");
}

Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 endValue, float duration) {
    return Value<Vector3>(std::move(getter), std::move(setter), endValue, duration, "To");
}

// Color is qualified because inside Tweens the plain name finds the shortcut function template
// declared in the header.
Tween To(std::function<engine::Color()> getter, std::function<void(engine::Color)> setter, engine::Color endValue,
         float duration) {
    return Value<engine::Color>(std::move(getter), std::move(setter), endValue, duration, "To");
}

// Strings use TextTween instead of ValueTween, so this overload bypasses Value and has to repeat
// its check for empty functions.
Tween To(std::function<std::string()> getter, std::function<void(std::string)> setter, std::string endValue,
         float duration) {
    if (!getter || !setter) {
        Log::Error("Tweens::To: getter and setter are both needed");
        return {};
    }
    return Tween(Launch(std::make_shared<detail::TextTween>(std::move(getter), std::move(setter), std::move(endValue)),
                        duration, "To"));
}

Tween Move(Transform* t, Vector3 endValue, float duration) {
    if (!Check(t, "Move")) return {};
    // The value type is spelled out because template deduction cannot turn a lambda into a
    // std::function. Both lambdas hold the raw pointer, so SetTarget must stay: it is what ends
    // the tween when the transform goes away.
    return Value<Vector3>([t] { return t->GetPosition(); }, [t](Vector3 v) { t->SetPosition(v); }, endValue, duration,
                          "Move")
        .SetTarget(t);
}

Tween LocalMove(Transform* t, Vector3 endValue, float duration) {
    if (!Check(t, "LocalMove")) return {};
    return Value<Vector3>([t] { return t->GetLocalPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, endValue,
                          duration, "LocalMove")
        .SetTarget(t);
}

Tween LocalMoveX(Transform* t, float endValue, float duration) {
    if (!Check(t, "LocalMoveX")) return {};
    return Value<float>([t] { return t->GetLocalPosition().x; },
                        [t](float x) {
                            // The whole position is read again on every write, so only x is
                            // replaced and changes made to y or z meanwhile survive. With the
                            // position at (1, 2, 3), writing 5 gives (5, 2, 3), which lets
                            // LocalMoveX and LocalMoveY run side by side.
                            Vector3 p = t->GetLocalPosition();
                            p.x = x;
                            t->SetLocalPosition(p);
                        },
                        endValue, duration, "LocalMoveX")
        .SetTarget(t);
}

Tween LocalMoveY(Transform* t, float endValue, float duration) {
    if (!Check(t, "LocalMoveY")) return {};
    return Value<float>([t] { return t->GetLocalPosition().y; },
                        [t](float y) {
                            Vector3 p = t->GetLocalPosition();
                            p.y = y;
                            t->SetLocalPosition(p);
                        },
                        endValue, duration, "LocalMoveY")
        .SetTarget(t);
}

Tween AnchorPos(RectTransform* r, Vector2 endValue, float duration) {
    if (!Check(r, "AnchorPos")) return {};
    return Value<Vector2>([r] { return r->GetAnchoredPosition(); }, [r](Vector2 v) { r->SetAnchoredPosition(v); },
                          endValue, duration, "AnchorPos")
        .SetTarget(r);
}

Tween AnchorPosX(RectTransform* r, float endValue, float duration) {
    if (!Check(r, "AnchorPosX")) return {};
    return Value<float>([r] { return r->GetAnchoredPosition().x; },
                        [r](float x) { r->SetAnchoredPosition({x, r->GetAnchoredPosition().y}); }, endValue, duration,
                        "AnchorPosX")
        .SetTarget(r);
}

Tween AnchorPosY(RectTransform* r, float endValue, float duration) {
    if (!Check(r, "AnchorPosY")) return {};
    return Value<float>([r] { return r->GetAnchoredPosition().y; },
                        [r](float y) { r->SetAnchoredPosition({r->GetAnchoredPosition().x, y}); }, endValue, duration,
                        "AnchorPosY")
        .SetTarget(r);
}

Tween Rotate(Transform* t, Vector3 endValue, float duration, RotateMode mode) {
    if (!Check(t, "Rotate")) return {};
    // The flag chooses the space: false here for world rotation, true in LocalRotate. The mode
    // goes to the core, since a plain per-component blend of a Vector3 has no notion of it.
    return Tween(Launch(std::make_shared<detail::RotationTween>(t, false, endValue, mode), duration, "Rotate"))
        .SetTarget(t);
}

Tween LocalRotate(Transform* t, Vector3 endValue, float duration, RotateMode mode) {
    if (!Check(t, "LocalRotate")) return {};
    return Tween(Launch(std::make_shared<detail::RotationTween>(t, true, endValue, mode), duration, "LocalRotate"))
        .SetTarget(t);
}

Tween Scale(Transform* t, Vector3 endValue, float duration) {
    if (!Check(t, "Scale")) return {};
    return Value<Vector3>([t] { return t->GetLocalScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, endValue,
                          duration, "Scale")
        .SetTarget(t);
}

Tween Scale(Transform* t, float endValue, float duration) {
    // The null check is left to the Vector3 overload; an end value of 2 becomes (2, 2, 2).
    return Scale(t, Vector3{endValue, endValue, endValue}, duration);
}

Tween ShakePosition(Transform* t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
    if (!Check(t, "ShakePosition")) return {};
    if (vibrato < 1) Log::Warning(Str("Tweens::ShakePosition: vibrato ", vibrato, " taken as 1"));
    // Written as a negated range test so that NaN is reported as well.
    if (!(randomness >= 0 && randomness <= 180))
        Log::Warning(Str("Tweens::ShakePosition: randomness ", randomness, " clamped to 0..180"));
    // NaN and infinities become 0 before they reach the core; finite values are passed on as
    // given.
    if (!std::isfinite(randomness)) randomness = 0;
    Tween tween(Launch(std::make_shared<detail::ShakeTween>(t, strength, vibrato, randomness, fadeOut), duration,
                       "ShakePosition"));
    // Register has already applied the manager's default ease, so Linear has to be set after
    // Launch to win.
    return tween.SetEase(Ease::Linear).SetTarget(t);
}

Tween DelayedCall(float delay, std::function<void()> fn) {
    if (!fn) {
        Log::Error("Tweens::DelayedCall: empty callback");
        return {};
    }
    // A bare core animates nothing and has zero length. The waiting comes entirely from SetDelay,
    // and fn runs as the completion callback once the delay is over.
    Tween tween(Launch(std::make_shared<detail::TweenCore>(), 0, "DelayedCall"));
    return tween.SetDelay(delay).OnComplete(std::move(fn));
}

// Starts at zero length and without a target, so Kill on an object finds the sequence only if the
// caller sets one.
Sequence NewSequence() { return Sequence(Launch(std::make_shared<detail::SequenceCore>(), 0, "NewSequence")); }

int Kill(Object* target, bool complete) {
    Engine* engine = Engine::TryCurrent();
    // Having no engine is not an error here: there is nothing to kill, so the count is 0.
    return engine ? engine->GetTweens().KillTarget(target, complete) : 0;
}

}  // namespace engine::Tweens
