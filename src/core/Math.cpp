/*
 * Builds, blends and measures rotations, and steps and blends positions and angles, all without
 * shared state. Normalized turns a vector too short to have a direction into exactly zero, and
 * FacingRotation tests for that zero before building its axes. Blend factors are clamped to 0 to
 * 1, so no blend overshoots its ends.
 */
#include "core/Math.h"

#include <algorithm>
#include <cmath>

namespace tiltyard {
Quat Quat::AxisAngle(Vec3 axis, float degrees) {
    const Vec3 n = tiltyard::Normalized(axis);
    const float half = degrees * kDegToRad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    return AxisAngle(Vec3::Up(), yDeg) * AxisAngle(Vec3::Right(), xDeg) * AxisAngle(Vec3::Forward(), zDeg);
}

float Quat::YawDegrees() const {
    const Vec3 f = Forward();
    float deg = std::atan2(f.x, f.z) * kRadToDeg;
    if (deg < 0) deg += 360.0f;
    // A tiny negative angle plus 360 can round to 360.0f itself, which must come back as 0.
    if (deg >= 360.0f) deg -= 360.0f;
    return deg;
}

Vec3 StepTowards(Vec3 from, Vec3 to, float maxStep) {
    const Vec3 d = to - from;
    const float sq = d.SquaredLength();
    // Returning the target itself avoids overshoot and, at zero distance, a division by zero. A
    // negative step moves away from the target, so its square must not count as reach.
    if (sq == 0.0f || (maxStep >= 0 && sq <= maxStep * maxStep)) return to;
    const float len = std::sqrt(sq);
    return from + d / len * maxStep;
}

Quat FacingRotation(Vec3 dir, Quat keep) {
    const Vec3 f = Normalized(dir);
    if (f.SquaredLength() == 0.0f) return keep;
    Vec3 right = Cross(Vec3::Up(), f);
    if (right.SquaredLength() < 1e-12f) {
        // Straight up or down: keep the current heading's right axis so the turn is defined.
        right = keep * Vec3::Right();
    }
    right = Normalized(right);
    const Vec3 up = Cross(f, right);
    // Rotation matrix with columns right, up, forward to quaternion.
    const float m00 = right.x, m01 = up.x, m02 = f.x;
    const float m10 = right.y, m11 = up.y, m12 = f.y;
    const float m20 = right.z, m21 = up.z, m22 = f.z;
    Quat q;
    const float trace = m00 + m11 + m22;
    // The branch taken divides by a component that is not near zero. Facing +x gives trace 1, s
    // about 2.83 and y = w = 0.707.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quat SphericalBlend(Quat a, Quat b, float t) {
    t = Clamp01(t);
    float cosTheta = QuatDot(a, b);
    // A quaternion and its negative are the same rotation; flipping b picks the shorter way round.
    if (cosTheta < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    float wa, wb;
    // Nearly equal rotations make sinTheta almost zero, so linear weights are used and the final
    // normalising restores unit length.
    if (cosTheta > 0.9995f) {
        wa = 1 - t;
        wb = t;
    } else {
        const float theta = std::acos(std::min(cosTheta, 1.0f));
        const float sinTheta = std::sin(theta);
        wa = std::sin((1 - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

float RotationAngle(Quat a, Quat b) {
    // The absolute value treats q and -q as one rotation, and the cap keeps rounding from pushing
    // acos out of its range.
    const float d = std::min(std::fabs(QuatDot(a.Normalized(), b.Normalized())), 1.0f);
    return d > 1.0f - 1e-7f ? 0.0f : std::acos(d) * 2.0f * kRadToDeg;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Blend(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Blend(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }

float BlendAngle(float a, float b, float t) {
    // Goes the short way round: 350 to 10 differs by -340, which becomes 20, so halfway is 360.
    // The result is not wrapped.
    float delta = std::fmod(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    return a + delta * Clamp01(t);
}

Vec3 Normalized(Vec3 v) {
    const float len = v.Length();
    if (len <= kReachedDistance) return Vec3::Zero();
    return v / len;
}

float RoundHalfEven(float x) { return std::nearbyint(x); }  // default rounding mode: ties to even

bool PositionsEqual(Vec3 a, Vec3 b) { return (a - b).SquaredLength() < kReachedDistance * kReachedDistance; }

}  // namespace tiltyard
