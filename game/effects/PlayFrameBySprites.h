#pragma once
// A flip-book on the image of its own object: the pictures of a list one after another at a fixed
// pace, forwards or back and forth, a number of times or for ever; at the end the last picture
// stays, or the object is hidden or destroyed. Game time, or real time when m_RealTime is set.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Graphic.h"

namespace engine { class Reflector; }

namespace quelt {

enum class PlayFrameEndType { None = 0, Disable = 1, Destroy = 2 };
enum class PlayFrameType { Forward = 0, PingPong = 1 };

class PlayFrameBySprites : public engine::Behaviour {
public:
    // Settings (from the template). Templates name the frames by sprite name (m_SpriteList there),
    // resolved through SpriteLookup when the component wakes; code may fill m_SpriteList directly.
    std::vector<engine::UISprite> m_SpriteList;
    std::vector<std::string> m_SpriteNames;
    PlayFrameType m_PlayType = PlayFrameType::Forward;
    PlayFrameEndType m_EndType = PlayFrameEndType::None;
    float m_PlaySpd = 0;
    bool m_PlayOnEnable = true;
    float m_StartDelay = 0;
    float m_LoopDelay = 0;
    int m_RepeatTime = -1;  // passes; negative for ever, 0 ends at once
    bool m_RealTime = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void Play();
    void Stop();
    void End();

    bool IsPlaying() const { return m_Routine.IsRunning(); }
    // The frame shown last, -1 before the first.
    int CurrentFrame() const { return m_Current; }

    engine::Routine AnimStart();
    engine::Routine AnimStartRealTime();

    void Reflect(engine::Reflector& r);

private:
    engine::Routine Animate(bool realTime);
    engine::TimedWait Wait(bool realTime, float seconds) const;
    void Show(int frame);

    engine::Ref<engine::Image> m_MyImage;
    engine::RoutineHandle m_Routine;
    int m_Current = -1;
};

}  // namespace quelt
