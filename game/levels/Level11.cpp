/*
 * Runs a keypad that takes three digits and judges them against the level's code. A key press
 * changes m_Entered at once and the display then types that string in; when a digit's typing ends,
 * its callback raises m_InputSum. The callback that brings the count to three gives the verdict,
 * so the player sees the last digit before the door or the jaws move. A deletion lowers both the
 * string and the count.
 */
#include "game/levels/Level11.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::EventTriggerType;

void Level11::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_Text0", m_Text0);
    r.Required("m_Text1", m_Text1);
    r.Required("m_Text2", m_Text2);
    r.Required("m_Text3", m_Text3);
    r.Required("m_Text4", m_Text4);
    r.Required("m_Text5", m_Text5);
    r.Required("m_Text6", m_Text6);
    r.Required("m_Text7", m_Text7);
    r.Required("m_Text8", m_Text8);
    r.Required("m_Text9", m_Text9);
    r.Required("m_Text", m_Text);
    r.Required("m_ShowText", m_ShowText);
    r.Required("m_SplintTop", m_SplintTop);
    r.Required("m_SplintBottom", m_SplintBottom);
    r.Field("m_Code", m_Code);
}

void Level11::OnInit() {
    LevelBase::OnInit();
    // The cast matters because isdigit is undefined for a negative char. A bad code is only logged
    // and play goes on, but every complete entry then ends in GameOver.
    if (m_Code.size() != kCodeLength ||
        !std::all_of(m_Code.begin(), m_Code.end(), [](char c) { return std::isdigit((unsigned char)c); }))
        engine::Log::Error("Level11: m_Code \"" + m_Code + "\" is not three decimal digits; no entry can match it");
    using Handler = void (Level11::*)(engine::PointerEventData&);
    const std::pair<engine::Text*, Handler> keys[] = {
        {m_Text0.Get(), &Level11::Text0Click}, {m_Text1.Get(), &Level11::Text1Click},
        {m_Text2.Get(), &Level11::Text2Click}, {m_Text3.Get(), &Level11::Text3Click},
        {m_Text4.Get(), &Level11::Text4Click}, {m_Text5.Get(), &Level11::Text5Click},
        {m_Text6.Get(), &Level11::Text6Click}, {m_Text7.Get(), &Level11::Text7Click},
        {m_Text8.Get(), &Level11::Text8Click}, {m_Text9.Get(), &Level11::Text9Click},
        {m_Text.Get(), &Level11::TextClick}};
    for (const auto& [key, h] : keys) {
        Handler handler = h;  // a named copy: older compilers cannot capture a structured binding
        Bind(key, EventTriggerType::PointerClick, [this, handler](engine::PointerEventData& d) { (this->*handler)(d); });
    }
    m_ShowText->SetText("");
}

void Level11::DigitClick(int digit) {
    // Tests m_Entered and not m_InputSum, which lags while typing runs: after three quick presses
    // the count may still be 0.
    if (m_Entered.size() >= kCodeLength) return;  // the display holds three; a fourth is not taken
    PlaySound(SoundName::effect_click);
    m_Entered += char('0' + digit);
    ShowEntered([this] {
        if (m_GameFinish) return;
        // Each digit counts once its typing is done; the count never passes the digits entered,
        // so at 3 the entry is complete.
        if (++m_InputSum < int(kCodeLength)) return;
        if (m_Entered == m_Code)
            Success(0);
        else
            GameOver();
    });
}

void Level11::TextClick(engine::PointerEventData&) {
    PlaySound(SoundName::effect_click);
    if (m_Entered.empty()) return;
    // The count drops even if the deleted digit is still being typed. Press 5 and delete it at
    // once: the count goes from 0 to -1, and the callback of the 5 then brings it back to 0.
    --m_InputSum;
    m_Entered.pop_back();
    ShowEntered(nullptr);
}

// A deletion passes nullptr, since its typing must not count as a digit.
void Level11::ShowEntered(std::function<void()> typed) {
    auto tween = Tweens::Text(m_ShowText.Get(), m_Entered, kTypeTime);
    if (typed) tween.OnComplete(std::move(typed));
}

void Level11::GameOver() {
    Failed(0, 0);
    Tweens::LocalMoveY(m_SplintTop.Get(), 0, kSlamTime);
    Tweens::LocalMoveY(m_SplintBottom.Get(), 0, kSlamTime);
    PlaySound(SoundName::effect_crash);
}

}  // namespace quelt
