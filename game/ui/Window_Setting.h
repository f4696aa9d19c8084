#pragma once
// Switches for vibration, music and sound effects; while a level is played, also home and restart.
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/ui/WindowBase.h"

namespace quelt {

class Window_Setting : public WindowBase {
public:
    void OnOpen() override;
    void Btn_Home();
    void Btn_Restart();
    void Btn_Shake();
    void Btn_SoundBGM();
    void Btn_SoundEffect();
    void Reflect(engine::Reflector& r);

    engine::Ref<engine::GameObject> m_GameShowGo;
    // Off marks, enabled while the setting is off: 0 vibration, 1 music, 2 sound effects.
    std::vector<engine::Ref<engine::Image>> m_Close;

private:
    void SetMark(size_t index, bool off);
};

}  // namespace quelt
