/*
 * Moves tweens along their timelines and fires callbacks on the way. MoveTo is the centre: it
 * takes a position that includes the delay, captures values on first entry to the play range, lets
 * Locate turn the position into a loop and a fraction, and passes these to Render. A plain tween
 * applies the eased value there; a sequence moves an inner playhead, which calls MoveTo on its
 * children. User callbacks may kill, reset or seek the tween in mid-move, so those operations
 * raise m_Generation, and a step that ran a callback checks Interrupted before going on.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine::detail {

namespace {
// Frame deltas are floats added up in doubles: a playhead this close to a boundary is on it.
constexpr double kSlack = 1e-5;
}  // namespace

TweenCore::~TweenCore() = default;

TweenCallbacks& TweenCore::Callbacks() {
    // Allocated on first use; Fire treats a null block as having nothing to call.
    if (!m_Callbacks) m_Callbacks = std::make_unique<TweenCallbacks>();
    return *m_Callbacks;
}

int TweenCore::EffectiveLoops() const {
    if (m_Loops < 0) return m_Duration > 0 ? INT_MAX : 1;  // an endless zero-length tween plays once
    return std::max(1, m_Loops);
}

double TweenCore::FullLength() const {
    if (m_Loops < 0 && m_Duration > 0) return std::numeric_limits<double>::infinity();
    // The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5. m_Position
    // is measured on this same scale.
    return m_Delay + m_Duration * EffectiveLoops();
}

double TweenCore::Elapsed() const { return std::max(0.0, m_Position - m_Delay); }

int TweenCore::CompletedLoops() const {
    if (m_Position < m_Delay || !m_Rendered) return 0;
    if (m_Complete) return EffectiveLoops();
    return m_Loop;
}

void TweenCore::Locate(double playTime, int& loop, double& t) const {
    // Runs for every tween every frame: no libm rounding calls, one division.
    const int loops = EffectiveLoops();
    // With duration 2, 4 loops and playTime 5, q is 2.5: loop 2, fraction 0.5. A zero duration
    // goes straight to the end of the last loop, which also avoids the division.
    const double q = m_Duration > 0 ? playTime / m_Duration : double(loops);
    if (q >= double(loops)) {
        loop = loops - 1;
        t = 1;
        return;
    }
    int64_t k = q > 0 ? int64_t(q) : 0;
    double frac = q > 0 ? q - double(k) : 0;
    // The slack is in seconds, so the fraction is scaled back by the duration. With duration 1 and
    // several loops, 1.999995 is 0.000005 short of the boundary and becomes loop 2 at fraction 0.
    if (frac * m_Duration < kSlack) {
        frac = 0;
    } else if ((1 - frac) * m_Duration < kSlack) {
        ++k;
        frac = 0;
        // The last loop has no successor to start, so its boundary is reported as its own end.
        if (k >= loops) {
            loop = loops - 1;
            t = 1;
            return;
        }
    }
    loop = int(k);
    t = frac;
}

// Returns whether the caller may carry on: false once the tween is dead or the callback reset,
// moved or killed it. A missing callback counts as success.
bool TweenCore::Fire(Callback TweenCallbacks::*slot) {
    if (m_Killed) return false;
    if (!TargetAlive()) {
        KillQuietly();
        return false;
    }
    if (!m_Callbacks) return true;
    Callback cb = (*m_Callbacks).*slot;  // a callback may replace itself while it runs
    if (!cb || !*cb) return true;
    uint32_t generation = m_Generation;
    (*cb)();
    // The callback may have destroyed the target, so it is checked again before anything more is
    // applied.
    if (!m_Killed && !TargetAlive()) KillQuietly();
    return !Interrupted(generation);
}

// `to` includes the delay. With `events` false the values are applied without callbacks, as Goto
// needs.
void TweenCore::MoveTo(double to, bool events) {
    if (m_Killed) return;
    if (!TargetAlive()) {
        KillQuietly();
        return;
    }
    const double full = FullLength();
    if (!(to > 0)) to = 0;
    // Snapping to the exact end lets accumulated frame times reach completion. For an endless
    // tween `full` is infinite, so a finite position never gets here.
    if (to >= full - kSlack) to = full;
    const double from = m_Position;
    const bool first = !m_Rendered;
    // The first move goes through even at position 0, since nothing has been shown yet.
    if (!first && to == from) return;

    const uint32_t generation = m_Generation;
    // Must precede the delay test: a From tween shows its start value while the delay is still
    // running.
    if (!m_FromPrepared) PrepareFrom();
    m_Rendered = true;
    m_Position = to;
    m_Complete = false;

    if (to < m_Delay) {
        m_Loop = 0;
        // Back in the delay from the play range: show the start again.
        if (!first && from >= m_Delay && m_StartupDone) Render(0, 0, false);
        return;
    }
    if (!m_StartupDone) {
        m_StartupDone = true;
        Capture();
        if (Interrupted(generation)) return;
    }
    // A silent seek leaves m_StartFired unset, so onStart still fires on the next move with
    // events.
    if (events && !m_StartFired) {
        m_StartFired = true;
        if (!Fire(&TweenCallbacks::onStart)) return;
    }

    int loopTo;
    double tTo;
    Locate(to - m_Delay, loopTo, tTo);
    const int loopFrom = first || from < m_Delay ? 0 : m_Loop;
    m_Loop = loopTo;
    // Each loop passed is shown at its end before the next begins. With duration 1, a move from
    // 0.5 to 2.25 finishes loops 0 and 1 with one onStepComplete each, then renders loop 2 at
    // 0.25. Moves backwards skip this.
    if (events && to >= from) {
        for (int k = loopFrom; k < loopTo; ++k) {
            if (!Render(k, 1, true)) return;
            if (!Fire(&TweenCallbacks::onStepComplete)) return;
            BeginLoop(k + 1);
        }
    }
    if (!Render(loopTo, tTo, events)) return;
    if (events && !Fire(&TweenCallbacks::onUpdate)) return;
    if (to >= full) {
        // Set before the callbacks, so a handler sees the tween as complete and its own Restart is
        // not overwritten afterwards.
        m_Complete = true;
        if (events) {
            if (!Fire(&TweenCallbacks::onStepComplete)) return;
            Fire(&TweenCallbacks::onComplete);
        }
    }
}

bool TweenCore::Render(int loop, double t, bool) {
    const uint32_t generation = m_Generation;
    // Odd yoyo loops evaluate the ease at mirrored time and so retrace the same curve: loop 1 at t
    // = 0.25 uses 0.75. Incremental loops add the loop index instead, so loop 2 at eased 0.5
    // applies 2.5.
    bool backwards = m_LoopType == LoopType::Yoyo && (loop & 1);
    double e = EaseValue(m_Ease, float(backwards ? 1 - t : t), m_EaseParams);
    ApplyProgress(m_LoopType == LoopType::Incremental ? loop + e : e);
    return !Interrupted(generation);
}

void TweenCore::ShowStart() {
    if (m_StartupDone) ApplyProgress(0);
}

void TweenCore::PrepareFrom() {
    m_FromPrepared = true;
    if (m_From && !m_StartupDone && TargetAlive()) {
        // Marks the capture as done so that MoveTo does not repeat it; a second capture would read
        // the start value written just below.
        m_StartupDone = true;
        Capture();
        ApplyProgress(0);
    }
}

// Captured values and m_StartFired survive, so a child reset for another loop neither captures
// again nor repeats onStart. The start must be shown before the flags are cleared, because the
// test reads m_Rendered.
void TweenCore::ResetToStart() {
    if (m_Rendered && !m_Killed && TargetAlive()) ShowStart();
    m_Position = 0;
    m_Loop = 0;
    m_Rendered = false;
    m_Complete = false;
    ++m_Generation;
}

// Fires no callbacks. The flag goes up first, so a repeated call ends at once, and a sequence
// takes its children with it.
void TweenCore::MarkKilled() {
    if (m_Killed) return;
    m_Killed = true;
    m_Playing = false;
    ++m_Generation;
    if (m_Manager) m_Manager->MarkDirty();
    KillChildren();
}

void TweenCore::KillQuietly() { MarkKilled(); }

void TweenCore::Kill() {
    if (m_Killed) return;
    // Marking comes before onKill: the callback finds the tween inactive, and a Kill from inside
    // it does nothing. Fire cannot be used here because it refuses killed tweens.
    MarkKilled();
    if (m_Callbacks && m_Callbacks->onKill && *m_Callbacks->onKill) {
        Callback cb = m_Callbacks->onKill;
        (*cb)();
    }
}

void TweenCore::AfterPlay() {
    // A completed child is left to its sequence, which may need to reset or reverse it for another
    // loop.
    if (m_Killed || !m_Complete || m_Parent) return;
    if (m_AutoKill)
        Kill();
    else
        m_Playing = false;
}

void TweenCore::Complete() {
    if (m_Killed || m_Complete) return;
    const double full = FullLength();
    if (std::isfinite(full)) {
        MoveTo(full, true);
        return;
    }
    // Endless: finish the loop in progress and stop there.
    const int loop = m_Rendered && m_Position >= m_Delay ? m_Loop : 0;
    const uint32_t generation = m_Generation;
    // Loop 3 of a tween with duration 2 and no delay ends at 8. Locate reads that boundary as the
    // start of loop 4, so the end of loop 3 is rendered again below and completion is set by hand.
    MoveTo(m_Delay + m_Duration * (loop + 1), true);
    if (Interrupted(generation)) return;
    if (!Render(loop, 1, false)) return;
    m_Complete = true;
    Fire(&TweenCallbacks::onComplete);
}

void TweenCore::Restart(bool includeDelay) {
    if (m_Killed) return;
    ResetToStart();
    m_StartFired = false;
    m_Playing = true;
    // Skipping the delay is a silent move, so the first frame shows now and onStart waits for the
    // next move with events.
    if (!includeDelay && m_Delay > 0) MoveTo(m_Delay, false);
}

void TweenCore::Rewind(bool includeDelay) {
    if (m_Killed) return;
    // Read before the reset clears these fields; onRewind fires only if there was something to go
    // back from.
    bool moved = m_Rendered && (m_Position > 0 || m_StartupDone);
    ResetToStart();
    m_StartFired = false;
    m_Playing = false;
    if (!includeDelay && m_Delay > 0) MoveTo(m_Delay, false);
    if (moved) Fire(&TweenCallbacks::onRewind);
}

void TweenCore::Goto(double time, bool andPlay) {
    if (m_Killed) return;
    // Stops a move in progress when a callback of that move calls Goto, even if the position ends
    // up the same.
    ++m_Generation;
    MoveTo(m_Delay + std::max(0.0, time), false);
    if (m_Killed) return;
    m_Playing = andPlay;
    // Comes after the flag is set, because landing on the end must kill the tween or pause it
    // whatever andPlay says.
    AfterPlay();
}

// ---- SequenceCore

SequenceCore::SequenceCore() { m_Ease = Ease::Linear; }

bool SequenceCore::CanEdit(const char* what) {
    if (m_Killed) return false;
    // PlayInner walks the entries by index while callbacks run, so the timeline must not change
    // under it.
    if (m_Rendered || m_Position > 0) {
        Log::Error(Str("Sequence::", what, ": the sequence has already started; build it before its first update"));
        return false;
    }
    return true;
}

bool SequenceCore::Contains(const TweenCore* core) const {
    if (core == this) return true;
    for (const Entry& e : m_Entries)
        if (e.tween.get() == core || (e.tween && e.tween->IsSequence() &&
                                      static_cast<const SequenceCore&>(*e.tween).Contains(core)))
            return true;
    return false;
}

// The refusals come before the first change to the child, so a rejected tween keeps playing on its
// own.
bool SequenceCore::Adopt(const std::shared_ptr<TweenCore>& child, const char* what) {
    if (!CanEdit(what)) return false;
    if (!child) {
        Log::Error(Str("Sequence::", what, ": empty tween handle"));
        return false;
    }
    if (child->m_Killed) {
        Log::Warning(Str("Sequence::", what, ": the tween was already killed"));
        return false;
    }
    if (child->m_Parent) {
        Log::Error(Str("Sequence::", what, ": the tween is already in a sequence"));
        return false;
    }
    // If B already holds A, adding B to A is refused here. A cycle would make the sequences own
    // each other and the recursive walks never end.
    if (child->IsSequence() && static_cast<SequenceCore&>(*child).Contains(this)) {
        Log::Error(Str("Sequence::", what, ": a sequence cannot contain itself"));
        return false;
    }
    if (child->m_Rendered) {
        Log::Error(Str("Sequence::", what, ": the tween has already started playing on its own"));
        return false;
    }
    if (!std::isfinite(child->FullLength())) {
        Log::Warning(Str("Sequence::", what, ": endless loops inside a sequence play once"));
        // An infinite length would leave the sequence without an end at which to append or
        // complete.
        child->m_Loops = 1;
    }
    child->m_Parent = this;
    child->m_Playing = true;
    if (child->m_Manager) {
        // Detaching keeps the child from being advanced by both the manager and the sequence. The
        // manager has to be told before the pointer is dropped.
        child->m_Manager->MarkDirty();
        child->m_Manager = nullptr;
    }
    return true;
}

void SequenceCore::Place(Entry entry) {
    // Keeps entries sorted by start, with equal starts in the order they were added; PlayInner
    // relies on this to stop early. The duration only grows: an entry at 1.5 with length 1 extends
    // 2 to 2.5.
    auto it = std::upper_bound(m_Entries.begin(), m_Entries.end(), entry.start,
                               [](double s, const Entry& e) { return s < e.start; });
    m_Duration = std::max(m_Duration, entry.start + entry.length);
    m_Entries.insert(it, std::move(entry));
}

bool SequenceCore::Insert(double at, const std::shared_ptr<TweenCore>& child, const char* what) {
    if (!(at >= 0)) {
        Log::Warning(Str("Sequence::", what, ": negative time ", at, " taken as 0"));
        at = 0;
    }
    if (!Adopt(child, what)) return false;
    m_LastTweenStart = at;
    // The length recorded here includes the child's delay and all its loops.
    Place({at, child->FullLength(), child, nullptr});
    return true;
}

bool SequenceCore::Append(const std::shared_ptr<TweenCore>& child) { return Insert(m_Duration, child, "Append"); }

// After appending A (1 s) and B (2 s), a joined tween starts at 1, together with B. Intervals
// appended in between do not move that point.
bool SequenceCore::Join(const std::shared_ptr<TweenCore>& child) { return Insert(m_LastTweenStart, child, "Join"); }

bool SequenceCore::Prepend(const std::shared_ptr<TweenCore>& child) {
    if (!Adopt(child, "Prepend")) return false;
    // Shifting first makes room without moving the new child itself.
    Shift(child->FullLength());
    m_LastTweenStart = 0;
    Place({0, child->FullLength(), child, nullptr});
    return true;
}

void SequenceCore::Shift(double seconds) {
    for (Entry& e : m_Entries) e.start += seconds;
    m_Duration += seconds;
    m_LastTweenStart += seconds;
}

void SequenceCore::AppendInterval(double seconds) {
    if (!CanEdit("AppendInterval")) return;
    if (!(seconds >= 0)) {
        Log::Warning(Str("Sequence::AppendInterval: negative interval ", seconds, " ignored"));
        return;
    }
    // An interval has no entry; it only moves the end, where the next Append starts.
    m_Duration += seconds;
}

void SequenceCore::PrependInterval(double seconds) {
    if (!CanEdit("PrependInterval")) return;
    if (!(seconds >= 0)) {
        Log::Warning(Str("Sequence::PrependInterval: negative interval ", seconds, " ignored"));
        return;
    }
    Shift(seconds);
}

void SequenceCore::InsertCallback(double at, std::function<void()> fn) {
    if (!CanEdit("InsertCallback")) return;
    if (!fn) {
        Log::Warning("Sequence::InsertCallback: empty callback ignored");
        return;
    }
    if (!(at >= 0)) {
        Log::Warning(Str("Sequence::InsertCallback: negative time ", at, " taken as 0"));
        at = 0;
    }
    // A callback is an entry of zero length without a tween. Placed beyond the end it still
    // extends the sequence: at 3 in a 2 s sequence, the duration becomes 3.
    Place({at, 0, nullptr, std::make_shared<std::function<void()>>(std::move(fn))});
}

void SequenceCore::PrependCallback(std::function<void()> fn) {
    if (!CanEdit("PrependCallback")) return;
    if (!fn) {
        Log::Warning("Sequence::PrependCallback: empty callback ignored");
        return;
    }
    // At 0, before anything else that starts at 0.
    m_Entries.insert(m_Entries.begin(), Entry{0, 0, nullptr, std::make_shared<std::function<void()>>(std::move(fn))});
}

void SequenceCore::PrepareFrom() {
    m_FromPrepared = true;
    for (Entry& e : m_Entries)
        if (e.tween && !e.tween->m_FromPrepared && !e.tween->m_Killed) {
            if (!e.tween->TargetAlive()) {
                e.tween->KillQuietly();
                continue;
            }
            e.tween->PrepareFrom();
        }
}

void SequenceCore::ResetChildren() {
    // Latest first, so that where several children drive one value the earliest start wins.
    for (size_t i = m_Entries.size(); i-- > 0;)
        if (auto& child = m_Entries[i].tween) child->ResetToStart();
    // Before any entry, so the next forward move counts a callback at 0 as passed; starting from 0
    // would skip it.
    m_InnerTime = -1;
}

void SequenceCore::ShowStart() {
    ResetChildren();
    m_InnerLoop = 0;
}

void SequenceCore::KillChildren() {
    // Children are only marked, so their own onKill callbacks do not fire.
    for (Entry& e : m_Entries)
        if (e.tween) e.tween->MarkKilled();
}

void SequenceCore::BeginLoop(int loop) {
    m_InnerLoop = loop;
    // A yoyo loop plays back from where the children stand, while the other types need them at
    // their start again.
    if (m_LoopType != LoopType::Yoyo) ResetChildren();
}

bool SequenceCore::Render(int loop, double t, bool events) {
    bool backwards = m_LoopType == LoopType::Yoyo && (loop & 1);
    double e = EaseValue(m_Ease, float(backwards ? 1 - t : t), m_EaseParams);
    // Back and elastic eases leave the 0 to 1 range, but the inner playhead must stay on the
    // timeline. With duration 4 and a linear ease, yoyo loop 1 at t = 0.75 lands on 1.
    double target = std::clamp(m_Duration * e, 0.0, m_Duration);
    if (t >= 1 && !backwards) target = m_Duration;
    if (loop != m_InnerLoop) {
        // A jump to another loop: rebuild the state from the start, without callbacks.
        ResetChildren();
        m_InnerLoop = loop;
        events = false;
    }
    return PlayInner(target, events);
}

bool SequenceCore::PlayInner(double b, bool events) {
    const double a = m_InnerTime;
    const uint32_t generation = m_Generation;
    if (b == a) return true;
    // Stored before anything runs: a callback that resets the sequence sets this to -1, and that
    // must not be overwritten.
    m_InnerTime = b;
    if (b > a) {
        for (size_t i = 0; i < m_Entries.size(); ++i) {
            Entry& e = m_Entries[i];
            if (e.start > b + kSlack) break;
            if (e.callback) {
                // Covers the range after a up to and including b. Moving from 1 to 2 fires a
                // callback at 2 but not one at 1, and the next move from 2 does not repeat it.
                if (events && e.start > a + kSlack) {
                    Callback cb = e.callback;
                    (*cb)();
                    if (!m_Killed && !TargetAlive()) KillQuietly();
                    if (Interrupted(generation)) return false;
                }
                continue;
            }
            if (e.start + e.length < a) continue;  // finished before this move
            // Clamping finishes a child that a large step jumps over: start 1, length 2 and b = 5
            // move it to 2, its end.
            e.tween->MoveTo(std::clamp(b - e.start, 0.0, e.length), events);
            if (Interrupted(generation)) return false;
        }
    } else {
        // Latest first, mirroring forward play, so that the earliest of several children driving
        // one value is applied last.
        for (size_t i = m_Entries.size(); i-- > 0;) {
            Entry& e = m_Entries[i];
            if (e.start > a + kSlack) continue;  // never reached
            if (e.callback) {
                // The mirrored range includes b and leaves out a, so a callback at the point where
                // a yoyo turns round fires once.
                if (events && e.start < a - kSlack && e.start >= b - kSlack) {
                    Callback cb = e.callback;
                    (*cb)();
                    if (!m_Killed && !TargetAlive()) KillQuietly();
                    if (Interrupted(generation)) return false;
                }
                continue;
            }
            if (e.start + e.length < b) continue;  // stays at its end
            // A child that starts after b is clamped to 0 and so returns to its start.
            e.tween->MoveTo(std::clamp(b - e.start, 0.0, e.length), events);
            if (Interrupted(generation)) return false;
        }
    }
    return true;
}

}  // namespace engine::detail
