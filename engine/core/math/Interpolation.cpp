/*
 * Steps values towards targets and remaps them between ranges; the Vector2 versions apply the
 * scalar function to each coordinate.
 */
#include "engine/core/math/Interpolation.h"

#include <cmath>

namespace Kesto {

float moveTowards(float current, float target, float maxStep) {
    const float diff = target - current;
    // The last step lands exactly on the target: from 0 to 10 by 3 gives 3, 6, 9, 10.
    if (diff == 0.0f || std::fabs(diff) < maxStep) return target;
    return current + (diff > 0.0f ? maxStep : -maxStep);
}

// Requires a and b to differ, since their difference is the divisor.
float lerpByRange(float from, float to, float a, float b, float t) { return from + (to - from) * (t - a) / (b - a); }

Vector2 lerpPointByRange(const Vector2& p0, const Vector2& p1, float a, float b, float t) {
    return {lerpByRange(p0.x, p1.x, a, b, t), lerpByRange(p0.y, p1.y, a, b, t)};
}

float remapClamped(float out0, float out1, float in0, float in1, float t) {
    if (in1 > in0) {
        if (t <= in0) return out0;
        if (t >= in1) return out1;
    } else {
        // Handles descending and zero-width input ranges; with equal ends one of these tests
        // returns before the division. Mapping 10..0 to 0..1 turns 2.5 into 0.75.
        if (t <= in1) return out1;
        if (t >= in0) return out0;
    }
    return lerpByRange(out0, out1, in0, in1, t);
}

Vector2 remapClampedVector2(const Vector2& p0, const Vector2& p1, float a, float b, float t) {
    return {remapClamped(p0.x, p1.x, a, b, t), remapClamped(p0.y, p1.y, a, b, t)};
}

float expInterpolate(float a, float b, float c, float d, float t) { return a * std::pow(b / a, (t - c) / (d - c)); }

} // namespace Kesto
