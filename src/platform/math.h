// Value types of the game world: vectors, quaternions, colours, rays and the usual helpers.
// World axes: +y up, the arena is the plane x = 0, +z is the screen's left.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace rb {

// Does the arithmetic for positions, directions, rotations, colours and screen areas on small
// structs of floats that keep no shared mutable state. The scalar helpers come first because the
// later types build on them, mainly on the clamps and the degree conversions. A direction
// typically passes through normalized(), goes into a Quaternion built from an angle and an axis,
// and is then applied to vectors with operator*. Rotation angles are in degrees, while Mathf's
// Sin, Cos and Atan2 work in radians. Several helpers answer degenerate input, such as equal ends
// or a vanishing length, with a neutral value instead of dividing by zero.
struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    // The smallest positive normal float, not the gap between 1 and the next float, so it is too
    // small to serve as a general comparison tolerance.
    static constexpr float Epsilon = 1.17549435e-38f;

    // A NaN fails both comparisons and comes back unchanged. Expects lo <= hi.
    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Also works with a descending range: (20, 10, 15) gives -5 / -10 = 0.5. Equal ends would
    // divide by zero, so they answer 0.
    static float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
    // Lands exactly on the target once it is within maxDelta, so repeated calls settle instead of
    // oscillating around it. A negative maxDelta moves away from the target.
    static float MoveTowards(float cur, float target, float maxDelta) {
        if (std::fabs(target - cur) <= maxDelta) return target;
        return cur + (target > cur ? maxDelta : -maxDelta);
    }
    // Zero counts as positive, so the result is never 0.
    static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
    static float Abs(float v) { return std::fabs(v); }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static float Sqrt(float v) { return std::sqrt(v); }
    static float Pow(float a, float b) { return std::pow(a, b); }
    static float Sin(float v) { return std::sin(v); }
    static float Cos(float v) { return std::cos(v); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    // floor, unlike truncation, wraps negative input upwards: (-30, 360) gives -30 + 360 = 330.
    // The clamp catches rounding that lands just outside the range, so the result can equal length
    // itself. Needs a positive length.
    static float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
    // Folds a sawtooth of twice the length into a triangle wave: with length 3, t = 4 gives 3 - |4
    // - 3| = 2, already on the way back.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }
    // Shortest signed difference between two angles in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        // Wrapping first means only the upper half needs folding: 350 to 10 is -340, wrapped to
        // 20; 10 to 350 is 340, folded to -20.
        float d = Repeat(target - current, 360.0f);
        if (d > 180.0f) d -= 360.0f;
        return d;
    }
    static bool Approximately(float a, float b) {
        // The tolerance is a millionth of the larger magnitude, so 1000 and 1000.0005 match. The
        // tiny floor keeps the strict comparison true when both values are zero.
        return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }
    // Rounds to the nearest integer, exact halves to the even neighbour.
    static int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
    static float Round(float v) { return std::nearbyint(v); }
    // Rounds towards minus infinity where a bare cast would round towards zero: -1.5 gives -2, not
    // -1. As with the other conversions to int, the value must fit an int, or the cast is
    // undefined.
    static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
    static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
    static bool IsFinite(float v) { return std::isfinite(v); }
};

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact comparison of each float; use Mathf::Approximately per component where rounding
    // matters.
    bool operator==(const Vector2& o) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    float sqrMagnitude() const { return x * x + y * y; }
    // Vectors of length 1e-5 or less give zero rather than a direction made of rounding noise, so
    // the result is not always of unit length.
    Vector2 normalized() const { float m = magnitude(); return m > 1e-5f ? *this / m : Vector2{}; }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
};
inline Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Implicit, so a Vector2 can be passed where a Vector3 is wanted. The way back is explicit
    // because it drops z.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    bool operator==(const Vector3& o) const = default;
    // Any index other than 0 or 1 selects z; there is no range check.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    explicit operator Vector2() const { return {x, y}; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const { float m = magnitude(); return m > 1e-5f ? *this / m : Vector3{}; }
    void Normalize() { *this = normalized(); }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
        Vector3 d = target - cur;
        float m = d.magnitude();
        // The zero test matters when maxDelta is negative: the first test then fails even at the
        // target, and the step below would divide by zero.
        if (m <= maxDelta || m == 0.0f) return target;
        return cur + d / m * maxDelta;
    }
    // Shortens only, keeping the direction: (3, 4, 0) limited to 2.5 has length 5 and becomes
    // (1.5, 2, 0).
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        float m = v.magnitude();
        return m > maxLength && m > 0 ? v / m * maxLength : v;
    }
    // Dividing by the squared length means onNormal need not be a unit vector: (2, 3, 0) onto (0,
    // 2, 0) gives 6 / 4 = 1.5 times the normal, (0, 3, 0). A vanishing normal gives zero, so
    // ProjectOnPlane then returns v unchanged.
    static Vector3 Project(Vector3 v, Vector3 onNormal) {
        float s = Dot(onNormal, onNormal);
        return s < Mathf::Epsilon ? Vector3{} : onNormal * (Dot(v, onNormal) / s);
    }
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 n) { return v - Project(v, n); }
    // Unlike Project, this needs a unit n. (1, -1, 0) against (0, 1, 0) has dot -1 and becomes (1,
    // 1, 0).
    static Vector3 Reflect(Vector3 dir, Vector3 n) { return dir - n * (2.0f * Dot(dir, n)); }
    // Unsigned angle in degrees between two directions.
    static float Angle(Vector3 a, Vector3 b) {
        float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
        if (d < 1e-15f) return 0.0f;
        // Rounding can push the cosine of near-parallel vectors slightly past 1, where acos
        // returns NaN; the clamp prevents that.
        return std::acos(Mathf::Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // The axis only picks the sign, so its length does not matter. From +z to +x the cross product
    // is +y, giving +90 about up and -90 about down.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        float a = Angle(from, to);
        return Dot(axis, Cross(from, to)) < 0 ? -a : a;
    }
    static Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
    static Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
};
inline Vector3 operator*(float s, Vector3 v) { return v * s; }

// A rotation, meant to be kept at unit length. The default is the identity with w = 1, not four
// zeros.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    bool operator==(const Quaternion& o) const = default;

    // Order matters: a * b rotates by b first and then by a, so a parent's rotation goes on the
    // left of its child's.
    Quaternion operator*(Quaternion q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y,
                w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x,
                w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(Vector3 v) const {
        // v' = v + 2w(q×v) + 2q×(q×v)
        Vector3 q{x, y, z};
        // Holds 2(q×v), which both remaining terms use. For 90 degrees about y and v = (0, 0, 1),
        // t is (1.414, 0, 0); the w term adds (1, 0, 0) and the last term (0, 0, -1), giving (1,
        // 0, 0). The formula assumes a unit quaternion.
        Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    Quaternion normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        return m > 1e-8f ? Quaternion{x / m, y / m, z / m, w / m} : identity();
    }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
    // Dividing the conjugate by the squared length gives a true inverse for non-unit input too;
    // near-zero input gives the identity.
    static Quaternion Inverse(Quaternion q) {
        float n = Dot(q, q);
        if (n < 1e-12f) return identity();
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }
    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        Vector3 a = axis.normalized();
        // Half the angle, because the rotation formula applies the quaternion on both sides of the
        // vector. An axis too short to normalise leaves x, y and z zero, and rotating a vector by
        // that changes nothing.
        float h = degrees * Mathf::Deg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Degrees, applied z, then x, then y.
    static Quaternion Euler(float ex, float ey, float ez) {
        // The rightmost factor acts first, so the factors stand in reverse order of application;
        // swapping them changes the resulting orientation.
        return AngleAxis(ey, {0, 1, 0}) * AngleAxis(ex, {1, 0, 0}) * AngleAxis(ez, {0, 0, 1});
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    Vector3 eulerAngles() const;  // each in [0, 360)
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
    static float Angle(Quaternion a, Quaternion b) {
        // q and -q are the same rotation, so the absolute value picks the shorter way round and
        // keeps the angle within 180 degrees.
        float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
        // acos gives half the rotation angle, hence the doubling. The cutoff makes nearly equal
        // rotations answer exactly 0, which hides differences below about 0.16 degrees.
        return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
    }
    // Rotation as axis (unit) and angle in degrees in [0, 180].
    void ToAngleAxis(float& degrees, Vector3& axis) const;
};

// Channels are nominally 0 to 1 but are not clamped by the arithmetic, so sums may exceed 1 until
// the byte conversions limit them. The default is opaque black.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color Bytes(int r, int g, int b, int a = 255) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    bool operator==(const Color& o) const = default;
    Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Scales alpha along with the colour channels, so halving a colour also makes it half as
    // opaque.
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    static Color Lerp(Color x, Color y, float t) {
        t = Mathf::Clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // Adding 0.5 turns the cast's truncation into rounding: 0.5 gives 127.5 + 0.5 = 128. Clamping
    // first keeps values outside 0 to 1 from leaving the byte range.
    std::uint8_t R8() const { return static_cast<std::uint8_t>(Mathf::Clamp01(r) * 255.0f + 0.5f); }
    std::uint8_t G8() const { return static_cast<std::uint8_t>(Mathf::Clamp01(g) * 255.0f + 0.5f); }
    std::uint8_t B8() const { return static_cast<std::uint8_t>(Mathf::Clamp01(b) * 255.0f + 0.5f); }
    std::uint8_t A8() const { return static_cast<std::uint8_t>(Mathf::Clamp01(a) * 255.0f + 0.5f); }
};

struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};
    Ray() = default;
    // Normalising here makes GetPoint's distance a true length. Writing to direction afterwards
    // bypasses this, and a zero direction makes every point the origin.
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    // The low edges are inside and the high edges outside, so of two rectangles sharing an edge
    // only one claims a point on it. With x = 0 and width 100, 0 is in and 100 is not. A zero or
    // negative size contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect& o) const = default;
};

}  // namespace rb
