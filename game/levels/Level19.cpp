/*
 * Runs a lamp-switching puzzle with a limited number of presses. Each button handler passes its
 * three lamp numbers to Press, which flips them, animates the key and hands over to IsSuccess.
 * That method both counts the press and judges the board, so it must run once per press. Lamps and
 * fuse pieces keep their state in the enabled flag of their images; the presses left are in
 * m_Remain.
 */
#include "game/levels/Level19.h"

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::EventTriggerType;

void Level19::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_UpButton", m_UpButton);
    r.Required("m_DownButton", m_DownButton);
    r.Required("m_LeftButton", m_LeftButton);
    r.Required("m_RightImage", m_RightImage);
    r.Required("m_CircleLight", m_CircleLight);
    r.Required("m_CircleLightBG", m_CircleLightBG);
    r.Required("m_ChanceLight", m_ChanceLight);
    r.Required("m_Cannonball", m_Cannonball);
}

void Level19::OnInit() {
    LevelBase::OnInit();
    if (m_CircleLight.size() != 4) engine::Log::Error("Level19: needs exactly 4 lamps");
    if (m_ChanceLight.size() != size_t(kPresses)) engine::Log::Error("Level19: needs one fuse piece per press (6)");
    // Starts from the count, so a list of the wrong length is reported for its size alone and not
    // as already lit.
    bool all = m_CircleLight.size() == 4;
    for (int i = 0; i < int(m_CircleLight.size()); ++i) all = all && Lit(i);
    if (all) engine::Log::Error("Level19: the lamps start all lit; the level would have nothing to do");
    Bind(m_UpButton.Get(), EventTriggerType::PointerClick, [this](auto& d) { UpButtonClick(d); });
    Bind(m_DownButton.Get(), EventTriggerType::PointerClick, [this](auto& d) { DownButtonClick(d); });
    Bind(m_LeftButton.Get(), EventTriggerType::PointerClick, [this](auto& d) { LeftButtonClick(d); });
    Bind(m_RightImage.Get(), EventTriggerType::PointerClick, [this](auto& d) { RightButtonClick(d); });
}

bool Level19::Lit(int lamp) const {
    return lamp >= 0 && size_t(lamp) < m_CircleLight.size() && m_CircleLight[size_t(lamp)]->IsEnabled();
}

// Each button leaves alone the lamp opposite it on the board (lamp 0 top, 1 left, 2 right,
// 3 bottom).
void Level19::UpButtonClick(engine::PointerEventData&) { Press(m_UpButton.Get(), {0, 1, 2}); }
void Level19::DownButtonClick(engine::PointerEventData&) { Press(m_DownButton.Get(), {1, 2, 3}); }
void Level19::LeftButtonClick(engine::PointerEventData&) { Press(m_LeftButton.Get(), {0, 1, 3}); }
void Level19::RightButtonClick(engine::PointerEventData&) { Press(m_RightImage.Get(), {0, 2, 3}); }

void Level19::Press(engine::Image* button, std::initializer_list<int> lamps) {
    for (int i : lamps)
        if (size_t(i) < m_CircleLight.size()) m_CircleLight[size_t(i)]->SetEnabled(!Lit(i));
    // The key dips under the finger; the scale is put back first so quick presses cannot shrink it.
    engine::RectTransform* key = button->GetRectTransform();
    Tweens::Kill(key);
    key->SetLocalScale({1, 1, 1});
    // Two yoyo loops go down to 0.92 and back to 1, 0.16 seconds in all.
    Tweens::Scale(key, 0.92f, 0.08f).SetLoops(2, engine::LoopType::Yoyo);
    IsSuccess();
}

void Level19::IsSuccess() {
    if (m_GameFinish) return;
    // The count doubles as the index of the fuse piece to put out: the first press makes it 5 and
    // darkens the last piece, the sixth makes it 0 and darkens the first.
    --m_Remain;
    if (m_Remain >= 0 && size_t(m_Remain) < m_ChanceLight.size()) m_ChanceLight[size_t(m_Remain)]->SetEnabled(false);
    // An empty lamp list must not count as all lit.
    bool all = !m_CircleLight.empty();
    for (int i = 0; i < int(m_CircleLight.size()); ++i) all = all && Lit(i);
    // The win is tested before the count, so a sixth press that lights the last lamp still wins.
    if (all)
        Success(0.5f);
    else if (m_Remain <= 0)
        GameOver();
}

// Not reached by the level's own play (IsSuccess reports the win itself); kept for the protocol.
void Level19::OpenDoor() {
    if (m_GameFinish) return;
    Success(0.5f);
}

void Level19::GameOver() {
    if (m_GameFinish) return;
    Failed(0, 0.5f);
    for (auto& lamp : m_CircleLight) Tweens::Scale(lamp->GetRectTransform(), 0.f, 0.5f);
    engine::Ref<engine::Image> ball = m_Cannonball;
    // The ball appears when the sockets have shrunk away after 0.5 seconds, the same delay its own
    // tweens wait below. Each socket's callback enables it, and repeating that changes nothing.
    for (auto& socket : m_CircleLightBG)
        Tweens::Scale(socket->GetRectTransform(), 0.f, 0.5f).OnComplete([ball] {
            if (ball) ball->SetEnabled(true);
        });
    engine::RectTransform* t = m_Cannonball->GetRectTransform();
    Tweens::Scale(t, 3.f, 0.2f).SetDelay(0.5f).OnStart([] { PlaySound(SoundName::effect_shell, 2); });
    Tweens::LocalMove(t, {112, -347, 0}, 0.3f).SetDelay(0.5f);
}

}  // namespace quelt
