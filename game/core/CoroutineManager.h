#pragma once
// Calling something later: after a frame, after seconds of game or real time, or repeatedly. A
// request with a key replaces the running one with the same key; the replaced one never runs.
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace engine { class Reflector; }

namespace quelt {

class CoroutineManager : public engine::Behaviour {
public:
    using Action = std::function<void()>;
    static CoroutineManager* Instance();

    void DelayFrame(Action callBack, const std::string& key = "");
    void DelayTime(float delayTime, Action callBack, const std::string& key = "");
    void DelayRealTime(float delayRealTime, Action callBack, const std::string& key = "");
    void Repeat(float interval, int times, Action callBack, Action finishCallBack, const std::string& key = "");
    void Remove(const std::string& key);
    void RemoveAll();
    bool IsRegistered(const std::string& key) const { return m_CoroutineDic.count(key) > 0; }
    void Reflect(engine::Reflector&) {}

private:
    void Register(const std::string& key, engine::RoutineHandle handle);
    engine::Routine DelayRoutine(engine::TimedWait wait, Action callBack, std::string key);
    engine::Routine RepeatRoutine(float interval, int times, Action callBack, Action finishCallBack, std::string key);

    std::unordered_map<std::string, engine::RoutineHandle> m_CoroutineDic;
};

}  // namespace quelt
