#pragma once
// Scalar and point easing helpers: stepping towards a target and remapping between ranges.

#include "engine/core/math/Vector2.h"

namespace Kesto {

// target when reached or closer than maxStep, else one step of maxStep towards it.
float moveTowards(float current, float target, float maxStep);
// from + (to - from)(t - a)/(b - a), unclamped.
float lerpByRange(float from, float to, float a, float b, float t);
Vector2 lerpPointByRange(const Vector2& p0, const Vector2& p1, float a, float b, float t);
// Maps t from [in0, in1] to [out0, out1], clamped to the ends (either range direction).
float remapClamped(float out0, float out1, float in0, float in1, float t);
Vector2 remapClampedVector2(const Vector2& p0, const Vector2& p1, float a, float b, float t);
// a * (b / a)^((t - c)/(d - c)).
float expInterpolate(float a, float b, float c, float d, float t);

} // namespace Kesto
