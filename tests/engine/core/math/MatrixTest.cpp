/*
 * Pins down the matrix conventions that other math code relies on: points are columns, so the
 * right-hand factor acts first, angles are in degrees, and positive turns go x to y, y to z and z
 * to x. Further tests cover inverses, the global world axes and the 2D matrix. The test that
 * changes the world axes must set them back to 0, 2, 4 before it ends.
 */
#include <gtest/gtest.h>

#include "engine/core/math/Matrix23.h"
#include "engine/core/math/Matrix44.h"
#include "tests/engine/core/math/MathTestUtil.h"

using namespace Kesto;
using KestoTest::expectNear;

namespace {

struct PointCase {
    const char* name;
    Matrix44 matrix;
    Vector3 in;
    Vector3 out;
};

TEST(Matrix44Test, BuildersMapPointsByTheEngineConventions) {
    // Examples: scale, rotate, move takes (1, 0, 0) to (2, 0, 0), then (0, 2, 0), then (10, 2, 0).
    // The axes are the images of x, y and z, so (1, 2, 3) gives 1 * (0, 1, 0) + 2 * (-1, 0, 0) + 3
    // * (0, 0, 1) = (-2, 1, 3). The orthographic view looks along -z, with near and far given as
    // positive distances: z = -11 maps to 1 and the midpoint -6 to 0.
    const PointCase cases[] = {
        {"translation", Matrix44::makeTranslation({1, 2, 3}), {1, 1, 1}, {2, 3, 4}},
        {"scale", Matrix44::makeScale({2, 3, 4}), {1, 1, 1}, {2, 3, 4}},
        {"scaleXYZ", Matrix44::makeScaleXYZ(-1, 1, 0.5f), {2, 2, 2}, {-2, 2, 1}},
        {"rotX 90: y to z", Matrix44::makeRotationX(90), {0, 1, 0}, {0, 0, 1}},
        {"rotY 90: z to x", Matrix44::makeRotationY(90), {0, 0, 1}, {1, 0, 0}},
        {"rotZ 90: x to y", Matrix44::makeRotationZ(90), {1, 0, 0}, {0, 1, 0}},
        {"TRS z 90", Matrix44::makeTRS({0, 0, 0}, {0, 0, 90}, {1, 1, 1}, false), {1, 0, 0}, {0, 1, 0}},
        {"TRS scale then rotate then move", Matrix44::makeTRS({10, 0, 0}, {0, 0, 90}, {2, 1, 1}, true), {1, 0, 0}, {10, 2, 0}},
        {"from axes", Matrix44::makeFromAxes({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), {1, 2, 3}, {-2, 1, 3}},
        {"ortho centre", Matrix44::makeOrtho(0, 100, 0, 50, 1, 11), {50, 25, -6}, {0, 0, 0}},
        {"ortho corner", Matrix44::makeOrtho(0, 100, 0, 50, 1, 11), {100, 50, -11}, {1, 1, 1}},
    };
    for (const PointCase& c : cases) {
        // expectNear reports lines inside the helper, so the trace is what tells which case
        // failed.
        SCOPED_TRACE(c.name);
        expectNear(c.matrix.transformPoint(c.in), c.out);
    }
}

TEST(Matrix44Test, RotationOrderFlagChoosesTheComposition) {
    const Matrix44 zyx = Matrix44::makeTRS({}, {90, 90, 0}, {1, 1, 1}, false);
    const Matrix44 xyz = Matrix44::makeTRS({}, {90, 90, 0}, {1, 1, 1}, true);
    // Without the flag x turns first and z last; with it z turns first and x last.
    expectNear(zyx, Matrix44::makeRotationZ(0) * Matrix44::makeRotationY(90) * Matrix44::makeRotationX(90));
    expectNear(xyz, Matrix44::makeRotationX(90) * Matrix44::makeRotationY(90) * Matrix44::makeRotationZ(0));
    float diff = 0.0f;
    for (int i = 0; i < 16; ++i) diff += std::fabs(zyx[i] - xyz[i]);
    // Confirms that these angles tell the two orders apart; with a turn about a single axis both
    // would give the same matrix.
    EXPECT_GT(diff, 1.0f);
}

TEST(Matrix44Test, InversesAndDeterminant) {
    Matrix44 rigid = Matrix44::makeRotationZ(30);
    rigid.setTranslation(1.0f, 2.0f, 3.0f);
    // Despite its name this undoes the translation as well, since the product is the full
    // identity. It relies on a rotation without scale; the general matrix below needs inverse().
    expectNear(rigid.transposed3x3() * rigid, Matrix44());
    expectNear(rigid * rigid.transposed3x3(), Matrix44());

    const Matrix44 general = Matrix44::makeTRS({4, -2, 7}, {10, 20, 30}, {2, 3, 0.5f}, true);
    expectNear(general.inverse() * general, Matrix44());
    // Rotation and translation leave the determinant alone, so it is the product of the scales: 2
    // * 3 * 0.5.
    EXPECT_NEAR(general.determinant(), 3.0f, 1e-4f);
    EXPECT_NEAR(Matrix44::makeScaleXYZ(-1, 2, 3).determinant(), -6.0f, 1e-6f);
    expectNear(general.getScale(), {2, 3, 0.5f});
    expectNear(Matrix44::makeTranslation({1, 2, 3}) * Matrix44::makeTranslation({-1, -2, -3}), Matrix44());
}

TEST(Matrix44Test, RawTranslationKeepsTheBitPattern) {
    Matrix44 m;
    // Unsigned arguments pick the overload that stores the bits unchanged: 0x3f800000 is the float
    // 1. Converting the number instead would give about 1.07e9, hence the tolerance of 0 below.
    m.setTranslation(0x3f800000u, 0x40000000u, 0xbf800000u);
    expectNear(m.getTranslation(), {1.0f, 2.0f, -1.0f}, 0.0f);
}

TEST(Matrix44Test, WorldAxesAndTheirMirroring) {
    setWorldAxes(0, 2, 4);
    EXPECT_EQ(getWorldAxes(), Matrix44());
    EXPECT_FALSE(isWorldMirrored());
    // Exchanging two axes is a reflection, which reverses handedness.
    setWorldAxes(0, 4, 2);
    EXPECT_TRUE(isWorldMirrored());
    expectNear(getWorldAxes().transformPoint({1, 2, 3}), {1, 3, 2});
    setWorldAxes(0, 9, 4); // an unknown code is the zero axis: degenerate, counted as mirrored
    EXPECT_TRUE(isWorldMirrored());
    setWorldAxes(0, 2, 4);
}

TEST(Vector3Test, AnyPerpendicularIsNeverZeroForAnAxis) {
    const Vector3 inputs[] = {{1, 2, 3}, {0, 0, 5}, {2, 0, 0}, {0, 3, 0}, {0, -1, 0}};
    for (const Vector3& v : inputs) {
        const Vector3 p = Vector3::anyPerpendicular(v);
        EXPECT_NEAR(p.dot(v), 0.0f, 1e-6f);
        EXPECT_GT(p.length(), 0.0f);
    }
    // The usual answer is (z, 0, -x). It would be zero for a vector along y, which is why the
    // inputs above include both y directions.
    expectNear(Vector3::anyPerpendicular({1, 2, 3}), {3, 0, -1});
}

TEST(Matrix23Test, RotationScaleAndInverse) {
    const Matrix23 m = Matrix23::makeRotationScale({5, 6}, {2, 3}, 90);
    // Scaled to (2, 0), turned to (0, 2), then moved by (5, 6).
    expectNear(m.transform({1, 0}), {5, 8});
    expectNear(m.transform({0, 1}), {2, 6});
    const Matrix23 id = m.inverse() * m;
    expectNear(id.transform({7, -3}), {7, -3});
    expectNear(m.inverse().transform(m.transform({1.5f, -2.0f})), {1.5f, -2.0f});
}

} // namespace
