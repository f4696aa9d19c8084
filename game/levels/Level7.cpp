#include "game/levels/Level7.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::EventTriggerType;

namespace {
constexpr int kPositions = 8;
constexpr float kStep = 45;      // degrees, clockwise, per tap
constexpr float kTurnTime = 0.2f;
constexpr float kOpenDelay = 0.5f;
// The plates stop their scrape as they arrive; arriving before the door opens keeps that stop from
// cutting the door's own sound.
constexpr float kPlateTime = 0.4f;
constexpr float kPlateUp = 140;
}  // namespace

void Level7::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_LeftTop", m_LeftTop);
    r.Required("m_RightTop", m_RightTop);
    r.Required("m_LeftBottom", m_LeftBottom);
    r.Required("m_RightBottom", m_RightBottom);
    r.Required("m_LeftTopTrigger", m_LeftTopTrigger);
    r.Required("m_RightTopTrigger", m_RightTopTrigger);
    r.Required("m_LeftBottomTrigger", m_LeftBottomTrigger);
    r.Required("m_RightBottomTrigger", m_RightBottomTrigger);
    r.Required("m_SureButtonTrigger", m_SureButtonTrigger);
    r.Required("m_VenomBoxSheet", m_VenomBoxSheet);
    r.Required("m_DoorSheet", m_DoorSheet);
    r.Required("VenomBurst", VenomBurst);
    r.Field("m_Combination", m_Combination);
}

void Level7::OnInit() {
    LevelBase::OnInit();
    bool usable = m_Combination.size() == 4 &&
                  std::all_of(m_Combination.begin(), m_Combination.end(), [](int v) { return v >= 0 && v < kPositions; }) &&
                  std::any_of(m_Combination.begin(), m_Combination.end(), [](int v) { return v != 0; });
    if (!usable) {
        // All at 0 would open the door untouched; anything else could never be dialled.
        engine::Log::Error("Level7: m_Combination must be four positions 0 to 7, not all 0");
        m_Combination = {1, 1, 1, 1};
    }
    Bind(m_LeftTopTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { LeftTopClick(d); });
    Bind(m_RightTopTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { RightTopClick(d); });
    Bind(m_LeftBottomTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { LeftBottomClick(d); });
    Bind(m_RightBottomTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { RightBottomClick(d); });
    Bind(m_SureButtonTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { SureButtonClick(d); });
}

void Level7::LeftTopClick(engine::PointerEventData&) { Turn(m_LeftTop.Get(), m_LeftTopTrigger.Get(), m_LeftTopIndex); }
void Level7::RightTopClick(engine::PointerEventData&) {
    Turn(m_RightTop.Get(), m_RightTopTrigger.Get(), m_RightTopIndex);
}
void Level7::LeftBottomClick(engine::PointerEventData&) {
    Turn(m_LeftBottom.Get(), m_LeftBottomTrigger.Get(), m_LeftBottomIndex);
}
void Level7::RightBottomClick(engine::PointerEventData&) {
    Turn(m_RightBottom.Get(), m_RightBottomTrigger.Get(), m_RightBottomIndex);
}

void Level7::Turn(engine::RectTransform* dial, engine::Image* trigger, int& index) {
    // The dial and the button rest until the turn is over, so neither a second tap nor a verdict
    // lands on a dial between two positions; with several dials turning, the button waits for all.
    trigger->SetEnabled(false);
    m_SureButtonTrigger->SetRaycastTarget(false);
    ++m_Turning;
    PlaySound(SoundName::effect_dragButton);
    float from = dial->GetLocalEulerAngles().z;
    engine::Ref<engine::Image> dialTrigger = trigger;
    Tweens::LocalRotate(dial, {0, 0, from - kStep}, kTurnTime).OnComplete([this, dial, dialTrigger, &index] {
        // Bound to the dial, which goes with the level: `this`, the dial and the index live on.
        if (++index >= kPositions) {
            index = 0;
            dial->SetLocalEulerAngles({0, 0, 0});
        }
        if (dialTrigger) dialTrigger->SetEnabled(true);
        if (--m_Turning == 0) m_SureButtonTrigger->SetRaycastTarget(true);
    });
}

void Level7::SureButtonClick(engine::PointerEventData&) {
    engine::Color c = m_SureButtonTrigger->GetColor();
    c.a = 0.5f;
    m_SureButtonTrigger->SetColor(c);
    const int set[4] = {m_LeftTopIndex, m_RightTopIndex, m_LeftBottomIndex, m_RightBottomIndex};
    if (std::equal(set, set + 4, m_Combination.begin()))
        OpenDoor();
    else
        GameOver();
}

void Level7::OpenDoor() {
    Success(kOpenDelay);
    PlaySound(SoundName::effect_dragBoard);
    Tweens::LocalMoveX(m_VenomBoxSheet.Get(), 0, 0.5f);
    for (auto& plate : m_DoorSheet)
        Tweens::LocalMoveY(plate.Get(), kPlateUp, kPlateTime).OnComplete([] { StopSound(); });
}

void Level7::GameOver() {
    Failed(0, 0.4f);
    PlaySound(SoundName::effect_venom);
    VenomBurst->SetEnabled(true);
    Tweens::FillAmount(VenomBurst.Get(), 1.f, 0.4f);
}

}  // namespace quelt
