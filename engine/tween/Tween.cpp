/*
 * Implements the handle side of tweens: a call resolves the shared core, checks that the operation
 * is allowed, cleans its arguments and then reads or changes the core. Live rejects empty and
 * killed handles, and it also kills a tween whose target is gone, so even a query can change
 * state. Controllable additionally refuses tweens driven by a sequence, and Editable narrows the
 * core to a sequence. Operations that may run user callbacks hold their own reference to the core
 * until they finish.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Times from user code: NaN and negatives become 0.
double CleanTime(float seconds, const char* what) {
    // Infinity passes the first test and is caught by the second, so delays and seek positions
    // stay finite.
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        Log::Warning(Str("Tween::", what, ": invalid time ", seconds, " taken as 0"));
        return 0;
    }
    return seconds;
}
}  // namespace

detail::TweenCore* TweenHandle::Live() const {
    if (!m_Core || m_Core->m_Killed) return nullptr;
    // A target destroyed since the last update: the tween dies now rather than at the next one.
    if (!m_Core->TargetAlive()) {
        // No onKill fires on this path. The core itself stays allocated as long as a handle holds
        // it, but reads as killed from now on.
        m_Core->KillQuietly();
        return nullptr;
    }
    return m_Core.get();
}

detail::TweenCore* TweenHandle::Controllable(const char* what) const {
    detail::TweenCore* c = Live();
    if (c && c->m_Parent) {
        Log::Warning(Str("Tween::", what, ": ignored on a tween inside a sequence (control the sequence)"));
        return nullptr;
    }
    return c;
}

bool TweenHandle::IsActive() const { return Live() != nullptr; }

bool TweenHandle::IsPlaying() const {
    detail::TweenCore* c = Live();
    if (!c || c->m_Complete) return false;
    // A nested tween moves only while each sequence around it does, so one paused or completed
    // ancestor is enough to answer false.
    for (const detail::TweenCore* p = c->m_Parent; p; p = p->m_Parent)
        if (!p->m_Playing || p->m_Complete) return false;
    return c->m_Playing;
}

// Live comes first in these queries because it also proves that m_Core is not null.
bool TweenHandle::IsComplete() const { return Live() && m_Core->m_Complete; }
bool TweenHandle::IsNested() const { return Live() && m_Core->m_Parent; }
float TweenHandle::Elapsed() const { return Live() ? float(m_Core->Elapsed()) : 0.f; }
float TweenHandle::Duration() const { return Live() ? float(m_Core->m_Duration) : 0.f; }

float TweenHandle::FullDuration() const {
    if (!Live()) return 0;
    double full = m_Core->FullLength();
    // FullLength counts the delay once, and it is taken off again here: delay 1, duration 2 and 3
    // loops give 7 - 1 = 6.
    return std::isfinite(full) ? float(full - m_Core->m_Delay) : std::numeric_limits<float>::infinity();
}

float TweenHandle::Delay() const { return Live() ? float(m_Core->m_Delay) : 0.f; }
int TweenHandle::Loops() const { return Live() ? m_Core->m_Loops : 0; }
int TweenHandle::CompletedLoops() const { return Live() ? m_Core->CompletedLoops() : 0; }

void TweenHandle::Restart(bool includeDelay) {
    auto keep = m_Core;  // a callback may drop the caller's handle
    if (auto* c = Controllable("Restart")) c->Restart(includeDelay);
}

void TweenHandle::Rewind(bool includeDelay) {
    auto keep = m_Core;
    if (auto* c = Controllable("Rewind")) c->Rewind(includeDelay);
}

void TweenHandle::Complete() {
    auto keep = m_Core;
    if (auto* c = Controllable("Complete")) {
        c->Complete();
        // no
        c->AfterPlay();
    }
}

void TweenHandle::Kill(bool complete) {
    auto keep = m_Core;
    if (auto* c = Controllable("Kill")) {
        // A callback run by Complete may already have killed the tween; Kill then returns at once,
        // so onKill does not fire twice.
        if (complete) c->Complete();
        c->Kill();
    }
}

void TweenHandle::Goto(float time, bool andPlay) {
    auto keep = m_Core;
    if (auto* c = Controllable("Goto")) c->Goto(CleanTime(time, "Goto"), andPlay);
}

void TweenHandle::DoPlay() {
    // Only the flag changes, so a paused tween resumes from the position it stopped at.
    if (auto* c = Controllable("Play"); c && !c->m_Complete) c->m_Playing = true;
}

void TweenHandle::DoPause() {
    if (auto* c = Controllable("Pause")) c->m_Playing = false;
}

void TweenHandle::DoSetEase(Ease ease, EaseParams params) {
    // Live rather than Controllable: a nested tween may still change its ease, because that leaves
    // its length, which the sequence has recorded, untouched.
    auto* c = Live();
    if (!c) return;
    if (int(ease) < 0 || int(ease) >= kEaseCount) {
        Log::Warning(Str("Tween::SetEase: unknown ease ", int(ease), ", keeping ", EaseName(c->m_Ease)));
        return;
    }
    if (!std::isfinite(params.overshoot)) params.overshoot = kDefaultBackOvershoot;
    if (!std::isfinite(params.amplitude)) params.amplitude = 1;
    // 0 tells the elastic helpers to use their own default period.
    if (!(std::isfinite(params.period) && params.period > 0)) params.period = 0;
    c->m_Ease = ease;
    c->m_EaseParams = params;
}

void TweenHandle::DoSetLoops(int loops, LoopType type) {
    // Loops, like the delay below, change the full length. The sequence copied that length when it
    // adopted the tween, so a later change would put the two out of step.
    auto* c = Controllable("SetLoops");
    if (!c) return;
    if (loops < -1) {
        Log::Warning(Str("Tween::SetLoops: ", loops, " loops taken as endless (-1)"));
        loops = -1;
    }
    // Together with the clamp above, -5 becomes -1 and 0 becomes 1, so the core stores either -1
    // or a positive count.
    if (loops == 0) loops = 1;
    // Incremental loops push progress beyond 1, while a sequence's playhead is clamped to its own
    // duration.
    if (type == LoopType::Incremental && c->IsSequence()) {
        Log::Warning("Tween::SetLoops: incremental loops on a sequence play as restart loops");
        type = LoopType::Restart;
    }
    c->m_Loops = loops;
    c->m_LoopType = type;
}

void TweenHandle::DoSetDelay(float seconds) {
    if (auto* c = Controllable("SetDelay")) c->m_Delay = CleanTime(seconds, "SetDelay");
}

void TweenHandle::DoSetRelative(bool relative) {
    auto* c = Live();
    if (!c) return;
    if (c->IsSequence()) {
        Log::Warning("Tween::SetRelative: ignored on a sequence");
        return;
    }
    // Capture runs once and takes the start and end values; a flag set after it would have no
    // effect on them.
    if (c->m_StartupDone) {
        Log::Warning("Tween::SetRelative: ignored, the tween has already captured its values");
        return;
    }
    c->m_Relative = relative;
}

void TweenHandle::DoFrom() {
    auto* c = Live();
    if (!c) return;
    if (c->IsSequence()) {
        Log::Warning("Tween::From: ignored on a sequence");
        return;
    }
    if (c->m_StartupDone) {
        Log::Warning("Tween::From: ignored, the tween has already captured its values");
        return;
    }
    c->m_From = true;
}

void TweenHandle::DoSetUpdate(bool realTime) {
    if (auto* c = Live()) c->m_RealTime = realTime;
}

void TweenHandle::DoSetAutoKill(bool autoKill) {
    if (auto* c = Live()) c->m_AutoKill = autoKill;
}

void TweenHandle::DoSetTarget(Object* target) {
    // Keeps the object's Life() instead of the raw pointer; a null target clears the link.
    if (auto* c = Live()) c->m_Target = target ? target->Life() : nullptr;
}

void TweenHandle::DoSetCallback(detail::Callback detail::TweenCallbacks::*slot, std::function<void()> fn) {
    auto* c = Live();
    if (!c) return;
    // The member pointer lets one function serve all the On... setters. An empty function clears
    // the slot, and the shared pointer lets Fire hold on to a callback that replaces itself while
    // running.
    c->Callbacks().*slot = fn ? std::make_shared<std::function<void()>>(std::move(fn)) : nullptr;
}

// ---- Sequence

detail::SequenceCore* Sequence::Editable(const char*) const {
    // Checks only the kind of core. Whether the timeline may still be edited is decided by
    // SequenceCore::CanEdit.
    auto* c = Live();
    return c && c->IsSequence() ? static_cast<detail::SequenceCore*>(c) : nullptr;
}

Sequence Sequence::Append(const TweenHandle& tween) {
    // A refused tween is left out, but the handle is returned all the same, so the rest of a
    // fluent chain still applies.
    if (auto* s = Editable("Append")) s->Append(tween.Core());
    return *this;
}

Sequence Sequence::Join(const TweenHandle& tween) {
    if (auto* s = Editable("Join")) s->Join(tween.Core());
    return *this;
}

Sequence Sequence::Insert(float time, const TweenHandle& tween) {
    // `time` lies on the inner timeline of one loop: the sequence's own delay is not counted, and
    // an ease on the sequence alters when the point is reached.
    if (auto* s = Editable("Insert")) s->Insert(time, tween.Core(), "Insert");
    return *this;
}

Sequence Sequence::Prepend(const TweenHandle& tween) {
    if (auto* s = Editable("Prepend")) s->Prepend(tween.Core());
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) {
    if (auto* s = Editable("AppendInterval")) s->AppendInterval(seconds);
    return *this;
}

Sequence Sequence::PrependInterval(float seconds) {
    if (auto* s = Editable("PrependInterval")) s->PrependInterval(seconds);
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> fn) {
    if (auto* s = Editable("AppendCallback")) s->AppendCallback(std::move(fn));
    return *this;
}

Sequence Sequence::PrependCallback(std::function<void()> fn) {
    if (auto* s = Editable("PrependCallback")) s->PrependCallback(std::move(fn));
    return *this;
}

Sequence Sequence::InsertCallback(float time, std::function<void()> fn) {
    if (auto* s = Editable("InsertCallback")) s->InsertCallback(time, std::move(fn));
    return *this;
}

}  // namespace engine
