#pragma once
// Level 13: the boiler. The thermometer's mercury drifts on its own; the bellows heat the boiler
// and the cold tank cools it. While the mercury is in the working band the clips of the door's bolt
// rack slide home one after another, faster the hotter it is; the last one home opens the door.
// Too cold stops them, colder still pulls them back; at the top mark the boiler bursts.
#include <vector>

#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level13 : public LevelBase {
public:
    // Temperatures are the mark's local y.
    static constexpr float kBurst = 310;      // at or above: the boiler bursts
    static constexpr float kWork = -120;      // above: the clip in work slides home
    static constexpr float kSlideBack = -235; // below: the clips slide back open
    static constexpr float kFloor = -300;     // the mark never goes lower
    static constexpr float kHome = 87;        // a clip at this x or more is home

    void OnInit() override;
    void Start() override;
    void Update() override;
    void Reflect(engine::Reflector& r);

    void FanClikd(engine::PointerEventData& data);
    void N2ValveClick(engine::PointerEventData& data);
    void RandomThermometerY();
    void OpenDoor();
    void GameOver();

    float Temperature() const;
    float Rate() const { return m_Rise + m_Decline + m_ThermometerY; }

    // Set by the template.
    std::vector<engine::Ref<engine::RectTransform>> m_Clip;
    engine::Ref<engine::RectTransform> m_ThermometerMark;
    engine::Ref<engine::Image> m_Fan;
    engine::Ref<engine::RectTransform> m_FanInitPoint;
    engine::Ref<engine::Image> m_N2Valve;
    std::vector<engine::Ref<engine::Image>> m_Hole;
    engine::Ref<engine::Image> m_SteamExplosion;
    engine::Ref<engine::Image> m_SteamEffect;
    // Which control is on: the bellows heat and the cold tank cools until the other is tapped.
    engine::Ref<engine::Image> m_HeatingMark, m_CoolingMark;

    std::vector<engine::Tween> m_ClipTweener;
    engine::Tween m_ThermometerTweener;
    engine::Tween m_FanTweener;
    float m_Rise = 0;
    float m_Decline = 0;
    float m_ThermometerY = 0;
    bool m_FirstIn = true;
    int m_IndexClip = 0;   // clips home, counted from the first every frame
    int m_IndexClip2 = 0;  // the clip sliding back when it is too cold

private:
    void StopClips();
    void StartDraws();
    void CancelDraws();
};

}  // namespace quelt
