#include "platform/math.h"

namespace rb {

namespace {
// sin(pitch) this close to ±1 is gimbal lock: yaw and roll turn about one axis, so roll is taken 0.
constexpr float kGimbalLockSin = 0.99999f;
// A squared length below this is no direction to build a basis from.
constexpr float kDegenerateSqr = 1e-10f;
// Forward with |x| below this is far enough from the right axis to build a perpendicular from it.
constexpr float kFarFromRight = 0.9f;
// Unit vectors whose dot is this close to ±1 are taken as parallel (or opposite).
constexpr float kParallelDot = 0.999999f;
// A helper axis this short (squared) was itself parallel to the vector; the next one is tried.
constexpr float kDegenerateAxisSqr = 1e-6f;
// Above this dot the sine Slerp divides by is too small to trust; a normalised lerp is as good.
constexpr float kSlerpLerpDot = 0.9995f;
// The axis of a rotation this close to none is noise; right is as good as any.
constexpr float kNoRotationAxis = 1e-6f;

float Wrap360(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

Quaternion FromBasis(Vector3 x, Vector3 y, Vector3 z) {
    // Columns x, y, z of a rotation matrix.
    float m00 = x.x, m01 = y.x, m02 = z.x;
    float m10 = x.y, m11 = y.y, m12 = z.y;
    float m20 = x.z, m21 = y.z, m22 = z.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
    Quaternion q = normalized();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    float m00 = 1 - 2 * (yy + zz), m02 = 2 * (xz + wy);
    float m10 = 2 * (xy + wz), m11 = 1 - 2 * (xx + zz), m12 = 2 * (yz - wx);
    float m20 = 2 * (xz - wy), m22 = 1 - 2 * (xx + yy);
    float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    if (std::fabs(sx) < kGimbalLockSin) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 z = forward.normalized();
    if (z.sqrMagnitude() < kDegenerateSqr) return identity();
    Vector3 x = Vector3::Cross(up, z);
    if (x.sqrMagnitude() < kDegenerateSqr) {
        // Up parallel to forward: any perpendicular will do.
        x = Vector3::Cross(std::fabs(z.x) < kFarFromRight ? Vector3::right() : Vector3::up(), z);
    }
    x = x.normalized();
    Vector3 y = Vector3::Cross(z, x);
    return FromBasis(x, y, z);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d > kParallelDot) return identity();
    if (d < -kParallelDot) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < kDegenerateAxisSqr) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
    if (d > kSlerpLerpDot) return Lerp(a, b, t);
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
    Quaternion q = normalized();
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    degrees = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    float s = std::sqrt(std::max(0.0f, 1.0f - q.w * q.w));
    axis = s < kNoRotationAxis ? Vector3::right() : Vector3{q.x / s, q.y / s, q.z / s};
}

}  // namespace rb
