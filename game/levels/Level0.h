#pragma once
// Level 0: the door handle under flashes. Turning the handle down by 90 degrees opens the door;
// a flash strikes for 3 s every 5 s, and touching it, or holding the handle when it comes, kills.
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level0 : public LevelBase {
public:
    void OnInit() override;
    void OnClose() override;
    void Reflect(engine::Reflector& r);

    void FlashClick(engine::PointerEventData& data);
    void HandleDrag(engine::PointerEventData& data);
    void HandleDragEnd(engine::PointerEventData& data);
    void OpenDoor();

    bool IsFlashOn() const { return m_FlashOn; }
    bool IsDragHandle() const { return m_DragHandle; }

    // Parts the template must set (declared required in Reflect, so no null checks).
    engine::Ref<engine::Image> m_FlashTrigger;
    engine::Ref<engine::Image> m_HandleTrigger;
    engine::Ref<engine::Image> m_FlashHit;
    std::vector<engine::Ref<engine::Image>> m_Flash;

private:
    void FlashOn();
    void FlashOff();
    void ShowFlash(bool on);
    void Strike(engine::Vector2 screenPosition);

    engine::Sequence m_FlashTweener;
    bool m_DragHandle = false;
    bool m_FlashOn = false;
    // Where the pointer last was during a drag: a flash that catches the player mid-drag has no
    // event of its own to take a position from.
    engine::Vector2 m_LastPointer;
};

}  // namespace quelt
