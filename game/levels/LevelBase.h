#pragma once
// The contract between a level's puzzle and the rest of the game. A level ends its attempt with
// Success(delay) or Failed(failType, delay); the first verdict of an attempt wins and any later
// call does nothing. Delays run on game time on the level itself, so they die with the level.
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "game/ui/ViewBase.h"

namespace quelt {

class Window_Game;

class LevelBase : public ViewBase {
public:
    void Init(int levelIndex, Window_Game* window);
    virtual void Success(float delay);
    virtual void Failed(int failType, float delay);
    void OnClose() override;
    void Reflect(engine::Reflector& r);

    int LevelIndex() const { return m_LevelIndex; }
    bool GameFinish() const { return m_GameFinish; }
    Window_Game* WindowGame() const;

    std::string m_LevelName;
    int m_FailTypeCount = 1;
    engine::Ref<engine::GameObject> m_DoorClose;
    engine::Ref<engine::GameObject> m_DoorOpen;

protected:
    int m_LevelIndex = 0;
    engine::Ref<Window_Game> m_WindowGame;
    bool m_GameFinish = false;

private:
    engine::Routine OpenDoorAfter(float delay);
    engine::Routine FailAfter(int failType, float delay);
};

}  // namespace quelt
