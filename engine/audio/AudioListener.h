#pragma once
// The scene's ear. Sound here is 2D (no positions or panning), so a listener carries no state of
// its own; what matters is global: the master volume and the pause flag, which apply to every
// source whether or not a listener exists. One enabled listener per scene is expected; a second
// one is reported.
#include "engine/scene/Component.h"

namespace engine {

class Reflector;

class AudioListener : public Behaviour {
public:
    void Reflect(Reflector& r);
    // Master volume, 0..1, multiplied into everything the mixer outputs.
    static float GetVolume();
    static void SetVolume(float volume);

    // Paused: the mixer outputs silence and no voice moves on; sources keep reporting IsPlaying,
    // so nothing restarts a loop that is only held. Unpausing resumes where each sound stopped.
    static bool IsPaused();
    static void SetPause(bool paused);

    static int EnabledCount();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
