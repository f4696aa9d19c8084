#pragma once
// The leaf tweens behind the factories: plain values through a getter and a setter, rotations,
// position shakes and text typing. Internal to the tween module.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/TweenCore.h"

namespace engine {

class Transform;

namespace detail {

// float, Vector2, Vector3 or Color through a getter and a setter.
template <class T>
class ValueTween final : public TweenCore {
public:
    ValueTween(std::function<T()> get, std::function<void(T)> set, T value)
        : m_Get(std::move(get)), m_Set(std::move(set)), m_Value(value) {}

protected:
    void Capture() override {
        T current = m_Get();
        if (m_From) {
            m_End = current;
            m_Start = m_Relative ? current + m_Value : m_Value;
        } else {
            m_Start = current;
            m_End = m_Relative ? current + m_Value : m_Value;
        }
        m_Change = m_End - m_Start;
    }
    void ApplyProgress(double s) override {
        // The endpoints are set exactly, never start + change * 1.
        if (s == 0)
            m_Set(m_Start);
        else if (s == 1)
            m_Set(m_End);
        else
            m_Set(m_Start + m_Change * float(s));
    }

private:
    std::function<T()> m_Get;
    std::function<void(T)> m_Set;
    T m_Value;
    T m_Start{}, m_End{}, m_Change{};
};

// Euler angles of a transform, world or local. Keeps its own unnormalised angles so that turns
// beyond 360 degrees move smoothly (the transform normalises on read).
class RotationTween final : public TweenCore {
public:
    RotationTween(Transform* transform, bool local, Vector3 value, RotateMode mode);

protected:
    void Capture() override;
    void ApplyProgress(double s) override;

private:
    void Set(Vector3 euler);
    Transform* m_Transform;  // valid while the target is alive, which every move checks first
    bool m_Local;
    RotateMode m_Mode;
    Vector3 m_Value;
    Vector3 m_Start, m_End;
    Quaternion m_StartRotation;
    bool m_Planar = true;  // only z turns: angles add up exactly
};

// Shakes a transform's local position around where it was when the shake started, ending there.
class ShakeTween final : public TweenCore {
public:
    ShakeTween(Transform* transform, Vector3 strength, int vibrato, float randomness, bool fadeOut);

protected:
    void Capture() override;
    void ApplyProgress(double s) override;

private:
    Transform* m_Transform;
    Vector3 m_Strength;
    int m_Vibrato;
    float m_Randomness;
    bool m_FadeOut;
    Vector3 m_Origin;
    std::vector<Vector3> m_Points;  // offsets, the first and last at zero
};

// Types a string in, one code point at a time, replacing the old text from the left.
class TextTween final : public TweenCore {
public:
    TextTween(std::function<std::string()> get, std::function<void(std::string)> set, std::string value)
        : m_Get(std::move(get)), m_Set(std::move(set)), m_Value(std::move(value)) {}

    // Byte offset of each code point of `s`, plus s.size() at the end.
    static std::vector<size_t> CodePointOffsets(const std::string& s);

protected:
    void Capture() override;
    void ApplyProgress(double s) override;

private:
    std::function<std::string()> m_Get;
    std::function<void(std::string)> m_Set;
    std::string m_Value;
    std::string m_Start, m_End;
    std::vector<size_t> m_StartOffsets, m_EndOffsets;
    size_t m_Shown = size_t(-1);  // typing steps shown last time
};

}  // namespace detail
}  // namespace engine
