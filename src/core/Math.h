#pragma once
#include "core/Quat.h"
#include "core/Rgba.h"
#include "core/Vec3.h"

namespace tiltyard {

// Distances at or below this count as "reached" for movers.
inline constexpr float kReachedDistance = 0.00001f;
// Degrees to radians and back.
inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
inline constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

Vec3 StepTowards(Vec3 from, Vec3 to, float maxStep);
// Forward (+z) along dir, world up kept. A zero (or vertical) direction has no heading, so
// `keep` is returned instead of a broken rotation.
Quat FacingRotation(Vec3 dir, Quat keep = Quat::Identity());
Quat SphericalBlend(Quat a, Quat b, float t);
float RotationAngle(Quat a, Quat b);
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Blend(float a, float b, float t);
Vec3 Blend(Vec3 a, Vec3 b, float t);
float BlendAngle(float a, float b, float t);
Vec3 Normalized(Vec3 v);
float RoundHalfEven(float x);
bool PositionsEqual(Vec3 a, Vec3 b);

}  // namespace tiltyard
