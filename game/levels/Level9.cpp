/*
 * Runs two strands side by side: three tools that are dragged and dropped, and a wallpaper that is
 * pulled down. The tools share ToolDrag and ToolDragEnd, which note in m_HoldPointer which pointer
 * carries each one; ExplosiveEnter compares that with the pointer over the keg and calls GameOver
 * on a match. Wallpaper pulls go through SetPeel until Tear, which enables the door trigger, and a
 * tap there ends in Success.
 */
#include "game/levels/Level9.h"

#include <algorithm>

#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::EventTriggerType;
using engine::Vector3;

void Level9::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_Hammer", m_Hammer);
    r.Required("m_Shovel", m_Shovel);
    r.Required("m_Spoon", m_Spoon);
    r.Required("m_HammerTrigger", m_HammerTrigger);
    r.Required("m_ShovelTrigger", m_ShovelTrigger);
    r.Required("m_SpoonTrigger", m_SpoonTrigger);
    r.Required("m_ExplosiveTrigger", m_ExplosiveTrigger);
    r.Required("m_ExplosiveEffect", m_ExplosiveEffect);
    r.Required("m_Wallpaper", m_Wallpaper);
    r.Required("m_WallpaperTrigger", m_WallpaperTrigger);
    r.Required("m_WallpaperMoveCoverMask", m_WallpaperMoveCoverMask);
    r.Required("m_WallpaperMoveCover1", m_WallpaperMoveCover1);
    r.Required("m_WallpaperMoveCover2", m_WallpaperMoveCover2);
    r.Required("m_FallWallpaper", m_FallWallpaper);
    r.Required("m_DoorTrigger", m_DoorTrigger);
}

void Level9::OnInit() {
    LevelBase::OnInit();
    Bind(m_HammerTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { HammerDrag(d); });
    Bind(m_ShovelTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { ShovelDrag(d); });
    Bind(m_SpoonTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { SpoonDrag(d); });
    // Bind drops events after the verdict, so a tool in hand when the keg goes off gets no
    // ToolDragEnd and stays where it is.
    Bind(m_HammerTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { HammerDragEnd(d); });
    Bind(m_ShovelTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { ShovelDragEnd(d); });
    Bind(m_SpoonTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { SpoonDragEnd(d); });
    Bind(m_ExplosiveTrigger.Get(), EventTriggerType::PointerEnter, [this](auto& d) { ExplosiveEnter(d); });
    Bind(m_DoorTrigger.Get(), EventTriggerType::PointerClick, [this] { DoorClick(); });
    Bind(m_WallpaperTrigger.Get(), EventTriggerType::Drag, [this](auto& d) { WallpaperDrag(d); });
    Bind(m_WallpaperTrigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { WallpaperDragEnd(d); });
}

engine::RectTransform* Level9::ToolOf(Tool t) const {
    return t == Hammer ? m_Hammer.Get() : t == Shovel ? m_Shovel.Get() : m_Spoon.Get();
}

engine::Image* Level9::GripOf(Tool t) const {
    return t == Hammer ? m_HammerTrigger.Get() : t == Shovel ? m_ShovelTrigger.Get() : m_SpoonTrigger.Get();
}

bool* Level9::Held(Tool t) { return t == Hammer ? &m_isHoldHammer : t == Shovel ? &m_isHoldShovel : &m_isHoldSpoon; }
engine::Tween* Level9::FallOf(Tool t) { return t == Hammer ? &m_HammerTweener : t == Shovel ? &m_ShovelTweener : &m_SpoonTweener; }
engine::Tween* Level9::GripFallOf(Tool t) {
    return t == Hammer ? &m_HammerTriggerTweener : t == Shovel ? &m_ShovelTriggerTweener : &m_SpoonTriggerTweener;
}

void Level9::ToolDrag(Tool t, engine::PointerEventData& d) {
    int& holder = m_HoldPointer[t];
    if (*Held(t) && holder != d.pointerId) return;  // a second finger on the parked grip
    *Held(t) = true;
    holder = d.pointerId;
    // A fall still running would go on setting local y against the positions given below.
    FallOf(t)->Kill();
    GripFallOf(t)->Kill();
    // The grip waits out of the way, so the keg under the finger sees the finger come in.
    GripOf(t)->GetTransform()->SetLocalPosition({kGripParkX, kGripParkY, 0});
    engine::RectTransform* tool = ToolOf(t);
    tool->SetPosition(engine::RectTransformUtility::ScreenPointToWorldPoint(d.position));
    tool->SetLocalEulerAngles({0, 0, 180});
}

// The fall takes (y + 560) / 350 seconds: dropped at local y 140 that is 700 / 350 = 2 s, while at
// -600 the result is negative and becomes 0.
void Level9::ToolDragEnd(Tool t, engine::PointerEventData& d) {
    // Only the carrying pointer ends the hold: a second finger lifted from the parked grip must
    // not drop the tool.
    if (!*Held(t) || m_HoldPointer[t] != d.pointerId) return;
    *Held(t) = false;
    m_HoldPointer[t] = kNoPointer;
    engine::RectTransform* tool = ToolOf(t);
    engine::Transform* grip = GripOf(t)->GetTransform();
    // Fetch the grip from its parking place before the falls start, so that it goes down with the
    // tool and can be caught again in mid-air.
    grip->SetPosition(tool->GetPosition());
    // Dropped below the line the fall is timed from, it lands at once.
    float seconds = std::max(0.f, (tool->GetLocalPosition().y - kFallFrom) / kFallSpeed);
    *FallOf(t) = Tweens::LocalMoveY(tool, kRest[t], seconds).SetEase(engine::Ease::InCubic);
    *GripFallOf(t) = Tweens::LocalMoveY(grip, kRest[t], seconds).SetEase(engine::Ease::InCubic);
    tool->SetLocalEulerAngles({0, 0, 0});
}

void Level9::ExplosiveEnter(engine::PointerEventData& d) {
    for (Tool t : {Hammer, Shovel, Spoon})
        if (*Held(t) && m_HoldPointer[t] == d.pointerId) {
            GameOver();
            return;
        }
}

void Level9::GameOver() {
    Failed(0, 0.5f);
    engine::Image* e = m_ExplosiveEffect.Get();
    e->SetEnabled(true);
    PlaySound(SoundName::effect_bigExplode);
    Tweens::NewSequence()
        .Append(Tweens::Scale(e->GetTransform(), Vector3{2, 2, 2}, 0.5f))
        .Append(Tweens::Fade(e, 0, 0.5f))
        .SetTarget(e);
}

// Keeps the paper, its mask and both covers in step for one fill. Full paper, fill 1, gives edge
// 0.5 * 2188 = 1094 and the covers y 820 and 1374.3; at the tear, fill 0.5, edge is 0 and they
// stand at -274 and 280.3.
void Level9::SetPeel(float fill) {
    m_Wallpaper->SetFillAmount(fill);
    m_WallpaperMoveCoverMask->SetFillAmount(fill);
    float edge = (fill - 0.5f) * kPeelSpan;
    m_WallpaperMoveCover1->SetLocalPosition({0, edge - 274, 0});
    m_WallpaperMoveCover2->SetLocalPosition({-320, edge + 280.3f, 0});
}

void Level9::WallpaperDrag(engine::PointerEventData& d) {
    if (!m_WallpaperTrigger->IsEnabled()) return;  // torn during this drag
    // Stop the spring before reading the fill, or it would go on raising it under the finger.
    // SetPeel below also brings the covers, which spring back faster than the fill, into line
    // again.
    for (engine::Tween* spring : {&m_SpringFill, &m_SpringMask, &m_SpringCover1, &m_SpringCover2}) spring->Kill();
    float c = d.delta.y * kFillPerPixel;
    float fill = m_Wallpaper->GetFillAmount();
    // Pulling down gives a negative delta: 100 px takes off 0.1, so from full paper 500 px reach
    // 0.5. An upward move never tears.
    if (c < 0 && fill + c <= kTearFill + kTearSlack) {
        Tear();
        return;
    }
    SetPeel(std::min(1.f, fill + c));
}

void Level9::Tear() {
    SetPeel(kTearFill);
    // The disabled trigger also marks the paper as torn: both wallpaper handlers test it, or
    // letting go after the tear would fill the paper again.
    m_WallpaperTrigger->SetEnabled(false);
    m_WallpaperMoveCover1->GetGameObject()->SetActive(false);
    m_WallpaperMoveCover2->GetGameObject()->SetActive(false);
    m_FallWallpaper->SetEnabled(true);
    PlaySound(SoundName::effect_tear);
    Tweens::LocalMove(m_Wallpaper->GetTransform(), {550, -550, 0}, 0.5f);
    m_DoorTrigger->SetEnabled(true);
}

void Level9::WallpaperDragEnd(engine::PointerEventData&) {
    if (!m_WallpaperTrigger->IsEnabled()) return;
    m_SpringFill = Tweens::FillAmount(m_Wallpaper.Get(), 1, 0.2f).SetEase(engine::Ease::Linear);
    m_SpringMask = Tweens::FillAmount(m_WallpaperMoveCoverMask.Get(), 1, 0.2f).SetEase(engine::Ease::Linear);
    // These end points equal what SetPeel(1) gives, so change them together with kPeelSpan or its
    // offsets.
    m_SpringCover1 = Tweens::LocalMove(m_WallpaperMoveCover1.Get(), {0, 820, 0}, 0.1f);
    m_SpringCover2 = Tweens::LocalMove(m_WallpaperMoveCover2.Get(), {-320, 1374.3f, 0}, 0.1f);
}

void Level9::DoorClick() { Success(0); }

}  // namespace quelt
