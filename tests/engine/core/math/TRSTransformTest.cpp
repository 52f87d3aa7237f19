/*
 * Checks splitting a matrix into translation, rotation and scale, and the transform that holds
 * both forms. A setter or assignment may leave one form out of date, and the getter that needs it
 * rebuilds it on demand. The validity flags are therefore read before and after such a getter, and
 * the order of the calls in these tests matters.
 */
#include <gtest/gtest.h>

#include "engine/core/math/TRSTransform.h"
#include "tests/engine/core/math/MathTestUtil.h"

using namespace Kesto;
using KestoTest::expectNear;

namespace {

TEST(DecomposeTest, BothSolutionsDescribeTheSameRotation) {
    const Matrix44 m = Matrix44::makeRotationX(30) * Matrix44::makeRotationY(40) * Matrix44::makeRotationZ(50);
    struct Case {
        bool first;
        Vector3 rotation;
    };
    // The same rotation has a second set of angles: x - 180, 180 - y, z - 180. From (30, 40, 50)
    // that gives (-150, 140, -130).
    const Case cases[] = {{true, {30, 40, 50}}, {false, {-150, 140, -130}}};
    for (const Case& c : cases) {
        TransformComponents tc;
        decompose(tc, m, c.first, true);
        expectNear(tc.rotation, c.rotation, 1e-3f);
        expectNear(tc.scale, {1, 1, 1});
        expectNear(tc.toMatrix(), m);
    }
}

TEST(DecomposeTest, RoundTripsThroughMakeTRSInBothOrders) {
    struct Case {
        Vector3 t, r, s;
        bool xyz;
    };
    // The y angles stay within 90 degrees either way, so the first solution gives back the input
    // angles. The one negative scale is on x, where decompose puts a mirroring.
    const Case cases[] = {
        {{1, 2, 3}, {10, -20, 30}, {2, 3, 4}, true},
        {{-4, 0, 9}, {-70, 15, 160}, {0.5f, 1, 2}, false},
        {{0, 0, 0}, {0, 0, 0}, {-2, 1, 1}, true},
        {{5, 5, 5}, {45, 0, -45}, {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        const Matrix44 m = Matrix44::makeTRS(c.t, c.r, c.s, c.xyz);
        TransformComponents tc;
        decompose(tc, m, true, c.xyz);
        EXPECT_EQ(tc.xyzOrder, c.xyz);
        expectNear(tc.translation, c.t);
        expectNear(tc.rotation, c.r, 1e-3f);
        expectNear(tc.scale, c.s);
        expectNear(tc.toMatrix(), m);
    }
}

// At a pitch of 90 degrees the x and z turns act about the same line, so only their combination
// can be recovered. x is set to 0 and z carries the rest; the input angles 25 and 40 do not come
// back, so the rebuilt matrix is compared instead.
TEST(DecomposeTest, GimbalLockGivesFiniteAnglesThatRebuildTheMatrix) {
    for (bool xyz : {true, false}) {
        for (float pitch : {90.0f, -90.0f}) {
            const Matrix44 m = Matrix44::makeTRS({}, {25, pitch, 40}, {1, 1, 1}, xyz);
            TransformComponents tc;
            decompose(tc, m, true, xyz);
            EXPECT_TRUE(std::isfinite(tc.rotation.x) && std::isfinite(tc.rotation.z));
            EXPECT_EQ(tc.rotation.x, 0.0f);
            expectNear(tc.toMatrix(), m, 1e-3f);
        }
    }
}

TEST(TRSTransformTest, NewTransformIsIdentity) {
    TRSTransform t;
    EXPECT_EQ(t.getMatrix(), Matrix44());
    expectNear(t.getScale(), {1, 1, 1});
    EXPECT_TRUE(t.areComponentsValid());
    EXPECT_TRUE(t.isMatrixValid());
}

TEST(TRSTransformTest, MirroredMatrixDecomposesWithTheSignOnX) {
    TRSTransform t;
    t.setMatrix(Matrix44::makeScaleXYZ(-2, 1, 1));
    // setMatrix only marks the components as out of date; getScale below does the decomposing and
    // makes them valid again.
    EXPECT_FALSE(t.areComponentsValid());
    expectNear(t.getScale(), {-2, 1, 1});
    expectNear(t.getRotation(), {0, 0, 0});
    EXPECT_TRUE(t.areComponentsValid());
}

TEST(TRSTransformTest, RotationSetterInvalidatesTheMatrix) {
    TRSTransform t;
    t.setRotationZ(90);
    EXPECT_FALSE(t.isMatrixValid());
    expectNear(t.getMatrix().transformPoint({1, 0, 0}), {0, 1, 0});
    EXPECT_TRUE(t.isMatrixValid());
}

TEST(TRSTransformTest, TranslationSettersWriteOnlyValidForms) {
    TRSTransform t;
    t.setMatrix(Matrix44::makeRotationZ(90));
    // Only the matrix is valid here, so x goes straight into its element 3, the translation's
    // place in the first row, and no decomposition is triggered.
    t.setX(5);
    EXPECT_FLOAT_EQ(t.getMatrix()[3], 5.0f);
    EXPECT_FALSE(t.areComponentsValid());
    EXPECT_FLOAT_EQ(t.getX(), 5.0f);
    expectNear(t.getRotation(), {0, 0, 90}, 1e-3f);
    // Asked again after getRotation has decomposed the matrix: the new x must survive that.
    EXPECT_FLOAT_EQ(t.getX(), 5.0f);
}

TEST(TRSTransformTest, MovesAlongAxesAndLocally) {
    TRSTransform t;
    t.setScaleX(3);
    t.setX(1);
    // The distance is multiplied by the x scale: 1 + 2 * 3 = 7.
    EXPECT_FLOAT_EQ(t.moveX(2), 7.0f);
    EXPECT_FLOAT_EQ(t.getX(), 7.0f);

    TRSTransform local;
    local.setRotationZ(90);
    local.setTranslation(1, 1, 1);
    // The local offset is turned first: (2, 0, 0) becomes (0, 2, 0), which is added to (1, 1, 1).
    expectNear(local.translateLocal(2, 0, 0), {1, 3, 1});
    expectNear(local.getMatrix().getTranslation(), {1, 3, 1});

    TRSTransform copy;
    copy.assign(local);
    // The source's matrix was just built, yet the copy starts without a valid one and builds its
    // own when asked.
    EXPECT_FALSE(copy.isMatrixValid());
    expectNear(copy.getMatrix(), local.getMatrix());
}

} // namespace
