#pragma once
// Easing curves: thirty shapes of a progress value t (normally 0 to 1), each as a normalised
// function f(t), which starts at 0 and ends at 1, and as an interpolator from + (to - from) f(t).
// Animations store a curve's type number and fetch its functions here; a number outside 1..30
// gives the identity and plain linear interpolation. No curve clamps t.

#include <cstdint>

namespace Kesto {

using EasingFunction = float (*)(float t);
using EasingInterpolator = float (*)(float from, float to, float t);

// The curve type numbers of data.
enum EasingType : int32_t {
    kEaseSineIn = 1,
    kEaseQuadIn,
    kEaseCubicIn,
    kEaseQuartIn,
    kEaseQuintIn,
    kEaseExpoIn,
    kEaseSineOut,
    kEaseQuadOut,
    kEaseCubicOut,
    kEaseQuartOut,
    kEaseQuintOut,
    kEaseExpoOut,
    kEaseSineInOut,
    kEaseQuadInOut,
    kEaseCubicInOut,
    kEaseQuartInOut,
    kEaseQuintInOut,
    kEaseExpoInOut,
    kEaseCircIn,
    kEaseCircOut,
    kEaseCircInOut,
    kEaseBackIn,
    kEaseBackOut,
    kEaseBackInOut,
    kEaseElasticIn,
    kEaseElasticOut,
    kEaseElasticInOut,
    kEaseBounceIn,
    kEaseBounceOut,
    kEaseBounceInOut,
    kEaseTypeCount = kEaseBounceInOut,
};

// t unchanged: the curve of every type outside 1..30.
float easeIdentity(float t);
// from + (to - from) t: the interpolator of every type outside 1..30.
float easeLinear(float from, float to, float t);

// The normalised curve of the type (easeIdentity outside 1..30).
EasingFunction getEasingFunction(int32_t type);
// The interpolator of the type (easeLinear outside 1..30).
EasingInterpolator getEasingInterpolator(int32_t type);
// The cubic in-out interpolator (type kEaseCubicInOut) by name.
float easeInOutCubicLerp(float from, float to, float t);

} // namespace Kesto
