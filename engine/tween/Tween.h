#pragma once
// Handles to tweens and sequences. A handle is a cheap value (shared state inside); copies refer to
// the same tween. Every operation on an empty handle or a killed tween is a safe no-op, and the
// queries then read as inactive / zero. Setters are fluent and return the handle:
//
//   Tweens::LocalMove(t, {0, 40, 0}, 0.3f).SetEase(Ease::OutBack).SetDelay(0.1f).OnComplete(done);
//
// Setters:   SetEase, SetLoops, SetDelay, SetRelative, From, SetUpdate (real time), SetAutoKill,
//            SetTarget, OnStart, OnUpdate, OnStepComplete, OnComplete, OnRewind, OnKill
// Controls:  Play (a completed tween needs Restart instead), Pause, Restart, Rewind, Complete,
//            Kill, Goto
// Queries:   IsActive, IsPlaying, IsComplete, Elapsed, Duration, FullDuration, Delay, Loops,
//            CompletedLoops, IsNested
//
// Tweens inside a sequence are driven by it: their own controls, delay and loop changes are ignored
// with a warning (their settings at the time they were added count).
#include <functional>
#include <memory>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenCore.h"

namespace engine {

class Object;

// The untyped part shared by Tween and Sequence.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<detail::TweenCore> core) : m_Core(std::move(core)) {}

    bool IsActive() const;    // created and not killed (also false once its target is destroyed)
    bool IsPlaying() const;   // active, not paused, not complete
    bool IsComplete() const;
    bool IsNested() const;    // inside a sequence
    float Elapsed() const;    // seconds played after the delay, over all loops
    float Duration() const;   // one loop, without the delay
    float FullDuration() const;  // all loops, without the delay; infinity for endless loops
    float Delay() const;
    int Loops() const;        // -1: endless
    int CompletedLoops() const;

    void Restart(bool includeDelay = true);
    void Rewind(bool includeDelay = true);  // back to the start values, paused; fires OnRewind
    void Complete();                        // jumps to the end, firing what it passes
    void Kill(bool complete = false);
    void Goto(float time, bool andPlay = false);  // seconds after the delay; silent (no callbacks)

    const std::shared_ptr<detail::TweenCore>& Core() const { return m_Core; }
    explicit operator bool() const { return IsActive(); }
    bool operator==(const TweenHandle& o) const { return m_Core == o.m_Core; }

protected:
    detail::TweenCore* Live() const;            // null when empty or killed
    detail::TweenCore* Controllable(const char* what) const;  // also null (with a warning) when nested
    void DoSetEase(Ease ease, EaseParams params);
    void DoSetLoops(int loops, LoopType type);
    void DoSetDelay(float seconds);
    void DoSetRelative(bool relative);
    void DoFrom();
    void DoSetUpdate(bool realTime);
    void DoSetAutoKill(bool autoKill);
    void DoSetTarget(Object* target);
    void DoSetCallback(detail::Callback detail::TweenCallbacks::*slot, std::function<void()> fn);
    void DoPlay();
    void DoPause();

    std::shared_ptr<detail::TweenCore> m_Core;
};

// The fluent setters, returning the concrete handle type.
template <class Self>
class BasicTween : public TweenHandle {
public:
    using TweenHandle::TweenHandle;

    Self SetEase(Ease ease) {
        DoSetEase(ease, {});
        return Me();
    }
    // `param` is the overshoot of a back ease or the amplitude of an elastic one; `period` is the
    // elastic period (0: the default). Other eases ignore both.
    Self SetEase(Ease ease, float param, float period = 0) {
        EaseParams p;
        if (IsBackEase(ease)) p.overshoot = param;
        if (IsElasticEase(ease)) p.amplitude = param;
        p.period = period;
        DoSetEase(ease, p);
        return Me();
    }
    Self SetLoops(int loops, LoopType type = LoopType::Restart) {
        DoSetLoops(loops, type);
        return Me();
    }
    Self SetDelay(float seconds) {
        DoSetDelay(seconds);
        return Me();
    }
    // The end value is an offset from the start value (captured when the tween starts).
    Self SetRelative(bool relative = true) {
        DoSetRelative(relative);
        return Me();
    }
    // Plays from the given value to the value the target has when the tween first plays.
    Self From() {
        DoFrom();
        return Me();
    }
    // true: real time, unaffected by the time scale.
    Self SetUpdate(bool realTime) {
        DoSetUpdate(realTime);
        return Me();
    }
    // false keeps the tween after it completes, for Restart or Rewind.
    Self SetAutoKill(bool autoKill) {
        DoSetAutoKill(autoKill);
        return Me();
    }
    // The tween dies quietly when `target` is destroyed; TweenManager::KillTarget finds it.
    Self SetTarget(Object* target) {
        DoSetTarget(target);
        return Me();
    }
    Self OnStart(std::function<void()> fn) { return Set(&detail::TweenCallbacks::onStart, std::move(fn)); }
    Self OnUpdate(std::function<void()> fn) { return Set(&detail::TweenCallbacks::onUpdate, std::move(fn)); }
    Self OnStepComplete(std::function<void()> fn) { return Set(&detail::TweenCallbacks::onStepComplete, std::move(fn)); }
    Self OnComplete(std::function<void()> fn) { return Set(&detail::TweenCallbacks::onComplete, std::move(fn)); }
    Self OnRewind(std::function<void()> fn) { return Set(&detail::TweenCallbacks::onRewind, std::move(fn)); }
    Self OnKill(std::function<void()> fn) { return Set(&detail::TweenCallbacks::onKill, std::move(fn)); }

    Self Play() {
        DoPlay();
        return Me();
    }
    Self Pause() {
        DoPause();
        return Me();
    }

private:
    Self Me() const { return static_cast<const Self&>(*this); }
    Self Set(detail::Callback detail::TweenCallbacks::*slot, std::function<void()> fn) {
        DoSetCallback(slot, std::move(fn));
        return Me();
    }
};

class Tween : public BasicTween<Tween> {
public:
    using BasicTween::BasicTween;
};

// A timeline of tweens, nested sequences, intervals and callbacks. Build it before its first update
// (edits after that are refused with an error). Tweens added to it leave the manager's list and play
// only as part of it. A tween's start values are captured when the playhead first reaches it; From
// tweens anywhere in it show their start values as soon as the sequence first plays. Callbacks fire
// once each time the playhead passes them, also when one large step jumps over them.
class Sequence : public BasicTween<Sequence> {
public:
    using BasicTween::BasicTween;

    Sequence Append(const TweenHandle& tween);   // at the current end
    Sequence Join(const TweenHandle& tween);     // alongside the last tween appended, joined, inserted or prepended
    Sequence Insert(float time, const TweenHandle& tween);
    Sequence Prepend(const TweenHandle& tween);  // at 0, everything else moves later
    Sequence AppendInterval(float seconds);
    Sequence PrependInterval(float seconds);
    Sequence AppendCallback(std::function<void()> fn);
    Sequence PrependCallback(std::function<void()> fn);
    Sequence InsertCallback(float time, std::function<void()> fn);

    operator Tween() const { return Tween(m_Core); }  // NOLINT: a sequence is a tween too

private:
    detail::SequenceCore* Editable(const char* what) const;
};

}  // namespace engine
