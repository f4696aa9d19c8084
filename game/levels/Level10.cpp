#include "game/levels/Level10.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"

namespace quelt {

namespace Tweens = engine::Tweens;

namespace {
// Stops a display and shows again the light it stopped on. Stop adds that light's position to
// LastIndex (0 in the template), so LastIndex names it; before the display's first tick no light
// was showing and LastIndex lies past its lights: nothing lights.
int StopOnShownLight(SwitchSprit& display) {
    display.Stop();
    const int shown = display.LastIndex;
    if (shown >= 0 && size_t(shown) < display.swicthGos.size())
        if (engine::GameObject* light = display.swicthGos[size_t(shown)].Get()) light->SetActive(true);
    return shown;
}

// A pick's light of a display; nothing for no pick.
void ShowPick(const std::vector<engine::Ref<engine::Image>>& lights, int pick) {
    if (pick >= 0 && size_t(pick) < lights.size()) lights[size_t(pick)]->SetEnabled(true);
}
}  // namespace

void Level10::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("SwitchLight1", SwitchLight1);
    r.Required("SwitchLight2", SwitchLight2);
    r.Required("SwitchLight3", SwitchLight3);
    r.Required("m_SelectLlight1", m_SelectLlight1);
    r.Required("m_SelectLlight2", m_SelectLlight2);
    r.Required("m_SelectLlight3", m_SelectLlight3);
    r.Required("SwitchLight4", SwitchLight4);
    r.Required("SwitchLight5", SwitchLight5);
    r.Required("SwitchLight6", SwitchLight6);
    r.Required("m_SureButtonTrigger", m_SureButtonTrigger);
    r.Required("m_LightEffect", m_LightEffect);
    r.Method("SetSaveIndex4_1", &Level10::SetSaveIndex4_1);
    r.Method("SetSaveIndex4_2", &Level10::SetSaveIndex4_2);
    r.Method("SetSaveIndex4_3", &Level10::SetSaveIndex4_3);
    r.Method("SetSaveIndex5_1", &Level10::SetSaveIndex5_1);
    r.Method("SetSaveIndex5_2", &Level10::SetSaveIndex5_2);
    r.Method("SetSaveIndex5_3", &Level10::SetSaveIndex5_3);
    r.Method("SetSaveIndex6_1", &Level10::SetSaveIndex6_1);
    r.Method("SetSaveIndex6_2", &Level10::SetSaveIndex6_2);
    r.Method("SetSaveIndex6_3", &Level10::SetSaveIndex6_3);
}

void Level10::OnInit() {
    LevelBase::OnInit();
    engine::Ref<SwitchSprit>* sprits[] = {&m_SwitchSprit1, &m_SwitchSprit2, &m_SwitchSprit3};
    engine::GameObject* displays[] = {SwitchLight1.Get(), SwitchLight2.Get(), SwitchLight3.Get()};
    for (int k = 0; k < 3; ++k) {
        *sprits[k] = displays[k]->GetComponent<SwitchSprit>();
        if (!*sprits[k])
            engine::Log::Error("Level10: display " + std::to_string(k + 1) + " (" + displays[k]->GetPath() +
                               ") has no SwitchSprit");
        else
            (*sprits[k])->switchSprit();
    }
    for (auto* picks : {&SwitchLight4, &SwitchLight5, &SwitchLight6})
        if (picks->size() != 3) engine::Log::Error("Level10: each display needs 3 picked-light images");
    Bind(m_SureButtonTrigger.Get(), engine::EventTriggerType::PointerClick, [this](auto& d) { SureButtonClick(d); });
}

void Level10::SureButtonClick(engine::PointerEventData&) {
    engine::Color c = m_SureButtonTrigger->GetColor();
    c.a = 1;
    m_SureButtonTrigger->SetColor(c);

    // A display without its SwitchSprit (already logged) stops on no light.
    SwitchSprit* sprits[] = {m_SwitchSprit1.Get(), m_SwitchSprit2.Get(), m_SwitchSprit3.Get()};
    int* stopped[] = {&m_SaveIndex1, &m_SaveIndex2, &m_SaveIndex3};
    for (int k = 0; k < 3; ++k) *stopped[k] = sprits[k] ? StopOnShownLight(*sprits[k]) : -1;

    // An unpicked display (-1) never matches, nor does one that showed no light.
    const bool match = m_SaveIndex1 == m_SaveIndex4 && m_SaveIndex2 == m_SaveIndex5 &&
                       m_SaveIndex3 == m_SaveIndex6 && m_SaveIndex4 >= 0 && m_SaveIndex5 >= 0 &&
                       m_SaveIndex6 >= 0;
    if (match) {
        Success(0);
    } else {
        GameOver();
        PlaySound(SoundName::effect_error);
    }
    ShowPick(SwitchLight4, m_SaveIndex4);
    ShowPick(SwitchLight5, m_SaveIndex5);
    ShowPick(SwitchLight6, m_SaveIndex6);
}

void Level10::GameOver() {
    Failed(0, 0.4f);
    Tweens::FillAmount(m_LightEffect.Get(), 1.f, 0.3f).SetDelay(0.3f).OnStart([] { PlaySound(SoundName::effect_laser1); });
}

}  // namespace quelt
