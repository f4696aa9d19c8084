/*
 * Implements hex colours, rotations, affine matrices and the scalar helpers of Mathf, without
 * keeping any state. Euler chains three AngleAxis rotations with the quaternion product, and
 * EulerAngles goes the other way through matrix terms, wrapping its results with NormalizeAngle.
 * TRS rotates the unit axes with a quaternion to fill the matrix columns. DeltaAngle and PingPong
 * both rest on Repeat.
 */
#include "engine/core/Math.h"

#include <cstring>

namespace engine {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Takes six or eight digits after an optional #. The output is written only once every digit has
// parsed, so a failure leaves the caller's colour as it was.
bool Color::FromHex(const char* text, Color& out) {
    if (!text) return false;
    if (*text == '#') ++text;
    size_t n = std::strlen(text);
    if (n != 6 && n != 8) return false;
    // Six digits fill only three channels, so alpha keeps this 1. With eight, as in "5fb7d499",
    // the last pair gives (9 * 16 + 9) / 255 = 0.6.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < n / 2; ++i) {
        int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        c[i] = float(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(Vector3 d) {
    // q = qy * qx * qz: z is applied first.
    return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

Quaternion Quaternion::operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

Vector3 Quaternion::EulerAngles() const {
    // Inverse of R = Ry(b) Rx(a) Rz(c). The x angle comes from atan2 (asin loses precision near
    // +-90), y from the x-free column, and z from what is left once Ry(b) Rx(a) is taken out, so
    // that z makes up for any error in y and the angles rebuild the rotation closely even near
    // the gimbal lock. At the lock itself z is taken as 0.
    double qx = x, qy = y, qz = z, qw = w;
    // The matrix terms below assume unit length, so any drift is divided out first. A near-zero
    // quaternion gives zero angles.
    double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (n < 1e-12) return {};
    qx /= n; qy /= n; qz /= n; qw /= n;
    double r00 = 1 - 2 * (qy * qy + qz * qz), r02 = 2 * (qx * qz + qw * qy);
    double r10 = 2 * (qx * qy + qw * qz), r11 = 1 - 2 * (qx * qx + qz * qz), r12 = 2 * (qy * qz - qw * qx);
    double r20 = 2 * (qx * qz - qw * qy), r22 = 1 - 2 * (qx * qx + qy * qy);
    double cosA = std::sqrt(r10 * r10 + r11 * r11);
    // cosA is a square root and so not negative, which keeps this angle within -90 to 90 before
    // wrapping: a tilt of -30 is returned as 330.
    double a = std::atan2(-r12, cosA);
    // With x at +-90, r02 and r22 both shrink to zero and their atan2 would be noise. The first
    // column still holds y there, because z is taken as 0.
    double b = cosA < 1e-6 ? std::atan2(-r20, r00) : std::atan2(r02, r22);
    double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
    // m00 and m10 are the cosine and sine of the z angle, left in the first column once y and x
    // are undone.
    double m00 = cb * r00 - sb * r20;
    double m10 = ca * r10 + sa * (sb * r00 + cb * r20);
    double c = std::atan2(m10, m00);
    constexpr double r2d = 180.0 / 3.14159265358979323846;
    return {Mathf::NormalizeAngle(float(a * r2d)), Mathf::NormalizeAngle(float(b * r2d)),
            Mathf::NormalizeAngle(float(c * r2d))};
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    Matrix4x4 r;
    Vector3 cx = q * Vector3{1, 0, 0}, cy = q * Vector3{0, 1, 0}, cz = q * Vector3{0, 0, 1};
    cx = cx * s.x; cy = cy * s.y; cz = cz * s.z;
    r.m[0][0] = cx.x; r.m[0][1] = cx.y; r.m[0][2] = cx.z;
    r.m[1][0] = cy.x; r.m[1][1] = cy.y; r.m[1][2] = cy.z;
    r.m[2][0] = cz.x; r.m[2][1] = cz.y; r.m[2][2] = cz.z;
    r.m[3][0] = t.x; r.m[3][1] = t.y; r.m[3][2] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k][row] * o.m[c][k];
            r.m[c][row] = s;
        }
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::AffineInverse() const {
    // Invert the 3x3 part by cofactors, then the translation.
    double a[3][3];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) a[r][c] = m[c][r];
    double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                 a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                 a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    Matrix4x4 out;
    // A matrix flattened along an axis has no inverse, so the result sends every point to the
    // origin. The limit is on the determinant: a uniform scale of 1e-6 gives 1e-18 and still
    // inverts, while 1e-7 gives 1e-21 and does not.
    if (std::fabs(det) < 1e-20) {
        std::memset(out.m, 0, sizeof(out.m));
        out.m[3][3] = 1;
        return out;
    }
    double inv[3][3];
    inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out.m[c][r] = float(inv[r][c]);
    // Undoing p' = A * p + t gives p = inv * p' - inv * t, and that last term is the new
    // translation column.
    Vector3 t = Translation();
    for (int r = 0; r < 3; ++r)
        out.m[3][r] = float(-(inv[r][0] * t.x + inv[r][1] * t.y + inv[r][2] * t.z));
    return out;
}

namespace Mathf {
// Equal ends would divide by zero, so they give 0. Descending ranges work: (20, 10, 15) gives -5 /
// -10 = 0.5.
float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }

// An input of -90 becomes 270, and 359.99995 snaps to 360, which the last check folds to 0. NaN
// and infinity give 0.
float NormalizeAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0.f;
    double a = std::fmod(double(degrees), 360.0);
    if (a < 0) a += 360.0;
    double r = std::round(a);
    if (std::fabs(a - r) < 1e-4) a = r;
    if (a >= 360.0 || a == 0) a = 0;  // also turns -0 into 0, which would print as "-0"
    return float(a);
}

// From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
float DeltaAngle(float a, float b) {
    float d = Repeat(b - a, 360.f);
    if (d > 180.f) d -= 360.f;
    return d;
}

float Repeat(float t, float length) {
    if (length == 0) return 0;
    return Clamp(t - std::floor(t / length) * length, 0.f, length);
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.f);
    return length - std::fabs(t - length);
}

bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}
}  // namespace Mathf

}  // namespace engine
