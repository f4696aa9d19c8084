/*
 * Defines plain value types with public fields whose constructors store what they are given, so
 * callers must keep rotation quaternions at unit length and matrices affine themselves. Rotations
 * start in Quaternion::Euler or AngleAxis, TRS joins one with a position and a scale into a
 * Matrix4x4, the matrix product chains such transforms, and AffineInverse undoes them. Simple
 * arithmetic is inline and mostly constexpr; the longer routines are defined in Math.cpp.
 */
#pragma once
// Small value types shared by every engine module: vectors, colours, quaternions, rectangles and
// affine matrices. Angles are in degrees at the API, counter-clockwise positive about +z.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vector2&) const = default;
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Vectors of length 1e-9 or less give zero instead of a division by almost nothing, so the
    // result is not certain to have length 1.
    Vector2 Normalized() const { float m = Magnitude(); return m > 1e-9f ? *this / m : Vector2{}; }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    // t is not clamped, unlike in Mathf::Lerp: 1.5 goes half the distance beyond b.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 One() { return {1, 1}; }
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: implicit like the 2D/3D mix it models
    // Explicit because z is lost; the opposite conversion loses nothing and may happen silently.
    constexpr explicit operator Vector2() const { return {x, y}; }
    constexpr Vector2 XY() const { return {x, y}; }
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr bool operator==(const Vector3&) const = default;
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector3 Normalized() const { float m = Magnitude(); return m > 1e-9f ? *this / m : Vector3{}; }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the arguments sets the sign: x cross y is +z, y cross x is -z.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Linear RGBA in 0..1 (stored as given; the renderer treats it as sRGB like the art).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled along with the colour, so White() * 0.5f is also half transparent. Results
    // are not clamped to 0..1.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color Lerp(Color x, Color y, float t) { return x + (y - x) * t; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // From 0xRRGGBB or 0xRRGGBBAA written as text ("#17161d", "#5fb7d499"); false when malformed.
    static bool FromHex(const char* text, Color& out);
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y is the lower-left corner (y up)
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr float XMin() const { return x; }
    constexpr float YMin() const { return y; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Vector2 Min() const { return {x, y}; }
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // The lower and left edges are inside, the upper and right ones outside, so a point at x = 10
    // belongs to just one of two rectangles that meet there. A zero or negative size contains
    // nothing.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    constexpr bool operator==(const Rect&) const = default;
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion Identity() { return {}; }
    // Rotation applied as z first, then x, then y (so rotations in the screen plane compose simply).
    static Quaternion Euler(Vector3 degrees);
    // The axis may have any length above 1e-9, as it is normalized first. The quaternion stores
    // half the angle: 90 degrees about z gives about (0, 0, 0.707, 0.707).
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    Vector3 EulerAngles() const;  // each in [0, 360)
    // Applies q first and this rotation second, so swapping the factors generally changes the
    // result.
    Quaternion operator*(const Quaternion& q) const;
    // Rotates v by a shortcut for q * v * inverse(q) that holds only at unit length.
    Vector3 operator*(Vector3 v) const;
    // Only negates the vector part, which is the true inverse just for a unit quaternion.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
};

// Column-major affine 4x4: m[col][row].
struct Matrix4x4 {
    // Each inner list is a column, so m[3] holds the translation and the default is the identity.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static Matrix4x4 Identity() { return {}; }
    // A point is scaled first, then rotated, then moved by t.
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    // The product applies o first, so parent * child takes child space to the parent's outer
    // space.
    Matrix4x4 operator*(const Matrix4x4& o) const;
    // Counts the translation in, and never divides by a fourth coordinate, so projections do not
    // work here.
    Vector3 MultiplyPoint(Vector3 p) const;
    // Leaves the translation out, for directions and offsets.
    Vector3 MultiplyVector(Vector3 v) const;
    Vector3 Translation() const { return {m[3][0], m[3][1], m[3][2]}; }
    Matrix4x4 AffineInverse() const;  // zero matrix scale gives zero, never NaN
};

namespace Mathf {
// NaN fails both comparisons and comes back unchanged.
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// t is held to 0..1, so the result does not run past either end.
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float InverseLerp(float a, float b, float v);
// Angle in [0, 360); values within 1e-4 of a whole degree snap to it so that 0 never reads 359.9999.
float NormalizeAngle(float degrees);
// Signed shortest difference b - a in (-180, 180].
float DeltaAngle(float a, float b);
// Wraps t into a range starting at 0, for a positive length: (-1, 3) gives 2 because floor rounds
// down. Rounding can make the result equal length itself; a zero length gives 0.
float Repeat(float t, float length);
// Runs up to length and back down: with length 3, t = 5 gives 3 - |5 - 3| = 1.
float PingPong(float t, float length);
// The tolerance is a millionth of the larger magnitude but at least 8e-6: near 1000 it is 0.001,
// and below 8 the fixed minimum applies.
bool Approximately(float a, float b);
}  // namespace Mathf

}  // namespace engine
