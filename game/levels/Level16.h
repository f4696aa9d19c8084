#pragma once
// Level 16: the gem settings. Nine loose gems, three colours (each colour its own cut: red round,
// green oblong, yellow three-sided) in three sizes, and three settings whose sockets show the one
// gem each takes. The player drags gems onto the settings; the three right gems set opens the
// door, any other gem set, or a right gem on another setting, closes the spiked coffin.
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level16 : public LevelBase {
public:
    enum Colour { Red = 0, Green = 1, Yellow = 2 };
    enum Size { Small = 0, Middle = 1, Big = 2 };
    static constexpr float kSetTime = 0.2f;  // a released gem's way to its setting or home

    void OnInit() override;
    void Reflect(engine::Reflector& r);

    void RedGemSmallDrag(engine::PointerEventData& d) { GemDrag(Red, Small, d); }
    void RedGemSmallDragEnd(engine::PointerEventData&) { GemDragEnd(Red, Small); }
    void RedGemMiddleDrag(engine::PointerEventData& d) { GemDrag(Red, Middle, d); }
    void RedGemMiddleDragEnd(engine::PointerEventData&) { GemDragEnd(Red, Middle); }
    void RedGemBigDrag(engine::PointerEventData& d) { GemDrag(Red, Big, d); }
    void RedGemBigDragEnd(engine::PointerEventData&) { GemDragEnd(Red, Big); }
    void GreenGemSmallDrag(engine::PointerEventData& d) { GemDrag(Green, Small, d); }
    void GreeGemSmallDragEnd(engine::PointerEventData&) { GemDragEnd(Green, Small); }
    void GreeGemMiddleDrag(engine::PointerEventData& d) { GemDrag(Green, Middle, d); }
    void GreeGemMiddleDragEnd(engine::PointerEventData&) { GemDragEnd(Green, Middle); }
    void GreeGemBigDrag(engine::PointerEventData& d) { GemDrag(Green, Big, d); }
    void GreeGemBigDragEnd(engine::PointerEventData&) { GemDragEnd(Green, Big); }
    void YellowGemSmallDrag(engine::PointerEventData& d) { GemDrag(Yellow, Small, d); }
    void YellowGemSmallDragEnd(engine::PointerEventData&) { GemDragEnd(Yellow, Small); }
    void YellowGemMiddleDrag(engine::PointerEventData& d) { GemDrag(Yellow, Middle, d); }
    void YellowGemMiddleDragEnd(engine::PointerEventData&) { GemDragEnd(Yellow, Middle); }
    void YellowGemBigDrag(engine::PointerEventData& d) { GemDrag(Yellow, Big, d); }
    void YellowGemBigDragEnd(engine::PointerEventData&) { GemDragEnd(Yellow, Big); }
    void GameOver();

    // A gem by colour and size; its drag area.
    engine::RectTransform* Gem(int colour, int size) const;
    engine::Image* GemTrigger(int colour, int size) const;
    // The gem that belongs on point p, as colour * 3 + size.
    int RightGem(int point) const;
    // The free point nearest a world position within the snapping distance, or -1 (ties keep the
    // lower point); leaves the squared distance in steps in m_MinDistance.
    int FindPoint(engine::Vector3 world);

    // Parts the template must set (declared required in Reflect, so no null checks).
    std::vector<engine::Ref<engine::RectTransform>> m_Point;
    std::vector<engine::Ref<engine::RectTransform>> m_RedGem, m_GreenGem, m_YellowGem;
    std::vector<engine::Ref<engine::Image>> m_RedGemTrigger, m_GreenGemTrigger, m_YellowGemTrigger;
    engine::Ref<engine::RectTransform> m_Coffin1, m_Coffin2;
    // The answer: for points 0, 1, 2 the gem set there, as colour * 3 + size (red 0, green 1,
    // yellow 2; small 0, middle 1, big 2), one colour each. The sockets are drawn for it.
    std::vector<int> m_RightGem;
    // Layout units per step of the point search: a drop counts for a point within 10 steps of it
    // (squared distance in steps below 100).
    float m_SnapStep = 11;

    bool m_IsHasGeM1 = false, m_IsHasGeM2 = false, m_IsHasGeM3 = false;
    int m_RightCount = 0;
    bool m_IsFailed = false;
    int m_MinIndex = -1;
    float m_MinDistance = 100;

private:
    void GemDrag(int colour, int size, engine::PointerEventData& data);
    void GemDragEnd(int colour, int size);
    bool& HasGem(int point);
    void CheckResult();
    // Where a gem started (world position).
    engine::Vector3 GemHome(int colour, int size) const;

    // Each gem's start in the world, taken in OnInit (before the game window scales the level for
    // its grow-in).
    std::vector<engine::Vector3> m_RedGemInit, m_GreenGemInit, m_YellowGemInit;
};

}  // namespace quelt
