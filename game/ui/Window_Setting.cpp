/*
 * Shows the saved switches for vibration, music and sound effects and flips them on a press.
 * Opening the window reads the stored values and sets the off marks; after that each switch
 * updates its own mark. The vibration switch is written to the save here, while volume changes go
 * through SoundManager. The home and restart buttons act on the game window and then close this
 * one.
 */
#include "game/ui/Window_Setting.h"

#include "engine/templates/Reflection.h"
#include "game/core/MyUtility.h"
#include "game/levels/LevelBase.h"
#include "game/sound/SoundManager.h"
#include "game/data/GlobalSave.h"
#include "game/ui/WindowManager.h"
#include "game/ui/Window_Game.h"

namespace quelt {

namespace {
void PlayClick() {
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_click, 1);
}
bool VibrationOn() { return Extension::ToCBool(SaveGet(AppConst::KeyShake, "True")); }
float Volume(const char* key) { return Extension::ToFloat(SaveGet(key, "1")); }
}  // namespace

void Window_Setting::Reflect(engine::Reflector& r) {
    WindowBase::Reflect(r);
    r.Field("m_GameShowGo", m_GameShowGo);
    r.Field("m_Close", m_Close);
    r.Method("Btn_Home", &Window_Setting::Btn_Home);
    r.Method("Btn_Restart", &Window_Setting::Btn_Restart);
    r.Method("Btn_Shake", &Window_Setting::Btn_Shake);
    r.Method("Btn_SoundBGM", &Window_Setting::Btn_SoundBGM);
    r.Method("Btn_SoundEffect", &Window_Setting::Btn_SoundEffect);
}

// A template that binds fewer marks, or leaves an entry empty, is tolerated: that mark is skipped.
void Window_Setting::SetMark(size_t index, bool off) {
    if (index < m_Close.size() && m_Close[index]) m_Close[index]->SetEnabled(off);
}

void Window_Setting::OnOpen() {
    SetMark(0, !VibrationOn());
    SetMark(1, Volume(AppConst::KeySoundBGM) == 0);
    SetMark(2, Volume(AppConst::KeySoundEffect) == 0);
    if (m_GameShowGo) {
        Window_Game* game = WindowManager::Instance()->GetWindow<Window_Game>(WindowName::Window_Game);
        // Home and restart make sense only during play, so the group needs both a game window and
        // a current level.
        m_GameShowGo->SetActive(game && game->LevelNow());
    }
}

void Window_Setting::Btn_Home() {
    PlayClick();
    WindowManager* wm = WindowManager::Instance();
    wm->OpenWindow(WindowName::Window_Start);
    wm->CloseWindow(WindowName::Window_Game);
    Close();
}

void Window_Setting::Btn_Restart() {
    PlayClick();
    Window_Game* game = WindowManager::Instance()->GetWindow<Window_Game>(WindowName::Window_Game);
    // Without a game window the press ends here and the settings stay open; with a window but no
    // level nothing restarts and the settings just close.
    if (!game) return;
    if (LevelBase* level = game->LevelNow()) {
        std::string name = level->m_LevelName;  // the level goes away during OpenLevel
        game->OpenLevel(level->LevelIndex(), name);
    }
    Close();
}

void Window_Setting::Btn_Shake() {
    PlayClick();
    // The new state is the inverse of the stored one: a stored "True" makes this false, saves
    // "False" and enables mark 0.
    bool on = !VibrationOn();
    SaveSet(AppConst::KeyShake, on ? "True" : "False");
    SetMark(0, !on);
    MyUtility::Shake(0);  // vibrates only when it was just switched on
}

void Window_Setting::Btn_SoundBGM() {
    SoundManager* s = SoundManager::Instance();
    // Only a volume of exactly 1 counts as on and goes to 0; every other value goes to 1. The old
    // state doubles as the new mark, since what was on is now off.
    bool wasOn = Volume(AppConst::KeySoundBGM) == 1;
    if (s) s->SetVolumeBGM(wasOn ? 0 : 1);
    SetMark(1, wasOn);
    PlayClick();
}

void Window_Setting::Btn_SoundEffect() {
    SoundManager* s = SoundManager::Instance();
    bool wasOn = Volume(AppConst::KeySoundEffect) == 1;
    if (s) s->SetVolumeEffect(wasOn ? 0 : 1);
    SetMark(2, wasOn);
    // After the change, so switching effects off is silent.
    PlayClick();
}

}  // namespace quelt
