#pragma once
// What the accelerometer reads on a machine without one: the device lying flat, screen up, tilted
// by the arrow keys, with a shake the player can trigger. Values are in g, pointing the way
// gravity pulls in device axes (x right, y up the screen, z out of the screen), so flat reads
// (0, 0, -1) and each arrow points where things would roll.
#include "engine/core/Math.h"

namespace engine {

class AccelerationStandIn {
public:
    struct Settings {
        float tilt = 0.5f;               // x or y per held arrow key; z keeps the length at 1 g
        // A shake is the phone jerked up and then down along its long axis, as a hand shakes it:
        // y swings past +2.5 g and then past -2.5 g, once per burst.
        float shakeAmplitude = 2.5f;     // g on y, alternating sign
        float shakeDuration = 0.3f;      // seconds of real time
        float shakeHalfPeriod = 0.15f;   // seconds per sign
        int wheelReversalsToShake = 2;   // wheel wiggled back and forth (scrolling never reverses)
        float wheelGapSeconds = 0.35f;   // longest pause between the notches of one wiggle
    };

    AccelerationStandIn() = default;
    explicit AccelerationStandIn(Settings s) : m_Settings(s) {}
    const Settings& GetSettings() const { return m_Settings; }
    void SetSettings(const Settings& s) { m_Settings = s; }

    // Ages the running burst and lets the gesture counters leak; call once per frame before feeding.
    void Advance(float realDelta);
    void Shake();                              // starts (or restarts) a burst
    void AddWheel(Vector2 notches);            // a quick back-and-forth of the wheel shakes
    bool IsShaking() const;

    Vector3 Value(bool left, bool right, bool up, bool down) const;
    void Reset();

private:
    Settings m_Settings;
    double m_BurstElapsed = -1;  // < 0: no burst
    int m_WheelSign = 0;
    int m_WheelReversals = 0;
    double m_SinceWheel = 0;
};

}  // namespace engine
