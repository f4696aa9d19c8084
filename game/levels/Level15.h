#pragma once
// Level 15: the honeycomb. Seven hexagon tiles carry the pieces of a bee; each tap turns a tile a
// sixth of a turn clockwise. The bee is whole when every tile stands at its own angle, and that
// within the 40 s of the bar opens the door; a full bar lets the bees out.
//
// Tiles: 7 is the centre; 1 to 6 sit around it, 1 above and then clockwise (2 upper right, 3 lower
// right, 4 below, 5 lower left, 6 upper left).
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/effects/SwitchSprit.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level15 : public LevelBase {
public:
    static constexpr int kTiles = 7;
    static constexpr float kTime = 40;       // seconds the bar takes to fill
    static constexpr float kLift = 0.2f;     // out to the lift point, and as long back
    static constexpr float kTurnDelay = 0.2f;
    static constexpr float kTurn = 0.2f;
    static constexpr float kStep = -60;      // one tap: a sixth of a turn clockwise
    static constexpr float kTolerance = 1;   // degrees either side of a target, around the circle

    void OnInit() override;
    void Reflect(engine::Reflector& r);

    void SmallHexagon1Click() { TileClick(1); }
    void SmallHexagon2Click() { TileClick(2); }
    void SmallHexagon3Click() { TileClick(3); }
    void SmallHexagon4Click() { TileClick(4); }
    void SmallHexagon5Click() { TileClick(5); }
    void SmallHexagon6Click() { TileClick(6); }
    void SmallHexagon7Click() { TileClick(7); }
    void IsSuccess();
    void GameOver();

    // Whether an angle lies within kTolerance of a target, measured the short way round the
    // circle (359.5 is on a target of 0).
    static bool OnTarget(float angle, float target);
    // Tile n, 1 to 7.
    engine::Image* Tile(int n) const;
    // Tile n's angle as drawn, in [0, 360).
    float TileAngle(int n) const;

    // Parts the template must set (declared required in Reflect, so no null checks).
    engine::Ref<engine::Image> m_SmallHexagon1, m_SmallHexagon2, m_SmallHexagon3, m_SmallHexagon4,
        m_SmallHexagon5, m_SmallHexagon6, m_SmallHexagon7;
    engine::Ref<engine::Image> m_SliderImage;
    std::vector<engine::Ref<SwitchSprit>> m_Bee;
    // The answer: tiles 1 to 7's angles (multiples of 60 in [0, 360)) at which the bee is whole;
    // the tile pictures are drawn for them.
    std::vector<float> m_TargetAngle;

private:
    void TileClick(int n);

    engine::Tween m_SliderTweener;
};

}  // namespace quelt
