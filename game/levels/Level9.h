#pragma once
// Level 9: the wallpaper and the explosive. The door is papered over; pulling the wallpaper down to
// half its height tears it off and frees the door, which opens on a tap. A hammer, a shovel and a
// spoon lie about; the finger that carries one of them over the powder keg sets it off.
#include <limits>

#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level9 : public LevelBase {
public:
    enum Tool { Hammer, Shovel, Spoon };
    static constexpr float kFillPerPixel = 0.001f;  // of the wallpaper's height, per pixel pulled
    static constexpr float kTearFill = 0.5f;
    // A pull adds up its events' deltas in floats: 500 px split any way must still reach the line.
    static constexpr float kTearSlack = 1e-4f;
    static constexpr float kPeelSpan = 2188;  // the covers' travel per whole fill
    static constexpr float kFallFrom = -560, kFallSpeed = 350;  // a dropped tool's fall time
    static constexpr float kRest[3] = {-437, -426, -399};       // where each tool lies (local y)
    static constexpr float kGripParkX = 2, kGripParkY = -399;   // a carried tool's grip waits here

    void OnInit() override;
    void Reflect(engine::Reflector& r);

    void HammerDrag(engine::PointerEventData& d) { ToolDrag(Hammer, d); }
    void ShovelDrag(engine::PointerEventData& d) { ToolDrag(Shovel, d); }
    void SpoonDrag(engine::PointerEventData& d) { ToolDrag(Spoon, d); }
    void HammerDragEnd(engine::PointerEventData& d) { ToolDragEnd(Hammer, d); }
    void ShovelDragEnd(engine::PointerEventData& d) { ToolDragEnd(Shovel, d); }
    void SpoonDragEnd(engine::PointerEventData& d) { ToolDragEnd(Spoon, d); }
    void ExplosiveEnter(engine::PointerEventData& d);
    void DoorClick();
    void WallpaperDrag(engine::PointerEventData& d);
    void WallpaperDragEnd(engine::PointerEventData& d);
    void GameOver();

    bool IsHold(Tool t) const { return *Held(t); }

    // Parts the template must set (declared required in Reflect, so no null checks).
    engine::Ref<engine::RectTransform> m_Hammer, m_Shovel, m_Spoon;
    engine::Ref<engine::Image> m_HammerTrigger, m_ShovelTrigger, m_SpoonTrigger;
    engine::Ref<engine::Image> m_ExplosiveTrigger;
    engine::Ref<engine::Image> m_ExplosiveEffect;
    engine::Ref<engine::Image> m_Wallpaper;
    engine::Ref<engine::Image> m_WallpaperTrigger;
    engine::Ref<engine::Image> m_WallpaperMoveCoverMask;
    engine::Ref<engine::RectTransform> m_WallpaperMoveCover1, m_WallpaperMoveCover2;
    engine::Ref<engine::Image> m_FallWallpaper;
    engine::Ref<engine::Image> m_DoorTrigger;

private:
    static constexpr int kNoPointer = std::numeric_limits<int>::min();
    engine::RectTransform* ToolOf(Tool t) const;
    engine::Image* GripOf(Tool t) const;
    bool* Held(Tool t);
    const bool* Held(Tool t) const { return const_cast<Level9*>(this)->Held(t); }
    void ToolDrag(Tool t, engine::PointerEventData& d);
    void ToolDragEnd(Tool t, engine::PointerEventData& d);
    void SetPeel(float fill);
    void Tear();

    bool m_isHoldHammer = false, m_isHoldShovel = false, m_isHoldSpoon = false;
    // The pointer carrying each tool: only that one moves it, drops it, or takes it into the keg.
    int m_HoldPointer[3] = {kNoPointer, kNoPointer, kNoPointer};
    engine::Tween m_HammerTweener, m_ShovelTweener, m_SpoonTweener;
    engine::Tween m_HammerTriggerTweener, m_ShovelTriggerTweener, m_SpoonTriggerTweener;
    engine::Tween* FallOf(Tool t);
    engine::Tween* GripFallOf(Tool t);
    // The spring back after a short pull; a new pull catches the paper where it is.
    engine::Tween m_SpringFill, m_SpringMask, m_SpringCover1, m_SpringCover2;
};

}  // namespace quelt
