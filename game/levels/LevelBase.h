#pragma once
// The contract between a level's puzzle and the rest of the game. A level ends its attempt with
// Success(delay) or Failed(failType, delay); the first verdict of an attempt wins and any later
// call does nothing. Delays run on game time on the level itself, so they die with the level.
//
// What a level gets from here (see game/levels/LevelSkeleton.h for a commented starting point):
// Bind() for pointer events that stop at the verdict, sounds by id, and required references:
// parts declared with Reflector::Required are refused by template validation when unset, so a
// level's handlers need no null guards for them.
#include <functional>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "game/sound/SoundName.h"
#include "game/ui/ViewBase.h"

namespace engine {
enum class EventTriggerType;
class PointerEventData;
}  // namespace engine

namespace quelt {

class Window_Game;

class LevelBase : public ViewBase {
public:
    void Init(int levelIndex, Window_Game* window);
    virtual void Success(float delay);
    virtual void Failed(int failType, float delay);
    void OnClose() override;
    void Reflect(engine::Reflector& r);

    // Calls bound in the template's event triggers stop at the verdict, like Bind's handlers.
    bool TakesPointerCalls() const override { return !m_GameFinish; }

    int LevelIndex() const { return m_LevelIndex; }
    bool GameFinish() const { return m_GameFinish; }
    Window_Game* WindowGame() const;

    std::string m_LevelName;
    int m_FailTypeCount = 1;
    engine::Ref<engine::GameObject> m_DoorClose;
    engine::Ref<engine::GameObject> m_DoorOpen;

protected:
    // Binds a handler to a pointer event of an element of the level (adding its event trigger).
    // Events after the attempt's verdict never reach it; it goes with the element.
    void Bind(engine::Component* element, engine::EventTriggerType kind,
              std::function<void(engine::PointerEventData&)> handler);
    void Bind(engine::Component* element, engine::EventTriggerType kind, std::function<void()> handler);

    // Sounds by id; nothing happens while there is no sound manager (a level built in a tool).
    static void PlaySound(SoundName id, float volumeScale = 1);
    static void PlaySoundDelay(SoundName id, float delay);
    static void PlayLoop(SoundName id);
    static void StopLoop();
    static void StopSound();
    // Whether a one-shot effect is still sounding: a sound repeated while a finger holds on waits
    // for the last one to end instead of piling up.
    static bool EffectPlaying();

    int m_LevelIndex = 0;
    engine::Ref<Window_Game> m_WindowGame;
    bool m_GameFinish = false;

private:
    int m_SoundOwner = 0;
    engine::Routine OpenDoorAfter(float delay);
    engine::Routine FailAfter(int failType, float delay);
};

}  // namespace quelt
