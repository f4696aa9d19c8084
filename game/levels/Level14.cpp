/*
 * Counts the right shapes pressed and settles the level on the confirm tap. OnInit checks the
 * template's answer and binds the confirm button, while SelectButtonClick is offered by name
 * through Reflect. A right press only raises m_RightSum, which SureButtonClick later compares with
 * 3; a wrong press goes straight to GameOver.
 */
#include "game/levels/Level14.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::EventTriggerType;

void Level14::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_SelectButtonTrigger", m_SelectButtonTrigger);
    r.Required("m_SelectButton", m_SelectButton);
    r.Required("m_SureButtonTrigger", m_SureButtonTrigger);
    r.Required("m_SureButtonDown", m_SureButtonDown);
    r.Required("m_LighetEffect", m_LighetEffect);
    r.Field("m_RightButtons", m_RightButtons);
    r.Method("SelectButtonClick", &Level14::SelectButtonClick);
}

void Level14::OnInit() {
    LevelBase::OnInit();
    // A wrong count is only logged here. SelectButtonClick tests its index against both lists, so
    // a press past the end of a short one is dropped with a warning.
    if (m_SelectButtonTrigger.size() != 8 || m_SelectButton.size() != 8)
        engine::Log::Error("Level14: needs 8 touch shapes and 8 pressed pictures");
    // Sorting a copy puts equal indices side by side for adjacent_find and the extremes at the
    // ends: {2, 5, 2} becomes {2, 2, 5} and is refused. The size is tested first because front and
    // back need a list that is not empty.
    std::vector<int> sorted = m_RightButtons;
    std::sort(sorted.begin(), sorted.end());
    bool usable = sorted.size() == 3 && std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end() &&
                  sorted.front() >= 0 && size_t(sorted.back()) < m_SelectButtonTrigger.size();
    if (!usable) {
        // Three right shapes that cannot all be pressed would make the level unwinnable.
        engine::Log::Error("Level14: m_RightButtons must name three different shapes; using the first three");
        m_RightButtons = {0, 1, 2};
    }
    Bind(m_SureButtonTrigger.Get(), EventTriggerType::PointerClick, [this](auto& d) { SureButtonClick(d); });
}

bool Level14::IsRight(int index) const {
    return std::find(m_RightButtons.begin(), m_RightButtons.end(), index) != m_RightButtons.end();
}

void Level14::SelectButtonClick(engine::PointerEventData&, int index) {
    if (index < 0 || size_t(index) >= m_SelectButtonTrigger.size() || size_t(index) >= m_SelectButton.size()) {
        engine::Log::Warning("Level14: no button " + std::to_string(index));
        return;
    }
    engine::Image* pressed = m_SelectButton[size_t(index)].Get();
    pressed->SetEnabled(true);
    if (IsRight(index)) {
        // Its touch shape goes, so a right button cannot count twice.
        m_SelectButtonTrigger[size_t(index)]->SetEnabled(false);
        ++m_RightSum;
        return;
    }
    pressed->SetColor(engine::Color(1, 0, 0, 1));
    GameOver();
}

void Level14::SureButtonClick(engine::PointerEventData&) {
    m_SureButtonDown->SetEnabled(true);
    // OnInit leaves three different indices in m_RightButtons and each is counted once, so 3 means
    // that all of them are down.
    if (m_RightSum != 3)
        GameOver();
    else
        Success(0);
}

void Level14::GameOver() {
    PlaySound(SoundName::effect_laser1);
    Failed(0, 0);
    // The callback keeps its own copy of the reference and tests it, as the beam may be gone when
    // the fade ends.
    engine::Ref<engine::Image> beam = m_LighetEffect;
    Tweens::Fade(beam.Get(), 1, 0.3f).OnComplete([beam] {
        if (beam) Tweens::LocalMoveY(beam->GetRectTransform(), -40, 0.2f);
    });
}

}  // namespace quelt
