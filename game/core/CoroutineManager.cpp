/*
 * Runs callbacks later as engine routines. Each scheduling call starts a coroutine and hands its
 * handle to Register, which stops whatever the key held before and keeps the new handle while it
 * runs. The map of keys to handles is the shared state: the coroutines erase their own key when
 * they end.
 */
#include "game/core/CoroutineManager.h"

#include "game/core/GameManager.h"

namespace quelt {

namespace {
engine::Ref<CoroutineManager> g_Instance;
}

// Created on first use on the GameManager's object, so this is null while no GameManager is live.
CoroutineManager* CoroutineManager::Instance() { return HostedInstance(g_Instance); }

void CoroutineManager::Register(const std::string& key, engine::RoutineHandle handle) {
    // Without a key the routine still runs, but nothing is stored, so Remove cannot reach it.
    if (key.empty()) return;
    Remove(key);
    // A routine that already finished inside the starting call has nothing left to cancel.
    if (handle.IsRunning()) m_CoroutineDic[key] = std::move(handle);
}

// The parameters are taken by value so that they live in the coroutine frame; references could
// dangle once the routine suspends.
engine::Routine CoroutineManager::DelayRoutine(engine::TimedWait wait, Action callBack, std::string key) {
    co_await wait;
    if (callBack) callBack();
    // Whatever the key maps to now: a callback that re-armed the same key loses that registration.
    if (!key.empty()) m_CoroutineDic.erase(key);
}

engine::Routine CoroutineManager::RepeatRoutine(float interval, int times, Action callBack, Action finishCallBack,
                                                std::string key) {
    for (int i = 0; i < times; ++i) {
        if (callBack) callBack();
        // The wait also follows the last call: 3 times at 0.5 s calls back at 0, 0.5 and 1 s, and
        // finishes at 1.5 s.
        co_await engine::WaitSeconds(interval);
    }
    // Released before finishCallBack, so an entry that callback makes under the same key is not
    // erased here.
    if (!key.empty()) m_CoroutineDic.erase(key);
    if (finishCallBack) finishCallBack();
}

void CoroutineManager::DelayFrame(Action callBack, const std::string& key) {
    Register(key, StartRoutine(DelayRoutine(engine::NextFrame(), std::move(callBack), key)));
}

void CoroutineManager::DelayTime(float delayTime, Action callBack, const std::string& key) {
    Register(key, StartRoutine(DelayRoutine(engine::WaitSeconds(delayTime), std::move(callBack), key)));
}

void CoroutineManager::DelayRealTime(float delayRealTime, Action callBack, const std::string& key) {
    Register(key, StartRoutine(DelayRoutine(engine::WaitRealSeconds(delayRealTime), std::move(callBack), key)));
}

void CoroutineManager::Repeat(float interval, int times, Action callBack, Action finishCallBack, const std::string& key) {
    Register(key, StartRoutine(RepeatRoutine(interval, times, std::move(callBack), std::move(finishCallBack), key)));
}

void CoroutineManager::Remove(const std::string& key) {
    auto it = m_CoroutineDic.find(key);
    if (it == m_CoroutineDic.end()) return;
    // Copied out first, because erasing the entry destroys the handle it->second refers to.
    engine::RoutineHandle h = it->second;
    m_CoroutineDic.erase(it);
    StopRoutine(h);
}

void CoroutineManager::RemoveAll() {
    StopAllRoutines();
    m_CoroutineDic.clear();
}

}  // namespace quelt
