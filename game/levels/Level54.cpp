/*
 * Toggles grid cells and compares the lit ones with the answer on confirm. A click flips the
 * cell's entry in girdsDic and keeps `number` equal to the count of lit entries. Confirm tests
 * that count first and the answer cells second; a wrong count fails the level and sends in the
 * ropes with a red flash.
 */
#include "game/levels/Level54.h"

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::Ease;

void Level54::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("girds", girds);
    r.Required("m_SureButton", m_SureButton);
    r.Required("ropes", ropes);
    r.Required("rope", rope);
    r.Required("redMask", redMask);
    r.Field("correctIndex", correctIndex);
    r.Method("ClickGird", &Level54::ClickGird);
}

void Level54::OnInit() {
    LevelBase::OnInit();
    if (girds.size() != 25) engine::Log::Error("Level54: the grid needs 25 cells");
    if (correctIndex.size() != 13) engine::Log::Error("Level54: correctIndex needs the 13 answer cells");
    if (ropes.size() != 5) engine::Log::Error("Level54: the template needs 5 ropes");
    // Read before the first fly-in moves a rope; RopesFlyIn looks homes up by rope index, so the
    // order must match.
    for (auto& r : ropes) m_RopeHome.push_back(r->GetRectTransform()->GetAnchoredPosition());
    Bind(m_SureButton.Get(), engine::EventTriggerType::PointerClick, [this](auto& d) { SureButtonClick(d); });
}

void Level54::ClickGird(int index) {
    if (index < 0 || size_t(index) >= girds.size()) {
        engine::Log::Warning("Level54: no cell " + std::to_string(index));
        return;
    }
    PlaySound(SoundName::effect_clickkey);
    engine::Image* cell = girds[size_t(index)].Get();
    auto it = girdsDic.find(index);
    // A cell not clicked yet has no entry and counts as unlit.
    bool lit = it != girdsDic.end() && it->second;
    cell->SetColor(engine::Color(1, 1, 1, lit ? 0.f : 1.f));
    girdsDic[index] = !lit;
    number += lit ? -1 : 1;
}

void Level54::SureButtonClick(engine::PointerEventData&) {
    m_SureButton->SetColor(engine::Color(0.5f, 0.5f, 0.5f, 1));
    if (number == 13) {
        // With exactly 13 lit, finding 13 different answer cells lit leaves no room for a wrong
        // one, so extras need no search. A miss returns without a verdict.
        for (int c : correctIndex)
            if (!girdsDic.count(c) || !girdsDic[c]) return;
        if (correctIndex.size() == 13) Success(0.5f);
        return;
    }
    Failed(0, 1);
    RopesFlyIn();
}

void Level54::RopesFlyIn() {
    rope->SetActive(true);
    for (size_t i = 0; i < ropes.size(); ++i) {
        engine::RectTransform* rt = ropes[i]->GetRectTransform();
        engine::Vector2 home = m_RopeHome[i];
        engine::Vector2 from = home;
        // Rope 0 starts at y 1100, ropes 1 and 3 at x -750, ropes 2 and 4 at x 750. The other
        // coordinate stays at home, so the flight is straight.
        if (i == 0) from.y = 1100;
        else if (i % 2 == 1) from.x = -750;
        else from.x = 750;
        rt->SetAnchoredPosition(from);
        Tweens::AnchorPos(rt, home, 0.5f);
        Tweens::Scale(rt, 1.f, 0.5f);
    }
    // Three flashes of 0.15 s up and 0.15 s down, 0.9 s in all.
    engine::Sequence flash = Tweens::NewSequence().SetTarget(this);
    for (int k = 0; k < 3; ++k)
        flash.Append(Tweens::Fade(redMask.Get(), 0.5f, 0.15f).SetEase(Ease::Linear))
            .Append(Tweens::Fade(redMask.Get(), 0.f, 0.15f).SetEase(Ease::Linear));
}

}  // namespace quelt
