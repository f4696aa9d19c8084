/*
 * Checks the engine's angle, quaternion, matrix, colour, vector and rectangle maths, largely by
 * running tables of inputs through a call and comparing with worked-out results. Two helpers do
 * the geometric comparisons: one component by component, the other by what two rotations do to the
 * axes. Exact comparison is used where a result must be one particular value, and a tolerance
 * where rounding is expected. The matrix tests build their inputs from Euler rotations, so a break
 * in the quaternion conventions can surface there as well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"

using namespace engine;

namespace {

// The tolerance is absolute and applies to each component by itself, so callers with large
// coordinates pass a wider one, as the TRS test does.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Same rotation: same images of the three axes.
void ExpectSameRotation(Quaternion a, Quaternion b, float eps = 1e-4f) {
    // A quaternion and its negation are the same rotation, so comparing their components could
    // reject equal rotations; the images of the axes cannot.
    for (Vector3 v : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}) ExpectNear(a * v, b * v, eps);
}

struct AngleCase {
    float in;
    float out;
};

TEST(NormalizeAngle, ReadsBackInZeroTo360WithoutDrift) {
    // 1e7 is 27777 whole turns (9999720) plus 280. 359.99999f is already 360 once stored, as
    // floats just below 360 are about 0.00003 apart. For the same reason -0.00001 plus 360 rounds
    // to 360, which lies outside the range and has to become 0. NaN and infinity also read as 0.
    const AngleCase cases[] = {
        {0, 0},           {-90, 270},    {360, 0},        {720, 0},      {-360, 0},      {-0.00001f, 0},
        {359.99999f, 0},  {450, 90},     {-450, 270},     {180, 180},    {12.5f, 12.5f}, {-12.5f, 347.5f},
        {0.00001f, 0},    {1e7f, 280},   {NAN, 0},        {INFINITY, 0}, {-720.25f, 359.75f},
    };
    for (auto c : cases) {
        float got = Mathf::NormalizeAngle(c.in);
        EXPECT_EQ(got, c.out) << "in " << c.in;  // exact: angles that should be whole read whole
        EXPECT_GE(got, 0.f);
        EXPECT_LT(got, 360.f);
        // -0 compares equal to 0, so the equality check above cannot see the sign and it needs a
        // check of its own.
        EXPECT_FALSE(std::signbit(got)) << "in " << c.in << " reads -0";
    }
    EXPECT_FALSE(std::signbit(Mathf::NormalizeAngle(-0.f)));
}

TEST(NormalizeAngle, RepeatedAddsOfExactStepsComeBackToExactlyZero) {
    for (float step : {30.f, 45.f, 90.f, -15.f, 7.5f}) {
        float a = 0;
        // The number of steps in one full turn: 48 for 7.5 and 24 for -15, where fabs drops the
        // direction.
        int n = int(std::lround(360.0 / std::fabs(step)));
        for (int i = 0; i < n; ++i) a = Mathf::NormalizeAngle(a + step);
        EXPECT_EQ(a, 0.f) << "step " << step;
    }
}

TEST(DeltaAngle, IsTheShortestSignedDifference) {
    struct Case {
        float a, b, d;
    };
    // 350 to 10 goes forward through zero and gives 20, not -340. 540 is first brought down to
    // 180, and an exact half turn counts as +180 rather than -180.
    const Case cases[] = {{0, 90, 90}, {90, 0, -90}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, 540, 180}, {-30, 30, 60}};
    for (auto c : cases) EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.d, 1e-4f) << c.a << " -> " << c.b;
}

TEST(Mathf, RepeatPingPongInverseLerp) {
    // Repeat wraps into the range from 0 up to the length, so -1 with length 5 lands on 4. A
    // length of 0 gives 0 instead of a NaN from the division.
    EXPECT_NEAR(Mathf::Repeat(7.5f, 5), 2.5f, 1e-6f);
    EXPECT_NEAR(Mathf::Repeat(-1, 5), 4, 1e-6f);
    EXPECT_EQ(Mathf::Repeat(3, 0), 0);
    // With length 2 the value climbs to 2 and comes back over a period of 4: 3 is one step into
    // the descent, and 5 is one step into the next climb, so both give 1.
    EXPECT_NEAR(Mathf::PingPong(3, 2), 1, 1e-6f);
    EXPECT_NEAR(Mathf::PingPong(5, 2), 1, 1e-6f);
    // Equal ends leave no span to divide by and give 0. Otherwise the result is the clamped
    // fraction: (5 - 2) / 4 = 0.75, while 9 lies past the end and stops at 1.
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 5), 0);
    EXPECT_NEAR(Mathf::InverseLerp(2, 6, 5), 0.75f, 1e-6f);
    EXPECT_EQ(Mathf::InverseLerp(2, 6, 9), 1);
}

TEST(Quaternion, AxisConventionsForCardFlipsAndScreenRotations) {
    struct Case {
        Vector3 euler, in, out;
    };
    const Case cases[] = {
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},     // counter-clockwise in the screen plane
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},    // flip about y turns +x away to -z
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},     // flip about x tips +y to +z
        {{0, 180, 0}, {1, 0, 0}, {-1, 0, 0}},   // a half flip mirrors x
        {{180, 0, 0}, {0, 1, 0}, {0, -1, 0}},
    };
    for (auto& c : cases) ExpectNear(Quaternion::Euler(c.euler) * c.in, c.out);
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    const Vector3 angles[] = {{30, 45, 60}, {10, 200, 300}, {80, 10, 5}, {300, 90, 45}};
    const Vector3 v{0.3f, -1.2f, 2.0f};
    for (auto e : angles) {
        // The innermost rotation acts first, so this reads z, then x, then y. The parentheses make
        // each step turn a vector, which keeps the quaternion product out of the reference result.
        Vector3 byHand = Quaternion::AngleAxis(e.y, {0, 1, 0}) *
                         (Quaternion::AngleAxis(e.x, {1, 0, 0}) * (Quaternion::AngleAxis(e.z, {0, 0, 1}) * v));
        ExpectNear(Quaternion::Euler(e) * v, byHand);
    }
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    // Canonical angles (x within [0, 90) or (270, 360)) read back as given.
    const Vector3 canonical[] = {{0, 0, 0},   {0, 90, 0},   {0, 180, 0},    {0, 270, 0},  {30, 45, 60},
                                 {350, 10, 200}, {0, 0, 359}, {45, 0, 0},   {315, 120, 30}, {89, 10, 20}};
    for (auto e : canonical) {
        Vector3 back = Quaternion::Euler(e).EulerAngles();
        for (float a : {back.x, back.y, back.z}) {
            EXPECT_GE(a, 0.f);
            EXPECT_LT(a, 360.f);
        }
        // Compared through DeltaAngle because an angle given as 0 may come back just under 360,
        // which is a tiny turn away but a large plain difference.
        EXPECT_NEAR(Mathf::DeltaAngle(back.x, e.x), 0, 1e-2f) << e.x << "," << e.y << "," << e.z;
        EXPECT_NEAR(Mathf::DeltaAngle(back.y, e.y), 0, 1e-2f) << e.x << "," << e.y << "," << e.z;
        EXPECT_NEAR(Mathf::DeltaAngle(back.z, e.z), 0, 1e-2f) << e.x << "," << e.y << "," << e.z;
    }
    // Other angles, and the gimbal-locked ones, read back as some angles of the same rotation.
    const Vector3 other[] = {{120, 30, 40}, {90, 30, 0}, {270, 45, 10}, {90, 0, 60}, {180, 180, 180}};
    // An x of 120 is outside the canonical range: (120, 30, 40) is the same rotation as (60, 210,
    // 220). The components may therefore differ from the input, and only the rotations are
    // compared.
    for (auto e : other) ExpectSameRotation(Quaternion::Euler(Quaternion::Euler(e).EulerAngles()), Quaternion::Euler(e));
    // At the lock the screen-plane part is read as y, so a card tipped about x reads cleanly.
    Vector3 locked = Quaternion::Euler({90, 30, 0}).EulerAngles();
    EXPECT_NEAR(locked.x, 90, 1e-3f);
    EXPECT_NEAR(locked.y, 30, 1e-3f);
    EXPECT_NEAR(Mathf::DeltaAngle(locked.z, 0), 0, 1e-3f);
}

TEST(Quaternion, ProductComposesAndInverseUndoes) {
    Quaternion a = Quaternion::Euler({20, 30, 40}), b = Quaternion::Euler({-10, 75, 5});
    Vector3 v{1, 2, 3};
    // In a product the right-hand rotation is applied first.
    ExpectNear((a * b) * v, a * (b * v));
    ExpectNear(a.Inverse() * (a * v), v);
    ExpectNear(Quaternion::AngleAxis(90, {0, 0, 5}) * Vector3{1, 0, 0}, {0, 1, 0});  // axis need not be unit
}

TEST(Matrix4x4, AffineInverseUndoesTRS) {
    struct Case {
        Vector3 t;
        Vector3 euler;
        Vector3 s;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{10, -5, 2}, {0, 0, 30}, {1, 1, 1}},
        {{3, 4, 5}, {20, 40, 60}, {2, 0.5f, 3}},
        {{-100, 250, 0}, {0, 180, 90}, {-1, 1, 1}},  // mirrored
        {{1, 2, 3}, {0, 90, 0}, {0.01f, 100, 1}},
    };
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-7, 0.5f, 100}};
    for (auto& c : cases) {
        Matrix4x4 m = Matrix4x4::TRS(c.t, Quaternion::Euler(c.euler), c.s);
        Matrix4x4 inv = m.AffineInverse();
        for (Vector3 p : points) {
            // Both orders are checked with a wider tolerance, since scales such as 0.01 and 100
            // magnify rounding errors on the way there or back.
            ExpectNear(inv.MultiplyPoint(m.MultiplyPoint(p)), p, 2e-3f);
            ExpectNear(m.MultiplyPoint(inv.MultiplyPoint(p)), p, 2e-3f);
        }
        // The product covers all sixteen entries, including the last row.
        Matrix4x4 id = m * inv;
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) EXPECT_NEAR(id.m[col][row], col == row ? 1.f : 0.f, 1e-4f);
    }
}

TEST(Matrix4x4, ProductAppliesRightThenLeft) {
    Matrix4x4 a = Matrix4x4::TRS({5, 0, 0}, Quaternion::Euler({0, 0, 90}), {2, 2, 2});
    Matrix4x4 b = Matrix4x4::TRS({0, 1, 0}, Quaternion::Euler({0, 30, 0}), {1, 3, 1});
    Vector3 p{1, 2, 3};
    ExpectNear((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p)));
    // Scale, then rotation, then translation: (1, 0, 0) doubles to (2, 0, 0), turns to (0, 2, 0)
    // and moves to (5, 2, 0).
    ExpectNear(a.MultiplyPoint({1, 0, 0}), {5, 2, 0});
    ExpectNear(a.MultiplyVector({1, 0, 0}), {0, 2, 0});  // vectors ignore the translation
    ExpectNear(a.Translation(), {5, 0, 0});
}

TEST(Matrix4x4, SingularInverseIsZeroNotNaN) {
    // A zero x scale flattens space, so no true inverse exists.
    Matrix4x4 m = Matrix4x4::TRS({3, 4, 0}, Quaternion::Identity(), {0, 1, 1});
    Matrix4x4 inv = m.AffineInverse();
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            EXPECT_FALSE(std::isnan(inv.m[col][row]));
            // The fourth column is only checked for NaN here; mapping (9, 9, 9) to the origin
            // below shows that its translation is zero too.
            if (col < 3) {
                EXPECT_EQ(inv.m[col][row], 0.f);
            }
        }
    ExpectNear(inv.MultiplyPoint({9, 9, 9}), {0, 0, 0});
}

TEST(Color, FromHex) {
    struct Case {
        const char* text;
        bool ok;
        Color c;
    };
    // The leading # is optional and alpha is 1 when only six digits are given. The pair 80 is 128,
    // hence 128 / 255. The three-digit form and non-hex digits are refused.
    const Case cases[] = {
        {"#ff0000", true, {1, 0, 0, 1}},
        {"00ff0080", true, {0, 1, 0, 128 / 255.f}},
        {"#FFFFFF", true, {1, 1, 1, 1}},
        {"#fff", false, {}},
        {"#gg0000", false, {}},
        {"", false, {}},
        {nullptr, false, {}},
    };
    for (auto& c : cases) {
        // No row expects this colour, so a write to the output on a failed parse would show.
        Color out{0.25f, 0.25f, 0.25f, 0.25f};
        EXPECT_EQ(Color::FromHex(c.text, out), c.ok) << (c.text ? c.text : "null");
        if (c.ok) {
            EXPECT_NEAR(out.r, c.c.r, 1e-6f);
            EXPECT_NEAR(out.g, c.c.g, 1e-6f);
            EXPECT_NEAR(out.b, c.c.b, 1e-6f);
            EXPECT_NEAR(out.a, c.c.a, 1e-6f);
        } else {
            EXPECT_EQ(out, (Color{0.25f, 0.25f, 0.25f, 0.25f}));  // untouched on failure
        }
    }
}

TEST(Vector, NormalizedOfZeroIsZero) {
    // Dividing by a zero length would give NaN; the zero vector has to come back unchanged.
    EXPECT_EQ(Vector2{}.Normalized(), Vector2{});
    EXPECT_EQ(Vector3{}.Normalized(), Vector3{});
    EXPECT_NEAR(Vector3(3, 4, 0).Normalized().x, 0.6f, 1e-6f);
    // Fixes the operand order: x cross y is +z, and swapping them would give -z.
    EXPECT_EQ(Vector3::Cross({1, 0, 0}, {0, 1, 0}), Vector3(0, 0, 1));
}

TEST(Rect, ContainsIsHalfOpen) {
    // The minimum edges belong to the rectangle and the maximum edges do not, so a point on the
    // border shared by two adjacent rectangles falls in just one of them.
    Rect r{0, 0, 10, 5};
    EXPECT_TRUE(r.Contains({0, 0}));
    EXPECT_TRUE(r.Contains({9.99f, 4.99f}));
    EXPECT_FALSE(r.Contains({10, 2}));
    EXPECT_FALSE(r.Contains({2, 5}));
    EXPECT_FALSE(r.Contains({-0.01f, 2}));
    EXPECT_EQ(r.Center(), Vector2(5, 2.5f));
}

}  // namespace
