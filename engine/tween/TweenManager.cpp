/*
 * Holds a share in each registered tween and moves the top-level ones once per Update. Killed
 * tweens and those adopted by a sequence may stay in the list for a while, so every pass skips
 * them until Compact drops them. Compact must not run inside the Update loop, which relies on
 * indices and raw pointers staying valid.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/scene/Object.h"
#include "engine/tween/TweenCore.h"

namespace engine {

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
    for (auto& core : m_Tweens) {
        // Cleared first, so that the kill cannot reach back into a manager that is being
        // destroyed.
        core->m_Manager = nullptr;
        core->KillQuietly();
    }
}

void TweenManager::Register(const std::shared_ptr<detail::TweenCore>& core) {
    if (!core) return;
    // Overwrites the core's own settings with the defaults, so per-tween settings must be made
    // after registering. A sequence keeps its ease.
    if (!core->IsSequence()) core->m_Ease = m_DefaultEase;
    core->m_Playing = m_DefaultAutoPlay;
    core->m_AutoKill = m_DefaultAutoKill;
    core->m_Manager = this;
    m_Tweens.push_back(core);
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    m_Updating = true;
    // Raw pointers are safe here: the vector keeps every core alive until Compact, and a callback
    // that creates tweens only appends (past `count`, so they wait for the next frame).
    const size_t count = m_Tweens.size();
    for (size_t i = 0; i < count; ++i) {
        detail::TweenCore* c = m_Tweens[i].get();
        // Tested right before each move, because a callback earlier in this pass may have killed,
        // paused or adopted this tween.
        if (c->m_Killed || c->m_Parent || !c->m_Playing || c->m_Complete) continue;
        c->MoveTo(c->m_Position + double(c->m_RealTime ? unscaledDeltaTime : deltaTime), true);
        c->AfterPlay();
    }
    m_Updating = false;
    if (m_Dirty) Compact();
}

void TweenManager::Compact() {
    m_Dirty = false;
    std::erase_if(m_Tweens, [](const std::shared_ptr<detail::TweenCore>& c) {
        if (c->m_Parent) return true;
        if (!c->m_Killed) return false;
        c->m_Manager = nullptr;
        return true;
    });
}

void TweenManager::KillAll(bool complete) {
    // Callbacks may add tweens while this runs; those live on.
    std::vector<std::shared_ptr<detail::TweenCore>> all = m_Tweens;
    for (auto& c : all) {
        if (c->m_Killed || c->m_Parent) continue;
        if (complete) c->Complete();
        c->Kill();
    }
    // During Update the removal is left to the end of that pass.
    if (!m_Updating) Compact();
}

int TweenManager::KillTarget(const Object* target, bool complete) {
    if (!target) return 0;
    const LifeToken* life = target->Life().get();
    // Collected first, since callbacks from Complete or Kill may add tweens and reallocate the
    // list.
    std::vector<std::shared_ptr<detail::TweenCore>> hit;
    for (auto& c : m_Tweens)
        if (!c->m_Killed && !c->m_Parent && c->m_Target.get() == life) hit.push_back(c);
    for (auto& c : hit) {
        if (complete) c->Complete();
        c->Kill();
    }
    if (!m_Updating) Compact();
    return int(hit.size());
}

bool TweenManager::IsTweening(const Object* target) const {
    if (!target) return false;
    const LifeToken* life = target->Life().get();
    return std::any_of(m_Tweens.begin(), m_Tweens.end(), [life](const std::shared_ptr<detail::TweenCore>& c) {
        // Paused tweens count too, as do finished ones that were not killed.
        return !c->m_Killed && !c->m_Parent && c->m_Target.get() == life;
    });
}

size_t TweenManager::ActiveCount() const {
    return size_t(std::count_if(m_Tweens.begin(), m_Tweens.end(), [](const std::shared_ptr<detail::TweenCore>& c) {
        return !c->m_Killed && !c->m_Parent;
    }));
}

}  // namespace engine
