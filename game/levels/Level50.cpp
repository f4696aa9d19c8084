/*
 * Collects keypad presses and judges them once, at the fourth. Every key handler goes through
 * Press, which toggles the key's picture, records a right key's index on a stack and counts the
 * press. Wrong keys raise the count but leave the stack alone, so IsSuccess can tell a wrong key
 * from a wrong order. The expected order is checked in OnInit before it is used.
 */
#include "game/levels/Level50.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::EventTriggerType;

void Level50::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_RightClick", m_RightClick);
    r.Required("m_ErrorClick", m_ErrorClick);
    r.Required("m_RedOpen", m_RedOpen);
    r.Required("m_GreenOpen", m_GreenOpen);
    r.Required("m_Keyboard", m_Keyboard);
    r.Field("m_RightIndex", m_RightIndex);
}

void Level50::OnInit() {
    LevelBase::OnInit();
    if (m_RightClick.size() != 4) engine::Log::Error("Level50: the keypad needs exactly 4 keys of the code");
    void (Level50::*right[4])(engine::PointerEventData&) = {&Level50::Right1Click, &Level50::Right2Click,
                                                             &Level50::Right3Click, &Level50::Right4Click};
    // Both bounds matter: a shorter list must not be read past its end, and there are only four
    // handlers for a longer one.
    for (size_t k = 0; k < m_RightClick.size() && k < 4; ++k)
        Bind(m_RightClick[k].Get(), EventTriggerType::PointerClick, [this, fn = right[k]](auto& d) { (this->*fn)(d); });
    for (auto& key : m_ErrorClick) Bind(key.Get(), EventTriggerType::PointerClick, [this](auto& d) { ErrorClick(d); });
    m_StackIndex = {};
    // Sorting a copy tests for a permutation while keeping the code's order. {0, 0, 1, 2} fails,
    // as does a list of another length.
    std::vector<int> sorted = m_RightIndex;
    std::sort(sorted.begin(), sorted.end());
    if (sorted != std::vector<int>{0, 1, 2, 3}) {
        // An unusable code would make the level unwinnable; fall back to the keys in their order.
        engine::Log::Error("Level50: m_RightIndex must be an order of 0, 1, 2 and 3");
        // Read from the top of the stack, this means pressing keys 0, 1, 2, 3 in turn.
        m_RightIndex = {3, 2, 1, 0};
    }
}

void Level50::Right1Click(engine::PointerEventData& data) { Press(data, m_RightClick, 0); }
void Level50::Right2Click(engine::PointerEventData& data) { Press(data, m_RightClick, 1); }
void Level50::Right3Click(engine::PointerEventData& data) { Press(data, m_RightClick, 2); }
void Level50::Right4Click(engine::PointerEventData& data) { Press(data, m_RightClick, 3); }
void Level50::ErrorClick(engine::PointerEventData& data) { Press(data, m_ErrorClick, -1); }

void Level50::Press(engine::PointerEventData& data, const std::vector<engine::Ref<engine::Image>>& keys, int right) {
    // The key is the one of `keys` the hit belongs to: the hit may be a sign or a rim inside it.
    engine::Image* key = nullptr;
    // Climbs from the hit object through its parents until one is a listed key. For a right key
    // only the entry at its own index may match.
    for (engine::Transform* t = data.CurrentObject() ? data.CurrentObject()->GetTransform() : nullptr; t && !key;
         t = t->GetParent()) {
        for (size_t k = 0; k < keys.size(); ++k) {
            if (right >= 0 && int(k) != right) continue;
            if (keys[k]->GetGameObject()->GetTransform() == t) key = keys[k].Get();
        }
    }
    if (!key && right >= 0 && size_t(right) < keys.size()) key = keys[size_t(right)].Get();
    if (key) {
        engine::Color c = engine::Color::White();
        // A second press on a shown key hides it again, yet still counts as a press.
        c.a = key->GetColor().a < 1 ? 1.f : 0.f;
        key->SetColor(c);
    }
    if (right >= 0) m_StackIndex.push(right);
    ++m_ClickCount;
    IsSuccess();
}

void Level50::IsSuccess() {
    if (m_ClickCount != 4) return;
    // Three right keys and one wrong leave three entries, which fails without reading the code.
    if (m_StackIndex.size() >= 4) {
        bool all = true;
        for (int k = 0; k < 4; ++k) {
            // With the code {3, 2, 1, 0}, presses 0, 1, 2, 3 pop as 3, 2, 1, 0 and match.
            all = all && m_StackIndex.top() == m_RightIndex[size_t(k)];
            m_StackIndex.pop();
        }
        if (all) {
            OpenDoor();
            return;
        }
    }
    GameOver();
}

void Level50::OpenDoor() {
    Success(0.5f);
    m_GreenOpen->SetEnabled(true);
}

void Level50::GameOver() {
    Failed(0, 0.5f);
    m_RedOpen->SetEnabled(true);
    Tweens::LocalMoveY(m_Keyboard->GetTransform(), -660, 0.5f).SetEase(engine::Ease::Linear).OnComplete([] {
        PlaySound(SoundName::effect_crash);
    });
}

}  // namespace quelt
