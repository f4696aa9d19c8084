#pragma once
// Level 5: the button under the swinging blade. Holding the button counts only while the blade is
// swung out; 3 s of it send the saw away from the door handle, and a press on the handle opens the
// door. Holding it while the blade passes upright, or touching the blade or the saw, kills.
#include <set>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level5 : public LevelBase {
public:
    static constexpr float kNeeded = 3;     // seconds of safe holding
    static constexpr float kSafeAngle = 25;  // the blade must be swung out further than this

    void OnInit() override;
    void Update() override;
    void Reflect(engine::Reflector& r);

    void HandleClickDown(engine::PointerEventData& data);
    void HandleDrag(engine::PointerEventData&) {}
    void HandleDragEnd(engine::PointerEventData&) {}
    void CircularSawClickDown(engine::PointerEventData& data);
    void GuillotineClickDown(engine::PointerEventData& data);
    void ButtonClickEnter(engine::PointerEventData& data);
    void ButtonClickExit(engine::PointerEventData& data);
    void OpenDoor();
    void GameOver();

    float SumTime() const { return m_SumTime; }
    bool IsTimeUp() const { return m_isTimeUp; }

    // Parts the template must set (declared required in Reflect, so no null checks).
    engine::Ref<engine::Image> m_ButtonTrigger;
    engine::Ref<engine::Image> m_HandleTrigger;
    engine::Ref<engine::Image> m_GuillotineTrigger;
    engine::Ref<engine::Image> m_CircularSawTrigger;
    engine::Ref<engine::RectTransform> m_CircularSaw;
    engine::Ref<engine::RectTransform> m_CircularSawShadow;
    engine::Ref<engine::RectTransform> m_CircularSawAll;
    engine::Ref<engine::RectTransform> m_Guillotine;
    engine::Ref<engine::RectTransform> m_Handle;
    engine::Ref<engine::Slider> m_TimeUpSlider;

private:
    bool ButtonHeld() const;
    void TimeUp();

    float m_SumTime = 0;
    bool m_isTimeUp = false;
    bool m_isInButton = false;
    bool m_isOver = false;
    // The pointers now over the button: a finger leaving it does not let go for another still on it.
    std::set<int> m_ButtonPointers;
};

}  // namespace quelt
