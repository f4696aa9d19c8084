/*
 * Turns an eased progress number into a rotation, a shaken position or a partly typed text.
 * Capture reads the target's current state and fixes the start and end data; ApplyProgress then
 * works out each value from that data and not from the value shown before, so the playhead can
 * jump or run backwards. Capture must therefore come first: the text steps index the offset tables
 * it builds.
 */
#include "engine/tween/TweenKinds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/scene/Transform.h"

namespace engine::detail {

// ---- RotationTween

RotationTween::RotationTween(Transform* transform, bool local, Vector3 value, RotateMode mode)
    : m_Transform(transform), m_Local(local), m_Mode(mode), m_Value(value) {}

void RotationTween::Capture() {
    Vector3 current = m_Local ? m_Transform->GetLocalEulerAngles() : m_Transform->GetEulerAngles();
    const bool additive = m_Mode == RotateMode::AddLocal || m_Mode == RotateMode::AddWorld;
    if (additive) {
        // The delta is m_Value; From starts turned by it and turns back.
        m_Planar = current.x == 0 && current.y == 0 && m_Value.x == 0 && m_Value.y == 0;
        Quaternion now = m_Local ? m_Transform->GetLocalRotation() : m_Transform->GetRotation();
        if (m_From) {
            m_Start = current + m_Value;
            m_End = current;
            Quaternion turn = Quaternion::Euler(m_Value);
            m_StartRotation = m_Mode == RotateMode::AddLocal ? now * turn : turn * now;
            m_Value = -m_Value;
        } else {
            m_Start = current;
            m_End = current + m_Value;
            m_StartRotation = now;
        }
        return;
    }
    // Gives the end angle closest to the start without normalising it: from 350 to 10 becomes 370,
    // so plain interpolation turns 20 degrees forward and not 340 back.
    auto shortest = [](Vector3 from, Vector3 to) {
        return Vector3{from.x + Mathf::DeltaAngle(from.x, to.x), from.y + Mathf::DeltaAngle(from.y, to.y),
                       from.z + Mathf::DeltaAngle(from.z, to.z)};
    };
    // Relative values skip the shortest-way step below, so a relative 270 stays a turn of 270 and
    // does not become -90.
    Vector3 given = m_Relative ? current + m_Value : m_Value;
    if (m_From) {
        m_End = current;
        m_Start = m_Mode == RotateMode::Shortest && !m_Relative ? shortest(current, given) : given;
    } else {
        m_Start = current;
        m_End = m_Mode == RotateMode::Shortest && !m_Relative ? shortest(current, given) : given;
    }
}

void RotationTween::Set(Vector3 euler) {
    if (m_Local)
        m_Transform->SetLocalEulerAngles(euler);
    else
        m_Transform->SetEulerAngles(euler);
}

void RotationTween::ApplyProgress(double s) {
    const bool additive = m_Mode == RotateMode::AddLocal || m_Mode == RotateMode::AddWorld;
    // Only an exact 1 is wrapped. Incremental loops go past 1 and need the unwrapped sum: from 0
    // to 90, progress 1.5 gives 135.
    if (s == 1 && (!additive || m_Planar)) {
        // Wrapped here so that a full turn to -360 lands on +0, not on -0 or 359.9999.
        auto wrap = [](float a) { return a - 360.f * std::floor(a / 360.f); };
        Set({wrap(m_End.x), wrap(m_End.y), wrap(m_End.z)});
        return;
    }
    if (!additive || m_Planar) {
        Set(s == 0 ? m_Start : m_Start + (m_End - m_Start) * float(s));
        return;
    }
    // Turns about several axes do not add up as Euler angles, so the scaled turn is combined with
    // the captured rotation. Multiplying on the right turns about the transform's own axes, on the
    // left about the fixed ones.
    Quaternion turn = Quaternion::Euler(m_Value * float(s));
    Quaternion q = m_Mode == RotateMode::AddLocal ? m_StartRotation * turn : turn * m_StartRotation;
    if (m_Local)
        m_Transform->SetLocalRotation(q);
    else
        m_Transform->SetRotation(q);
}

// ---- ShakeTween

ShakeTween::ShakeTween(Transform* transform, Vector3 strength, int vibrato, float randomness, bool fadeOut)
    : m_Transform(transform),
      m_Strength(strength),
      m_Vibrato(std::max(1, vibrato)),
      m_Randomness(std::clamp(randomness, 0.f, 180.f)),
      m_FadeOut(fadeOut) {}

void ShakeTween::Capture() {
    m_Origin = m_Transform->GetLocalPosition();
    m_Points.clear();
    // The engine's seeded source, so that a seed replays the same shake.
    RandomSource& rng = Engine::Current().GetRandom();
    // Vibrato counts shakes per second: 10 over 0.25 seconds is 2.5, rounded to 3. The minimum of
    // 1 covers very short or zero durations.
    const int shakes = std::max(1, int(std::lround(m_Vibrato * m_Duration)));
    m_Points.reserve(size_t(shakes) + 2);
    m_Points.push_back({});
    float angle = rng.Range(0.f, 360.f);
    for (int i = 0; i < shakes; ++i) {
        // Each shake swings roughly opposite the last; randomness widens the swing's spread.
        if (i > 0) angle += 180.f + rng.Range(-m_Randomness, m_Randomness);
        // With 4 shakes the factors are 1, 0.75, 0.5 and 0.25; the zero point added after the loop
        // brings the shake home.
        float fade = m_FadeOut ? float(shakes - i) / float(shakes) : 1.f;
        float r = angle * kDeg2Rad;
        float depth = rng.Range(-1.f, 1.f);
        m_Points.push_back({std::cos(r) * m_Strength.x * fade, std::sin(r) * m_Strength.y * fade,
                            depth * m_Strength.z * fade});
    }
    m_Points.push_back({});
}

void ShakeTween::ApplyProgress(double s) {
    // Both ends give the exact origin, and so does any eased progress outside 0 to 1.
    if (m_Points.size() < 2 || s <= 0 || s >= 1) {
        m_Transform->SetLocalPosition(m_Origin);
        return;
    }
    double u = s * double(m_Points.size() - 1);
    // Four shakes make 6 points and 5 segments, so progress 0.5 gives u = 2.5, halfway between
    // points 2 and 3. The cap keeps j + 1 in range should u round up to the last point.
    size_t j = std::min(size_t(u), m_Points.size() - 2);
    float f = float(u - double(j));
    m_Transform->SetLocalPosition(m_Origin + Vector3::Lerp(m_Points[j], m_Points[j + 1], f));
}

// ---- TextTween

std::vector<size_t> TextTween::CodePointOffsets(const std::string& s) {
    std::vector<size_t> out;
    out.reserve(s.size() + 1);
    // UTF-8 continuation bytes have the top bits 10 and start no code point. An "a" followed by a
    // two-byte character gives 0, 1, 3; an empty string gives just 0, so the count is always
    // size() - 1.
    for (size_t i = 0; i < s.size(); ++i)
        if (i == 0 || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
    out.push_back(s.size());
    return out;
}

void TextTween::Capture() {
    std::string current = m_Get();
    if (m_From) {
        m_Start = m_Relative ? current + m_Value : m_Value;
        m_End = std::move(current);
    } else {
        m_End = m_Relative ? current + m_Value : m_Value;
        m_Start = std::move(current);
    }
    m_StartOffsets = CodePointOffsets(m_Start);
    m_EndOffsets = CodePointOffsets(m_End);
    // No step number can equal this value, so the next ApplyProgress calls the setter even for
    // step 0.
    m_Shown = size_t(-1);
}

void TextTween::ApplyProgress(double s) {
    // One step per code point of the longer text: a shorter new text also eats the old one's tail.
    const size_t endCount = m_EndOffsets.size() - 1, startCount = m_StartOffsets.size() - 1;
    const size_t total = std::max(endCount, startCount);
    size_t n = s >= 1 ? total : s <= 0 ? 0 : std::min(total, size_t(s * double(total)));
    // Many frames fall on the same step; the setter runs only when the step changes.
    if (n == m_Shown) return;
    m_Shown = n;
    // From "hello" to "hi" there are 5 steps: step 1 shows "hello", step 3 "hilo" and step 5 "hi".
    // Cutting at code point offsets never splits a multi-byte character.
    std::string shown = m_End.substr(0, m_EndOffsets[std::min(n, endCount)]);
    if (n < startCount) shown.append(m_Start, m_StartOffsets[n], std::string::npos);
    m_Set(std::move(shown));
}

}  // namespace engine::detail
