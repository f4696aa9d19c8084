#pragma once
// A frame-rate read-out for testing on the device: frames counted over real time, refreshed
// every m_UpdateShowDeltaTime seconds, drawn in green with the engine's debug GUI.
#include "engine/scene/Component.h"

namespace engine { class Reflector; }

namespace quelt {

class FPSCounter : public engine::Behaviour {
public:
    float m_LastUpdateShowTime = 0;     // real seconds since start at the last refresh
    float m_UpdateShowDeltaTime = 0.1f;  // seconds between refreshes
    int m_FrameUpdate = 0;               // frames since the last refresh
    int m_FPS = 0;                       // the shown rate

    void Update() override;      // counts the frame
    void LateUpdate() override;  // the GUI pass

    void Reflect(engine::Reflector& r);
};

}  // namespace quelt
