/*
 * Runs a timed puzzle in which taps turn tiles until all of them stand at their target angles.
 * OnInit binds the seven tiles and starts the bar, whose end leads to GameOver. Each tap goes
 * through TileClick, which starts a lift and a turn side by side; the end of the turn calls
 * IsSuccess. No separate count of turns is kept: the tiles' own rotation is the state, read back
 * through TileAngle and compared by OnTarget.
 */
#include "game/levels/Level15.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"

namespace quelt {

using engine::EventTriggerType;
namespace Tweens = engine::Tweens;

namespace {
// Where each tile moves out to when tapped, in the comb's local units; tiles 1, 4 and 7 move only
// up or down.
struct LiftPoint {
    // When false, x is ignored and the tile keeps its own x during the lift.
    bool moveX;
    float x, y;
};
// Entry n - 1 belongs to tile n, so the order here must follow the tile numbers.
constexpr LiftPoint kLiftPoints[Level15::kTiles] = {
    {false, 0, 170}, {true, 146, 92}, {true, 146, -92}, {false, 0, -170},
    {true, -146, -92}, {true, -146, 92}, {false, 0, 20},
};
}  // namespace

void Level15::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_SmallHexagon1", m_SmallHexagon1);
    r.Required("m_SmallHexagon2", m_SmallHexagon2);
    r.Required("m_SmallHexagon3", m_SmallHexagon3);
    r.Required("m_SmallHexagon4", m_SmallHexagon4);
    r.Required("m_SmallHexagon5", m_SmallHexagon5);
    r.Required("m_SmallHexagon6", m_SmallHexagon6);
    r.Required("m_SmallHexagon7", m_SmallHexagon7);
    r.Required("m_SliderImage", m_SliderImage);
    r.Required("m_Bee", m_Bee);
    r.Field("m_TargetAngle", m_TargetAngle);
}

void Level15::OnInit() {
    LevelBase::OnInit();
    // IsSuccess indexes one target for each tile without a check, so a list of the wrong length is
    // cut or padded with 0 to exactly seven.
    if (m_TargetAngle.size() != size_t(kTiles)) {
        engine::Log::Error("Level15: m_TargetAngle needs one angle for each of the 7 tiles, not " +
                           std::to_string(m_TargetAngle.size()));
        m_TargetAngle.resize(size_t(kTiles), 0);
    }
    // The table is local to OnInit, so each lambda below takes its own copy of the member pointer.
    void (Level15::*clicks[kTiles])() = {&Level15::SmallHexagon1Click, &Level15::SmallHexagon2Click,
                                         &Level15::SmallHexagon3Click, &Level15::SmallHexagon4Click,
                                         &Level15::SmallHexagon5Click, &Level15::SmallHexagon6Click,
                                         &Level15::SmallHexagon7Click};
    for (int n = 1; n <= kTiles; ++n)
        Bind(Tile(n), EventTriggerType::PointerClick, [this, fn = clicks[n - 1]] { (this->*fn)(); });

    // The bar runs on after a win, but a full bar only lets the bees out on an attempt still open.
    m_SliderTweener = Tweens::FillAmount(m_SliderImage.Get(), 1, kTime).SetEase(engine::Ease::Linear).OnComplete([this] {
        if (!m_GameFinish) GameOver();
    });
}

// Numbers outside 1 to 7 give null, which TileClick and TileAngle test for; GameOver relies on its
// loop staying within the range.
engine::Image* Level15::Tile(int n) const {
    switch (n) {
        case 1: return m_SmallHexagon1.Get();
        case 2: return m_SmallHexagon2.Get();
        case 3: return m_SmallHexagon3.Get();
        case 4: return m_SmallHexagon4.Get();
        case 5: return m_SmallHexagon5.Get();
        case 6: return m_SmallHexagon6.Get();
        case 7: return m_SmallHexagon7.Get();
        default: return nullptr;
    }
}

float Level15::TileAngle(int n) const {
    engine::Image* tile = Tile(n);
    return tile ? tile->GetTransform()->GetLocalEulerAngles().z : 0;
}

// fmod folds whole turns away and the smaller of d and 360 - d is the short way round. For -60
// against 300 the difference of 360 folds to 0, which is on target; for 240 against 300 the two
// ways are 60 and 300, so 60 decides and it is off.
bool Level15::OnTarget(float angle, float target) {
    float d = std::fmod(std::fabs(angle - target), 360.f);
    return std::fmin(d, 360.f - d) <= kTolerance;
}

void Level15::TileClick(int n) {
    engine::Image* tile = Tile(n);
    if (!tile) {
        engine::Log::Warning("Level15: no tile " + std::to_string(n));
        return;
    }
    PlaySound(SoundName::effect_dragButton);
    // Out and back; the tile takes no taps until it is home, so turns never overlap.
    tile->SetRaycastTarget(false);
    engine::Transform* t = tile->GetTransform();
    // Tile returned a picture, so n is 1 to 7 and the index is in range.
    const LiftPoint& lift = kLiftPoints[n - 1];
    engine::Tween out = lift.moveX ? Tweens::LocalMove(t, {lift.x, lift.y, t->GetLocalPosition().z}, kLift)
                                   : Tweens::LocalMoveY(t, lift.y, kLift);
    engine::Ref<engine::Image> ref(tile);
    // Two yoyo loops of kLift take 0.4 s and end where the tile began. The turn waits kTurnDelay,
    // 0.2 s, so it starts at the lift point and ends as the tile gets home. Changing one of these
    // times means checking the others, because taps come back on when the lift ends, not the turn.
    out.SetLoops(2, engine::LoopType::Yoyo).OnComplete([ref] {
        if (ref) ref->SetRaycastTarget(true);
    });
    // The next angle builds on the one drawn now, so the tile must be at rest when this is read. A
    // tile at 60 goes to 0; one at 0 goes to -60, which TileAngle later reads as 300.
    float to = t->GetLocalEulerAngles().z + kStep;
    Tweens::LocalRotate(t, {0, 0, to}, kTurn, engine::RotateMode::Shortest).SetDelay(kTurnDelay).OnComplete([this] {
        // A turn still under way when the bar filled must not open the door afterwards.
        if (!m_GameFinish) IsSuccess();
    });
}

void Level15::IsSuccess() {
    // The first tile off its target ends the check without any effect, and the next finished turn
    // runs it again.
    for (int n = 1; n <= kTiles; ++n)
        if (!OnTarget(TileAngle(n), m_TargetAngle[size_t(n - 1)])) return;
    Success(0.5f);
}

void Level15::GameOver() {
    Failed(0, 0.4f);
    PlaySound(SoundName::effect_bee);
    for (int n = 1; n <= kTiles; ++n) {
        // Every tile shrinks at the same pace, but only tile 7's tween goes on to get the
        // callback, so the bees are released once and not seven times.
        engine::Tween shrink = Tweens::Scale(Tile(n)->GetTransform(), 0.f, 0.1f).SetEase(engine::Ease::Linear);
        if (n != 7) continue;
        // The bees come out of the comb once its centre has gone.
        shrink.OnComplete([this] {
            for (auto& bee : m_Bee) {
                bee->switchSprit();
                bee->GetGameObject()->SetActive(true);
                Tweens::Scale(bee->GetTransform(), engine::Vector3{2, 2, 2}, 0.3f).SetEase(engine::Ease::Linear);
            }
        });
    }
}

}  // namespace quelt
