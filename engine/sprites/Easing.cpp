/*
 * Provides the easing curves, which map a progress t, normally 0 to 1, to an eased factor, and
 * interpolators that apply a curve between two values. Two tables built at compile time hold a
 * curve and an interpolator for each type, and both are indexed by the type number less 1. The
 * getters fall back to the linear form for a type outside the tables. No curve clamps t, so
 * keeping it in range is up to the caller.
 */
#include "engine/sprites/Easing.h"

#include <array>
#include <cmath>
#include <utility>

namespace Kesto {

namespace {

// The constants as the curves hold them, in single precision.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kBack = 1.70158f;
// Has to stay kBack + 1: backIn(1) is this minus kBack, which must give 1.
constexpr float kBackPlusOne = 2.70158f;

float pow4(float x) { return x * x * x * x; }
float pow5(float x) { return x * x * x * x * x; }

float sineIn(float t) { return 1.0f - std::cos(t * kHalfPi); }
float quadIn(float t) { return t * t; }
float cubicIn(float t) { return t * t * t; }
float quartIn(float t) { return pow4(t); }
float quintIn(float t) { return pow5(t); }
// Starts at 2^-10, about 0.001, rather than at 0, and reaches 1 exactly at t = 1. expoOut mirrors
// it and ends at about 0.999.
float expoIn(float t) { return exp2f(10.0f * (t - 1.0f)); }
float sineOut(float t) { return std::sin(t * kHalfPi); }
float quadOut(float t) { return -t * (t - 2.0f); }
float cubicOut(float t) {
    const float s = t - 1.0f;
    return s * s * s + 1.0f;
}
float quartOut(float t) { return 1.0f - pow4(t - 1.0f); }
float quintOut(float t) { return pow5(t - 1.0f) + 1.0f; }
float expoOut(float t) { return 1.0f - exp2f(-10.0f * t); }
float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1.0f); }
// The in-out curves double t and run the in form below u = 1 and its mirror image above. Here t =
// 0.25 gives 0.125 and t = 0.75 gives 0.875.
float quadInOut(float t) {
    const float u = 2.0f * t;
    return u < 1.0f ? 0.5f * u * u : -0.5f * ((u - 1.0f) * (u - 3.0f) - 1.0f);
}
float cubicInOut(float t) {
    const float u = 2.0f * t;
    if (u < 1.0f) return 0.5f * u * u * u;
    const float s = u - 2.0f;
    return 0.5f * (s * s * s + 2.0f);
}
float quartInOut(float t) {
    const float u = 2.0f * t;
    return u < 1.0f ? 0.5f * pow4(u) : 0.5f * (2.0f - pow4(u - 2.0f));
}
float quintInOut(float t) {
    const float u = 2.0f * t;
    return u < 1.0f ? 0.5f * pow5(u) : 0.5f * (pow5(u - 2.0f) + 2.0f);
}
float expoInOut(float t) {
    const float u = 2.0f * t;
    return u < 1.0f ? 0.5f * exp2f(10.0f * (u - 1.0f)) : 0.5f * (2.0f - exp2f(-10.0f * (u - 1.0f)));
}
// The root needs t within -1 to 1; beyond that the result is NaN. The other two circle curves have
// such limits as well.
float circIn(float t) { return 1.0f - sqrtf(1.0f - t * t); }
float circOut(float t) {
    const float s = t - 1.0f;
    return sqrtf(1.0f - s * s);
}
float circInOut(float t) {
    const float u = 2.0f * t;
    if (u < 1.0f) return 0.5f * (1.0f - sqrtf(1.0f - u * u));
    const float s = u - 2.0f;
    return 0.5f * (sqrtf(1.0f - s * s) + 1.0f);
}
float backIn(float t) { return t * t * (kBackPlusOne * t - kBack); }
float backOut(float t) {
    const float s = t - 1.0f;
    return s * s * (kBackPlusOne * s + kBack) + 1.0f;
}
// The in-out back curve overshoots by 2.5: 7 = 2 (2.5 + 1).
float backInOut(float t) {
    // Negative at first, which is the pull back below the start. Both halves give 0.5 at t = 0.5,
    // so they join.
    if (t < 0.5f) return 2.0f * t * t * (7.0f * t - 2.5f);
    const float s = t - 1.0f;
    return 2.0f * s * s * (7.0f * s + 2.5f) + 1.0f;
}
// The 4.5 half-waves make the sine 1 at t = 1, so the curve ends on 1.
float elasticIn(float t) { return pow4(t) * std::sin(4.5f * kPi * t); }
float elasticOut(float t) {
    const double factor = static_cast<double>(pow4(t - 1.0f)) * static_cast<double>(std::cos(4.5f * kPi * t));
    return static_cast<float>(1.0 - factor);
}
// The three pieces do not join exactly (small steps at 0.45 and 0.55).
float elasticInOut(float t) {
    // At 0.45 the value steps from about 0.051 to 0.059.
    if (t < 0.45f) return 8.0f * pow4(t) * std::sin(9.0f * kPi * t);
    if (t < 0.55f) return 0.5f + 0.75f * std::sin(4.0f * kPi * t);
    return 1.0f + 8.0f * pow4(t - 1.0f) * std::sin(-9.0f * kPi * t);
}
// The absolute value folds the sine into bounces that touch 0 at t = 2/7, 4/7 and 6/7.
float bounceIn(float t) { return exp2f(6.0f * (t - 1.0f)) * std::fabs(std::sin(3.5f * kPi * t)); }
float bounceOut(float t) { return 1.0f - exp2f(-6.0f * t) * std::fabs(std::cos(3.5f * kPi * t)); }
float bounceInOut(float t) {
    if (t < 0.5f) return 8.0f * exp2f(8.0f * (t - 1.0f)) * std::fabs(std::sin(7.0f * kPi * t));
    return 1.0f - 8.0f * exp2f(-8.0f * t) * std::fabs(std::sin(7.0f * kPi * t));
}

// The curve is a template argument, so each one gets a plain function that fits the interpolator
// table.
template <EasingFunction F>
float interpolate(float from, float to, float t) {
    return from + (to - from) * F(t);
}

// Equal to from + (to - from) * sineIn(t) with the terms gathered, so it takes one cosine and no
// separate factor.
float sineInInterpolate(float from, float to, float t) { return (from - to) * std::cos(t * kHalfPi) + to; }

// The position is the type number less 1, so the order must follow the type constants. A missing
// entry would still compile and leave a null pointer at the end.
constexpr std::array<EasingFunction, kEaseTypeCount> kFunctions = {
    sineIn,
    quadIn,
    cubicIn,
    quartIn,
    quintIn,
    expoIn,
    sineOut,
    quadOut,
    cubicOut,
    quartOut,
    quintOut,
    expoOut,
    sineInOut,
    quadInOut,
    cubicInOut,
    quartInOut,
    quintInOut,
    expoInOut,
    circIn,
    circOut,
    circInOut,
    backIn,
    backOut,
    backInOut,
    elasticIn,
    elasticOut,
    elasticInOut,
    bounceIn,
    bounceOut,
    bounceInOut,
};

template <size_t... I>
constexpr std::array<EasingInterpolator, kEaseTypeCount> makeInterpolators(std::index_sequence<I...>) {
    return {interpolate<kFunctions[I]>...};
}

// Fills the table from kFunctions, then puts the hand-written sine-in version in its slot.
constexpr std::array<EasingInterpolator, kEaseTypeCount> kInterpolators = [] {
    auto table = makeInterpolators(std::make_index_sequence<kEaseTypeCount>());
    table[kEaseSineIn - 1] = sineInInterpolate;
    return table;
}();

bool inTable(int32_t type) { return type >= 1 && type <= kEaseTypeCount; }

} // namespace

float easeIdentity(float t) { return t; }

float easeLinear(float from, float to, float t) { return from + (to - from) * t; }

// Type 2 takes entry 1, quadIn; type 0, negative types and those past the end get the identity, so
// the result can be called without a check.
EasingFunction getEasingFunction(int32_t type) {
    return inTable(type) ? kFunctions[static_cast<size_t>(type - 1)] : easeIdentity;
}

EasingInterpolator getEasingInterpolator(int32_t type) {
    return inTable(type) ? kInterpolators[static_cast<size_t>(type - 1)] : easeLinear;
}

float easeInOutCubicLerp(float from, float to, float t) {
    // Weighted so that t = 1 lands on to exactly (and t = 0 on from).
    const float e = cubicInOut(t);
    // With from = 1e8 and to = 1, from + (to - from) would round to 0 in single precision; this
    // form gives 1.
    return from * (1.0f - e) + to * e;
}

} // namespace Kesto
