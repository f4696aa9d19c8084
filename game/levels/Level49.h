#pragma once
// Level 49: the wrecking ball. A spiked ceiling comes down in four steps over 20 s. The player
// pulls the chain down, hooks the iron ball onto it and shakes the device; each detected shake
// swings the ball at the screen. Four full smashes open the door; when the 20 s run out first,
// the spikes fall.
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level49 : public LevelBase {
public:
    void OnInit() override;
    void Update() override;
    void Reflect(engine::Reflector& r);

    void IronChainDrag(engine::PointerEventData& data);
    void IronChainDragEnd(engine::PointerEventData& data);
    void IronBallDrag(engine::PointerEventData& data);
    void IronBallDragEnd(engine::PointerEventData& data);
    void CrashClick();
    void OpenDoor();
    void GameOver();

    // Set by the template.
    engine::Ref<engine::Image> m_IronChain;
    engine::Ref<engine::Image> m_IronBall;
    engine::Ref<engine::GameObject> m_BallTargetPoint;
    std::vector<engine::Ref<engine::Image>> m_CrashImage;
    engine::Ref<engine::GameObject> m_IronThorn;
    // How near the hook (world units) a dropped ball must be to catch on it.
    float m_HookRadius = 96;

    bool m_IronChainDragSuccess = false;
    bool m_IsDragBall = false;
    bool m_IsIronBallOn = false;
    bool m_IsIronBallRotate = false;
    bool m_IsCrash = false;
    int m_CrashCount = 0;
    int shakeCount = 0;
    int shakeDirection = 0;
    engine::Tween m_IronBallTweener;
    engine::Tween m_BallTweener;

private:
    void StartSwing();
    void LowerCeiling();
    // The swing at the screen and back; a full smash turns further and grows the ball more.
    void Smash(float angle, float scale);
    void ShowCrack(int count);

    engine::Sequence m_ThornShake;
};

}  // namespace quelt
