/*
 * Builds a gravity vector from held arrow keys and adds a timed shake on y. Shake starts the
 * burst, directly or when AddWheel has counted enough reversals, Advance ages it, and Value reads
 * the result without changing anything.
 */
#include "engine/input/AccelerationStandIn.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Frame deltas are sums of floats: a boundary reached exactly must not slip to the next frame.
constexpr double kEpsilon = 1e-6;
}

void AccelerationStandIn::Advance(float realDelta) {
    if (realDelta < 0) realDelta = 0;
    if (m_BurstElapsed >= 0) {
        m_BurstElapsed += realDelta;
        // -1 is the idle mark that IsShaking tests for.
        if (m_BurstElapsed + kEpsilon >= m_Settings.shakeDuration) m_BurstElapsed = -1;
    }
    m_SinceWheel += realDelta;
}

void AccelerationStandIn::Shake() { m_BurstElapsed = 0; }

void AccelerationStandIn::AddWheel(Vector2 notches) {
    float n = notches.y != 0 ? notches.y : notches.x;
    int sign = n > 0 ? 1 : (n < 0 ? -1 : 0);
    if (sign == 0) return;
    if (m_SinceWheel > m_Settings.wheelGapSeconds + kEpsilon) {
        m_WheelSign = 0;
        m_WheelReversals = 0;
    }
    // With two reversals required, up, down, up within the gap shakes on the third notch.
    if (m_WheelSign != 0 && sign != m_WheelSign) ++m_WheelReversals;
    m_WheelSign = sign;
    m_SinceWheel = 0;
    if (m_WheelReversals >= m_Settings.wheelReversalsToShake) {
        m_WheelSign = 0;
        m_WheelReversals = 0;
        Shake();
    }
}

bool AccelerationStandIn::IsShaking() const { return m_BurstElapsed >= 0; }

Vector3 AccelerationStandIn::Value(bool left, bool right, bool up, bool down) const {
    float t = m_Settings.tilt;
    float x = (right ? t : 0.f) - (left ? t : 0.f);
    float y = (up ? t : 0.f) - (down ? t : 0.f);
    // Right alone gives (0.5, 0, -0.866) at the default tilt. The max keeps a large tilt from
    // taking the root of a negative number.
    float z = -std::sqrt(std::max(0.f, 1.f - x * x - y * y));
    Vector3 v(x, y, z);
    if (IsShaking()) {
        float period = m_Settings.shakeHalfPeriod;
        // By default the first 0.15 s is half 0 and adds 2.5 to y; the next is half 1 and
        // subtracts it. A period of 0 keeps the sign positive.
        int half = period > 0 ? int(std::floor((m_BurstElapsed + kEpsilon) / period)) : 0;
        v.y += (half % 2 == 0 ? 1.f : -1.f) * m_Settings.shakeAmplitude;
    }
    return v;
}

void AccelerationStandIn::Reset() {
    m_BurstElapsed = -1;
    m_WheelSign = 0;
    m_WheelReversals = 0;
    m_SinceWheel = 0;
}

}  // namespace engine
