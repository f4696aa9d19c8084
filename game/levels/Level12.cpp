/*
 * Turns nine tiles by taps until all stand upright, or bursts them apart when the time bar is
 * full. A tap lifts the tile, Turn rotates it and sets it down again, and CheckSuccess runs once
 * it is back in place. The win rests on m_SuccessPuzzileCount, which moves by one at a tap instead
 * of being measured from all the tiles, so it depends on each tile's angle being read while the
 * tile is at rest.
 */
#include "game/levels/Level12.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::Ease;
using engine::EventTriggerType;

void Level12::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_Puzzle1", m_Puzzle1);
    r.Required("m_Puzzle2", m_Puzzle2);
    r.Required("m_Puzzle3", m_Puzzle3);
    r.Required("m_Puzzle4", m_Puzzle4);
    r.Required("m_Puzzle5", m_Puzzle5);
    r.Required("m_Puzzle6", m_Puzzle6);
    r.Required("m_Puzzle7", m_Puzzle7);
    r.Required("m_Puzzle8", m_Puzzle8);
    r.Required("m_Puzzle9", m_Puzzle9);
    r.Required("m_TimeSlider", m_TimeSlider);
    r.Required("m_PuzzleMask1", m_PuzzleMask1);
    r.Required("m_PuzzleMask2", m_PuzzleMask2);
    r.Required("m_GunFire", m_GunFire);
}

engine::Image* Level12::Tile(int n) const {
    const engine::Ref<engine::Image>* tiles[kTiles] = {&m_Puzzle1, &m_Puzzle2, &m_Puzzle3, &m_Puzzle4, &m_Puzzle5,
                                                       &m_Puzzle6, &m_Puzzle7, &m_Puzzle8, &m_Puzzle9};
    return n >= 1 && n <= kTiles ? tiles[n - 1]->Get() : nullptr;
}

float Level12::ReadAngle(const engine::Transform* t) {
    // fmod keeps the sign, so -90 stays -90 and becomes 270 on the next line. A tiny negative
    // angle such as -0.000001 plus 360 rounds to 360 in a float, which the last line turns into 0
    // to keep the range half open.
    float z = std::fmod(t->GetLocalEulerAngles().z, 360.f);
    if (z < 0) z += 360;
    return z >= 360 ? 0 : z;
}

void Level12::OnInit() {
    LevelBase::OnInit();
    for (int n = 1; n <= kTiles; ++n) {
        Bind(Tile(n), EventTriggerType::PointerClick, [this, n] { PuzzleClick(n); });
        // The count starts at 0 and does not include a tile that starts upright. Its first tap
        // would take the count to -1, turning it back would only restore 0, and nine could not be
        // reached.
        if (IsUpright(ReadAngle(Tile(n)->GetTransform())))
            engine::Log::Warning("Level12: tile " + std::to_string(n) + " starts upright; it must start turned");
    }
    // The time bar fills in 20 s; filled after a win, it means nothing.
    engine::Ref<Level12> self = this;
    Tweens::FillAmount(m_TimeSlider.Get(), 1, kTime).SetEase(Ease::Linear).OnComplete([self] {
        if (self && !self->m_GameFinish) self->GameOver();
    });
}

void Level12::PuzzleClick(int n) {
    engine::Image* tile = Tile(n);
    if (!tile) return;
    PlaySound(SoundName::effect_dragButton);
    // The tile takes no taps until it is back in place, 0.4 s later. A tap during the turn would
    // read an angle in between and upset the count.
    tile->SetRaycastTarget(false);
    engine::RectTransform* rt = tile->GetRectTransform();
    engine::Vector3 p = rt->GetLocalPosition();
    Tweens::LocalMoveX(rt, p.x - kLift, kLiftSeconds).SetEase(Ease::Linear);
    engine::Ref<Level12> self = this;
    Tweens::LocalMoveY(rt, p.y + kLift, kLiftSeconds).SetEase(Ease::Linear).OnComplete([self, n] {
        if (self) self->Turn(n);
    });
    // Counted at the tap: one quarter turn from upright comes in, an upright tile goes out.
    float z = ReadAngle(rt);
    // A tile at 180 shows the rule: the first tap reads 180 and counts nothing, the second reads
    // 270 and adds 1, the third reads 0 and takes that 1 away. Upright tiles are also set to
    // exactly 0 first, so small angle errors do not build up over the turns.
    if (z > 265 && z < 272) ++m_SuccessPuzzileCount;
    if (IsUpright(z)) {
        rt->SetLocalEulerAngles({0, 0, 0});
        --m_SuccessPuzzileCount;
    }
}

void Level12::Turn(int n) {
    engine::Image* tile = Tile(n);
    engine::RectTransform* rt = tile->GetRectTransform();
    engine::Ref<Level12> self = this;
    engine::Ref<engine::Image> tileRef = tile;
    // From 270 the target is 360, which ReadAngle gives back as 0 at the next tap.
    Tweens::LocalRotate(rt, {0, 0, ReadAngle(rt) + 90}, kTurnSeconds).OnComplete([self, tileRef] {
        if (!self || !tileRef) return;
        engine::RectTransform* t = tileRef->GetRectTransform();
        engine::Vector3 q = t->GetLocalPosition();
        Tweens::LocalMoveX(t, q.x + kLift, kLiftSeconds).SetEase(Ease::Linear).OnComplete([tileRef] {
            if (tileRef) tileRef->SetRaycastTarget(true);
        });
        // The win is tested only after the tile has come down, although its turn was counted at
        // the tap.
        Tweens::LocalMoveY(t, q.y - kLift, kLiftSeconds).SetEase(Ease::Linear).OnComplete([self] {
            if (self) self->CheckSuccess();
        });
    });
}

void Level12::CheckSuccess() {
    if (m_SuccessPuzzileCount == kTiles && !m_GameFinish) Success(1);
}

void Level12::GameOver() {
    Failed(0, 0.4f);
    // Tiles still turning stop where they are: the burst moves them now.
    for (int n = 1; n <= kTiles; ++n) Tweens::Kill(Tile(n)->GetTransform());
    m_PuzzleMask1->SetEnabled(true);
    m_PuzzleMask2->SetEnabled(true);
    auto move = [this](int n, float x, float y) {
        return Tweens::LocalMove(Tile(n)->GetTransform(), {x, y, 0}, 0.2f).SetEase(Ease::Linear);
    };
    // Read after the tweens are killed, so a side tile caught in mid-lift keeps its shifted
    // coordinate and flies straight out from there. Corner tiles need no reading, as both their
    // coordinates are fixed.
    auto at = [this](int n) { return Tile(n)->GetTransform()->GetLocalPosition(); };
    move(1, -kBurst, kBurst);
    move(2, at(2).x, kBurst);
    move(3, kBurst, kBurst);
    move(4, -kBurst, at(4).y);
    move(6, kBurst, at(6).y);
    move(7, -kBurst, -kBurst);
    move(8, at(8).x, -kBurst);
    Tweens::Scale(Tile(5)->GetTransform(), 0.f, 0.2f).SetEase(Ease::Linear);
    engine::Ref<Level12> self = this;
    // All the burst moves last 0.2 s, so the end of this one stands for the end of the burst, and
    // the gun starts once the frame is open.
    move(9, kBurst, -kBurst).OnComplete([self] {
        if (!self) return;
        PlaySound(SoundName::effect_gun);
        self->m_OpenFireTweener = Tweens::NewSequence()
                                      .AppendCallback([self] { if (self) self->ShowFire(true); })
                                      .AppendInterval(0.3f)
                                      .AppendCallback([self] { if (self) self->ShowFire(false); })
                                      .AppendInterval(0.3f)
                                      .SetLoops(-1)
                                      .SetTarget(self.Get());
    });
}

void Level12::ShowFire(bool evens) {
    // Lights one half of the images and hides the other: with true, images 0, 2, 4 show; with
    // false, 1, 3, 5.
    for (size_t i = 0; i < m_GunFire.size(); ++i) m_GunFire[i]->SetEnabled((i % 2 == 0) == evens);
}

}  // namespace quelt
