#pragma once
// Level 1: the crank and the falling blade. The blade sinks for 10 s; holding the crank stops it,
// one full winding turn of the crank within one drag opens the door, the wrong way lowers the blade,
// and a blade at its lowest point kills.
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level1 : public LevelBase {
public:
    static constexpr float kLowest = 1600;   // local y of the blade that reaches the player
    static constexpr float kFallSpeed = 40;  // units per second, as from the template's start at 2000

    void OnInit() override;
    void Update() override;
    void Reflect(engine::Reflector& r);

    void HandleClickDown(engine::PointerEventData& data);
    void HandleClickUp(engine::PointerEventData& data);
    void HandleDrag(engine::PointerEventData& data);
    void HandleDragEnd(engine::PointerEventData& data);
    void OpenDoor();
    void GameOver();

    float NowAngleSum() const { return m_NowAngleSum; }

    // Parts the template must set (declared required in Reflect, so no null checks).
    engine::Ref<engine::Image> m_HandleTrigger;
    engine::Ref<engine::RectTransform> m_Guillotine;
    engine::Ref<engine::RectTransform> m_HandleShadow;

private:
    void Descend();
    void PauseTurns(bool paused);

    engine::Tween m_GuillotineTweenerRotate;
    engine::Tween m_GuillotineTweenerMove;
    engine::Tween m_HandleTweenerRotate;
    engine::Tween m_HandleShadowTweenerRotate;
    bool isNotOver = false;
    float m_NowAngleSum = 0;
};

}  // namespace quelt
