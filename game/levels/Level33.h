#pragma once
// Level 33: the fruit balance. Six fruits of different weights are dragged into two baskets; each
// basket sinks 3 units per unit of weight it holds. Both at exactly 14 opens the door; either at 15
// or more closes the scissors. A fruit dropped beside the baskets falls and, once well below the
// scene, comes back to its starting place.
#include <array>

#include "engine/core/Math.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace engine {
class CircleCollider2D;
class Rigidbody2D;
}  // namespace engine

namespace quelt {

class Level33 : public LevelBase {
public:
    static constexpr float kResetBelow = -800;  // a fruit below this local y is put back
    static constexpr float kBandTop = 0, kBandBottom = -260;  // where a carried fruit may be
    static constexpr float kSinkPerWeight = 3;
    static constexpr int kTarget = 14, kTooHeavy = 15;
    static constexpr int kFruits = 6;

    // Weight of the object of that exact name; 0 for anything else.
    static int WeightOf(const std::string& objectName);

    void OnInit() override;
    void Update() override;
    void Reflect(engine::Reflector& r);

    void WatermelonDrag(engine::PointerEventData& d) { FruitDrag(0, d); }
    void PineappleDrag(engine::PointerEventData& d) { FruitDrag(1, d); }
    void MangoDrag(engine::PointerEventData& d) { FruitDrag(2, d); }
    void AppleDrag(engine::PointerEventData& d) { FruitDrag(3, d); }
    void BananaDrag(engine::PointerEventData& d) { FruitDrag(4, d); }
    void HamimelonDrag(engine::PointerEventData& d) { FruitDrag(5, d); }
    void WatermelonDragEnd(engine::PointerEventData&) { FruitDragEnd(0); }
    void PineappleDragEnd(engine::PointerEventData&) { FruitDragEnd(1); }
    void MangoDragEnd(engine::PointerEventData&) { FruitDragEnd(2); }
    void AppleDragEnd(engine::PointerEventData&) { FruitDragEnd(3); }
    void BananaDragEnd(engine::PointerEventData&) { FruitDragEnd(4); }
    void HamimelonDragEnd(engine::PointerEventData&) { FruitDragEnd(5); }
    void IsSuccee();
    void GameOver();
    void OpenDoor();

    // Fruits in the order Watermelon, Pineapple, Mango, Apple, Banana, Hamimelon.
    engine::RectTransform* Fruit(int index) const;
    bool IsResetting(int index) const { return index >= 0 && index < kFruits && m_Resetting[index]; }

    // Parts the template must set (declared required in Reflect, so no null checks).
    engine::Ref<engine::RectTransform> m_Watermelon, m_Pineapple, m_Mango, m_Apple, m_Banana, m_Hamimelon;
    engine::Ref<engine::RectTransform> m_WatermelonInitPoint, m_PineappleInitPoint, m_MangoInitPoint, m_AppleInitPoint,
        m_BananaInitPoint, m_HamimelonInitPoint;
    engine::Ref<engine::RectTransform> m_Canvas;
    engine::Ref<engine::RectTransform> m_LeftBasket, m_RightBasket;
    // The baskets' "14" tags ride with them but are drawn over the fruit inside.
    engine::Ref<engine::RectTransform> m_LeftTag, m_RightTag;
    engine::Ref<engine::RectTransform> m_ScissorRight, m_ScissorLeft;
    engine::Ref<engine::Image> m_CrashEffect;

    int m_LeftWeight = 0, m_RightWeight = 0;
    int m_LeftWeightLast = 0, m_RightWeightLast = 0;
    engine::Vector2 m_MouseLocalPositiom;
    float m_Time = 0;

private:
    engine::RectTransform* InitPoint(int index) const;
    void FruitDrag(int index, engine::PointerEventData& data);
    void FruitDragEnd(int index);
    void PutBack(int index);
    // A fruit takes the pointer unless a drop is being judged or it is on its way back.
    void RefreshFruitInput();

    std::array<bool, kFruits> m_Resetting{};
    int m_PendingChecks = 0;
};

}  // namespace quelt
