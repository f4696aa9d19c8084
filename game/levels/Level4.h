#pragma once
// Level 4: the three ropes. The ropes must be pulled in a fixed order, the last two steps with two
// ropes held at once; any wrong touch seals the verdict and the next release drops the thorns.
// Each step done lights its row's socket on the plaque, so every correct pull is answered.
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level4 : public LevelBase {
public:
    static constexpr float kRest = 506;     // local y of a rope at rest
    static constexpr float kPulled = 320;   // at or below this the rope counts as fully pulled
    static constexpr float kLowest = 290;   // a rope never goes down to this

    void OnInit() override;
    void Reflect(engine::Reflector& r);

    void Rope1Drag(engine::PointerEventData& data) { RopeDrag(1, data); }
    void Rope2Drag(engine::PointerEventData& data) { RopeDrag(2, data); }
    void Rope3Drag(engine::PointerEventData& data) { RopeDrag(3, data); }
    void Rope1DragEnd(engine::PointerEventData&) { RopeDragEnd(1); }
    void Rope2DragEnd(engine::PointerEventData&) { RopeDragEnd(2); }
    void Rope3DragEnd(engine::PointerEventData&) { RopeDragEnd(3); }
    void GameOver();

    int IndexState() const { return m_IndexState; }

    // Parts the template must set (declared required in Reflect, so no null checks).
    engine::Ref<engine::Image> m_Rope1Trigger, m_Rope2Trigger, m_Rope3Trigger;
    engine::Ref<engine::RectTransform> m_Rope1, m_Rope2, m_Rope3;
    engine::Ref<engine::RectTransform> m_Thorn;
    std::vector<engine::Ref<engine::Image>> m_StepDone;  // the plaque's four step marks, top row first

    bool m_isSuccessDragRope1 = false, m_isSuccessDragRope2 = false, m_isSuccessDragRope3 = false;
    bool m_isDragingRope1 = false, m_isDragingRope2 = false, m_isDragingRope3 = false;
    bool m_isFirstOver = false, m_isSecondOver = false, m_isThirdlyOver = false, m_isFourthlyOver = false;
    bool m_isThirdlyOverHasOne = false, m_isThirdlyOverHasThree = false;
    bool m_isFourthlyOverHasTwo = false, m_isFourthlyOverHasThree = false;

private:
    void RopeDrag(int rope, engine::PointerEventData& data);
    void RopeDragEnd(int rope);
    bool TouchIsWrong(int rope) const;
    void ShowStepsDone();
    void Fail() { m_IndexState = 1; }
    // A wrong touch is final: nothing after it turns the verdict into a win.
    void Win() {
        if (m_IndexState != 1) m_IndexState = 0;
    }
    engine::RectTransform* Rope(int rope) const;
    engine::Image* Grip(int rope) const;
    bool& Pulled(int rope);
    bool& Dragging(int rope);

    int m_IndexState = -1;
    engine::Tween m_Return[3];
};

}  // namespace quelt
