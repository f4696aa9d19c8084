/*
 * Shows a message with one or two buttons and stops game time between open and close. Showing a
 * message clears both callbacks, so a caller sets them after ShowYesNo, not before. Each button
 * closes the window first and then runs its callback.
 */
#include "game/ui/Window_CW.h"

#include "engine/core/Time.h"
#include "engine/templates/Reflection.h"
#include "game/sound/SoundManager.h"

namespace quelt {

void Window_CW::Reflect(engine::Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("m_CWContent", m_CWContent);
    r.Field("m_BtnNoGo", m_BtnNoGo);
    r.Method("Btn_CWYes", &Window_CW::Btn_CWYes);
    r.Method("Btn_CWNo", &Window_CW::Btn_CWNo);
}

void Window_CW::OnOpen() { engine::Time::SetTimeScale(0); }
void Window_CW::OnClose() { engine::Time::SetTimeScale(1); }

void Window_CW::ShowLackNet() { ShowOK(LanguageID::TxtLackNet); }
void Window_CW::ShowLackAD() { ShowOK(LanguageID::TxtLackAD); }

void Window_CW::ShowOK(LanguageID languageID) {
    if (m_BtnNoGo) m_BtnNoGo->SetActive(false);
    m_YesCallback = nullptr;
    m_NoCallback = nullptr;
    if (m_CWContent) m_CWContent->SetText(LanguageManager::Instance().GetLanguage(languageID));
}

void Window_CW::ShowYesNo(LanguageID languageID) {
    if (m_BtnNoGo) m_BtnNoGo->SetActive(true);
    m_YesCallback = nullptr;
    m_NoCallback = nullptr;
    if (m_CWContent) m_CWContent->SetText(LanguageManager::Instance().GetLanguage(languageID));
}

void Window_CW::Btn_CWYes() {
    // Closing comes first because it sets the time scale back to 1. If the callback opens a window
    // that stops time, that later 0 then stands instead of being overwritten.
    Close();
    // A copy: the callback may open this window again and replace it.
    if (Action cb = m_YesCallback) cb();
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_click, 1);
}

void Window_CW::Btn_CWNo() {
    Close();
    if (Action cb = m_NoCallback) cb();
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_click, 1);
}

}  // namespace quelt
