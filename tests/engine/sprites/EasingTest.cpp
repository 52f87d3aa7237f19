// The easing curves: the fallbacks outside the table, the ends of every curve, the points where
// the curves are known, the interpolators as the same curves, and the cubic Bézier.

#include "engine/sprites/CubicBezier2D.h"
#include "engine/sprites/Easing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

using namespace Kesto;

TEST(Easing, TypesOutsideTheTableTakeTheFallbacks) {
    // Type numbers start at 1, so 0 is just below the table. The extreme values would expose a
    // range check that overflows while shifting the type to an index.
    for (int32_t type : {0, 31, -1, INT_MIN, INT_MAX}) {
        EXPECT_EQ(getEasingFunction(type), &easeIdentity) << type;
        EXPECT_EQ(getEasingInterpolator(type), &easeLinear) << type;
    }
    EXPECT_FLOAT_EQ(getEasingFunction(31)(0.3f), 0.3f);
    // The linear fallback gives 2 + (6 - 2) * 0.25 = 3.
    EXPECT_FLOAT_EQ(getEasingInterpolator(-1)(2.0f, 6.0f, 0.25f), 3.0f);
}

TEST(Easing, EveryCurveRunsFromZeroToOneButTheExponentialOnes) {
    for (int32_t type = 1; type <= kEaseTypeCount; ++type) {
        // These three miss at least one of their ends by a small amount, so their exact end values
        // are checked after the loop.
        if (type == kEaseExpoIn || type == kEaseExpoOut || type == kEaseExpoInOut) continue;
        const EasingFunction f = getEasingFunction(type);
        const EasingInterpolator lerp = getEasingInterpolator(type);
        EXPECT_NEAR(f(0.0f), 0.0f, 1e-5f) << type;
        EXPECT_NEAR(f(1.0f), 1.0f, 1e-5f) << type;
        // The range of 4 scales a curve's error: 1e-5 in the curve becomes 4e-5 here, which the
        // wider tolerance admits.
        EXPECT_NEAR(lerp(2.0f, 6.0f, 0.0f), 2.0f, 1e-4f) << type;
        EXPECT_NEAR(lerp(2.0f, 6.0f, 1.0f), 6.0f, 1e-4f) << type;
    }
    // The exponential curves stop at 2^-10 instead of 0: the in curve starts at 1/1024, the out
    // curve ends at 1 - 1/1024 = 0.999023, and the in-out curve starts at half of 1/1024.
    EXPECT_FLOAT_EQ(getEasingFunction(kEaseExpoIn)(0.0f), 1.0f / 1024.0f);
    EXPECT_NEAR(getEasingFunction(kEaseExpoOut)(1.0f), 0.999023f, 1e-6f);
    EXPECT_NEAR(getEasingFunction(kEaseExpoInOut)(0.0f), 0.5f / 1024.0f, 1e-7f);
}

TEST(Easing, KnownPointsOfTheCurves) {
    // The largest floats below the two joints, so that they fall in the piece before each joint
    // while 0.45f and 0.55f themselves belong to the piece after it. The step at 0.45, from 0.0513
    // to 0.0592, is far larger than the tolerance of 5e-4.
    const float before45 = std::nextafter(0.45f, 0.0f);
    const float before55 = std::nextafter(0.55f, 0.0f);
    const struct {
        int32_t type;
        float t;
        float expected;
        float tolerance;
    } cases[] = {
        {kEaseQuadIn, 0.5f, 0.25f, 1e-6f},
        {kEaseSineOut, 0.5f, 0.70710678f, 1e-6f},
        {kEaseQuadInOut, 0.25f, 0.125f, 1e-6f},
        {kEaseQuadInOut, 0.75f, 0.875f, 1e-6f},
        {kEaseCubicInOut, 0.5f, 0.5f, 1e-6f},
        {kEaseCircOut, 0.5f, 0.8660254f, 1e-6f},
        // The elastic in-out pieces do not join: steps at 0.45 and 0.55.
        {kEaseElasticInOut, before45, 0.0513f, 5e-4f},
        {kEaseElasticInOut, 0.45f, 0.0592f, 5e-4f},
        {kEaseElasticInOut, before55, 0.9408f, 5e-4f},
        {kEaseElasticInOut, 0.55f, 0.9487f, 5e-4f},
        // The back curves leave [0, 1] by about 0.1.
        {kEaseBackIn, 0.42f, -0.1f, 1e-3f},
        {kEaseBackOut, 0.58f, 1.1f, 1e-3f},
        {kEaseBackInOut, 0.5f, 0.5f, 1e-6f},
        // The bounce returns to 0 between its bumps.
        {kEaseBounceIn, 2.0f / 7.0f, 0.0f, 1e-6f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(getEasingFunction(c.type)(c.t), c.expected, c.tolerance) << "type " << c.type << " at " << c.t;
    }
}

TEST(Easing, EachInterpolatorFollowsItsCurve) {
    for (int32_t type = 1; type <= kEaseTypeCount; ++type) {
        for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
            const float f = getEasingFunction(type)(t);
            // The range from -2 to 3 spans 5 and crosses zero. For the quadratic in curve at 0.5,
            // f is 0.25 and the result is -2 + 1.25 = -0.75. The exponential types are included
            // here.
            EXPECT_NEAR(getEasingInterpolator(type)(-2.0f, 3.0f, t), -2.0f + 5.0f * f, 1e-5f) << type << " at " << t;
        }
    }
}

TEST(CubicBezier, EndsAtItsOuterPointsAndStartsAtZero) {
    CubicBezier2D zero;
    for (float t : {-1.0f, 0.3f, 2.0f}) {
        // Filled with 5 so that an evaluate that returned true without writing its output would be
        // noticed.
        Vector2 out{5.0f, 5.0f};
        EXPECT_TRUE(zero.evaluate(out, t));
        EXPECT_EQ(out, Vector2(0.0f, 0.0f)) << t;
    }
    CubicBezier2D curve;
    curve.setControlPoint(0, 1.0f, 2.0f);
    curve.setControlPoint(1, 3.0f, 8.0f);
    curve.setControlPoint(2, 5.0f, -4.0f);
    curve.setControlPoint(3, 9.0f, 6.0f);
    curve.setControlPoint(4, 100.0f, 100.0f); // no such point: ignored
    // At 0.5 the four points weigh 1, 3, 3 and 1 eighths, which gives x = 34 / 8 = 4.25 and y = 20
    // / 8 = 2.5. The ends give the outer points exactly, without any share of the inner ones.
    const struct {
        float t;
        Vector2 expected;
    } cases[] = {
        {0.0f, {1.0f, 2.0f}},
        {1.0f, {9.0f, 6.0f}},
        {0.5f, {(1.0f + 9.0f + 15.0f + 9.0f) / 8.0f, (2.0f + 24.0f - 12.0f + 6.0f) / 8.0f}},
    };
    for (const auto& c : cases) {
        Vector2 out;
        ASSERT_TRUE(curve.evaluate(out, c.t));
        EXPECT_FLOAT_EQ(out.x, c.expected.x) << c.t;
        EXPECT_FLOAT_EQ(out.y, c.expected.y) << c.t;
    }
}
