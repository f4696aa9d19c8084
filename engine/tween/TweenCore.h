#pragma once
// The shared state behind the Tween and Sequence handles, and the timeline that moves it. User code
// goes through the handles (Tween.h) and the factories (Tweens.h); only they and the manager touch
// this directly.
//
// One playhead per tween: 0 is the start of the delay, FullLength() the end of the last loop. Moving
// the playhead forward with events fires, in order: OnStart (first time past the delay),
// OnStepComplete for each loop boundary crossed, OnUpdate after the values are set, then at the end
// OnStepComplete and OnComplete. A callback that kills, restarts, rewinds or moves its own tween
// stops the rest of that move at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"

namespace engine {

class TweenManager;

enum class LoopType {
    Restart,      // each loop starts again from the start values
    Yoyo,         // every other loop plays backwards
    Incremental,  // each loop continues from where the last one ended (leaf tweens only)
};

enum class RotateMode {
    Shortest,   // each axis the short way round, at most 180 degrees
    FullTurns,  // to the angles as given, beyond 360 too: from 0 to (0, 0, -360) is one clockwise turn
    AddLocal,   // adds the angles as a rotation about the transform's own axes
    AddWorld,   // adds them about the fixed axes (the parent's for a local tween, the world's otherwise)
};

namespace detail {

class SequenceCore;

using Callback = std::shared_ptr<std::function<void()>>;

struct TweenCallbacks {
    Callback onStart, onUpdate, onStepComplete, onComplete, onRewind, onKill;
};

class TweenCore {
public:
    virtual ~TweenCore();
    TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    virtual bool IsSequence() const { return false; }

    int EffectiveLoops() const;
    double FullLength() const;  // infinity for endless loops
    // Moves the playhead to `position` (clamped), applies values and, with `events`, fires callbacks.
    void MoveTo(double position, bool events);

    // Controls (the handles check for killed and nested tweens first).
    void Kill();          // fires OnKill
    void KillQuietly();   // no callbacks: the target is gone or the engine is shutting down
    void Complete();      // to the end, firing what it passes
    void Restart(bool includeDelay);
    void Rewind(bool includeDelay);
    void Goto(double time, bool andPlay);  // silent seek, measured from the end of the delay
    // After a move: a finished top-level tween is killed (auto-kill) or paused.
    void AfterPlay();
    // Silently back to the playhead's start, showing the start values; start values stay captured.
    void ResetToStart();

    bool TargetAlive() const { return !m_Target || m_Target->object; }
    bool IsKilled() const { return m_Killed; }
    double Elapsed() const;
    int CompletedLoops() const;
    TweenCallbacks& Callbacks();

    // Settings. Times in seconds.
    double m_Duration = 0;
    double m_Delay = 0;
    int m_Loops = 1;  // -1: endless
    LoopType m_LoopType = LoopType::Restart;
    Ease m_Ease = Ease::OutQuad;
    EaseParams m_EaseParams;
    bool m_Relative = false;
    bool m_From = false;
    bool m_RealTime = false;
    bool m_AutoKill = true;
    bool m_Playing = true;
    std::shared_ptr<LifeToken> m_Target;  // empty: not bound to an object

    // State.
    double m_Position = 0;
    int m_Loop = 0;  // the loop the playhead is in
    bool m_Killed = false;
    bool m_Complete = false;
    bool m_Rendered = false;      // moved at least once since the last reset
    bool m_StartupDone = false;   // start and end values captured
    bool m_FromPrepared = false;  // a From tween has shown its start value
    bool m_StartFired = false;
    uint32_t m_Generation = 0;    // bumped by anything that repositions the tween from outside a move
    SequenceCore* m_Parent = nullptr;  // the owning sequence; it keeps this alive
    TweenManager* m_Manager = nullptr; // while in the manager's list
    std::unique_ptr<TweenCallbacks> m_Callbacks;

protected:
    friend class SequenceCore;
    // Captures start and end values (a From tween: end = current, start = the given value).
    virtual void Capture() {}
    // Shows loop `loop` at normalised time t in [0, 1]; false when interrupted by a callback.
    virtual bool Render(int loop, double t, bool events);
    // A leaf sets its value at progress s (0 start, 1 end; beyond 1 for incremental loops).
    virtual void ApplyProgress(double /*s*/) {}
    virtual void BeginLoop(int /*loop*/) {}
    virtual void ShowStart();
    virtual void PrepareFrom();
    virtual void KillChildren() {}

    void Locate(double playTime, int& loop, double& t) const;
    // Fires one callback; false when the callback interrupted the current move.
    bool Fire(Callback TweenCallbacks::*slot);
    bool Interrupted(uint32_t generation) const { return m_Killed || m_Generation != generation; }
    void MarkKilled();
};

class SequenceCore final : public TweenCore {
public:
    SequenceCore();
    bool IsSequence() const override { return true; }

    bool Insert(double at, const std::shared_ptr<TweenCore>& child, const char* what);
    bool Append(const std::shared_ptr<TweenCore>& child);
    bool Join(const std::shared_ptr<TweenCore>& child);
    bool Prepend(const std::shared_ptr<TweenCore>& child);
    void AppendInterval(double seconds);
    void PrependInterval(double seconds);
    void InsertCallback(double at, std::function<void()> fn);
    void AppendCallback(std::function<void()> fn) { InsertCallback(m_Duration, std::move(fn)); }
    void PrependCallback(std::function<void()> fn);
    bool Contains(const TweenCore* core) const;  // anywhere below, itself included

protected:
    bool Render(int loop, double t, bool events) override;
    void BeginLoop(int loop) override;
    void ShowStart() override;
    void PrepareFrom() override;
    void KillChildren() override;

private:
    struct Entry {
        double start = 0;
        double length = 0;
        std::shared_ptr<TweenCore> tween;  // or a callback
        Callback callback;
    };
    bool CanEdit(const char* what);
    bool Adopt(const std::shared_ptr<TweenCore>& child, const char* what);
    void Place(Entry entry);
    void Shift(double seconds);
    bool PlayInner(double to, bool events);
    void ResetChildren();

    std::vector<Entry> m_Entries;  // by start time; equal starts keep insertion order
    double m_LastTweenStart = 0;   // where Join puts the next tween
    double m_InnerTime = -1;       // the timeline's playhead; -1 before its start
    int m_InnerLoop = 0;
};

}  // namespace detail
}  // namespace engine
