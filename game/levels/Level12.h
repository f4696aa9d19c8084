#pragma once
// Level 12: the nine turning tiles. A picture in a 3 x 3 frame lies in nine tiles, each turned a
// quarter, half or three-quarter turn; a tap turns one a quarter turn counter-clockwise. Every tile
// upright within 20 s opens the door; when the time bar fills first, the frame bursts open and the
// gun behind it fires.
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level12 : public LevelBase {
public:
    static constexpr int kTiles = 9;
    static constexpr float kTime = 20;        // seconds on the time bar
    static constexpr float kLift = 32;        // a tapped tile rises this far up and to the left
    static constexpr float kLiftSeconds = 0.1f, kTurnSeconds = 0.2f;
    static constexpr float kUprightBand = 3;  // degrees either side of 0 that count as upright
    static constexpr float kBurst = 264;      // where the outer tiles fly when the frame bursts

    void OnInit() override;
    void Reflect(engine::Reflector& r);

    // Tile n, 1 to 9 in reading order (the nine Puzzle<n>Click handlers alike).
    void PuzzleClick(int n);
    void GameOver();

    engine::Image* Tile(int n) const;  // 1 to 9; null outside
    // An angle as the level reads it, in [0, 360).
    static float ReadAngle(const engine::Transform* t);
    static bool IsUpright(float angle) { return angle < kUprightBand || angle > 360 - kUprightBand; }
    int SuccessCount() const { return m_SuccessPuzzileCount; }

    // Parts the template must set (declared required in Reflect, so no null checks).
    engine::Ref<engine::Image> m_Puzzle1, m_Puzzle2, m_Puzzle3, m_Puzzle4, m_Puzzle5, m_Puzzle6, m_Puzzle7, m_Puzzle8,
        m_Puzzle9;
    engine::Ref<engine::Image> m_TimeSlider;
    engine::Ref<engine::Image> m_PuzzleMask1, m_PuzzleMask2;
    std::vector<engine::Ref<engine::Image>> m_GunFire;

private:
    void Turn(int n);
    void CheckSuccess();
    void ShowFire(bool evens);

    int m_SuccessPuzzileCount = 0;
    engine::Sequence m_OpenFireTweener;
};

}  // namespace quelt
