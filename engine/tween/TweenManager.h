#pragma once
// Drives every live tween and sequence of one engine. The engine calls Update once per frame at the
// tween step (engine/core/Engine.cpp): game-time tweens advance by the scaled delta, real-time ones
// (SetUpdate(true)) by the unscaled delta, so time scale 0 freezes only the former.
//
// Tweens created before the tween step of a frame (in Update, routines, invokes) advance by that
// frame's full delta in the same step. Tweens created by tween callbacks during the step start in
// the next frame's step. Killing or creating tweens from any callback is safe: the list is only
// compacted after the walk.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/tween/Ease.h"

namespace engine {

class Object;
namespace detail {
class TweenCore;
}

class TweenManager {
public:
    TweenManager();
    ~TweenManager();  // remaining tweens die quietly (no callbacks)
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Advances game-time tweens by `deltaTime` and real-time tweens by `unscaledDeltaTime`.
    void Update(float deltaTime, float unscaledDeltaTime);
    // Kills every tween and sequence, completing each first when `complete` (fires OnComplete, OnKill).
    void KillAll(bool complete = false);
    // Kills the tweens and sequences whose target is `target`; returns how many.
    int KillTarget(const Object* target, bool complete = false);
    bool IsTweening(const Object* target) const;
    // Live top-level tweens and sequences (tweens inside sequences are not counted).
    size_t ActiveCount() const;

    // Applied to tweens created from now on. Sequences always start linear; shakes too.
    void SetDefaultEase(Ease ease) { m_DefaultEase = ease; }
    Ease DefaultEase() const { return m_DefaultEase; }
    void SetDefaultAutoPlay(bool play) { m_DefaultAutoPlay = play; }
    void SetDefaultAutoKill(bool autoKill) { m_DefaultAutoKill = autoKill; }

    // For the factories: takes a new tween into the update list, with the defaults applied.
    void Register(const std::shared_ptr<detail::TweenCore>& core);
    void MarkDirty() { m_Dirty = true; }

private:
    void Compact();

    std::vector<std::shared_ptr<detail::TweenCore>> m_Tweens;
    bool m_Dirty = false;
    bool m_Updating = false;
    Ease m_DefaultEase = Ease::OutQuad;
    bool m_DefaultAutoPlay = true;
    bool m_DefaultAutoKill = true;
};

}  // namespace engine
