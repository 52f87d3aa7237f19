/*
 * Checks boxes, spheres, planes and view frustums: how they move under a matrix, how they are
 * written to and read from a byte stream, and how a frustum's corners and planes are laid out.
 * Perspective frustums also depend on the global world axes, which the last test changes and puts
 * back.
 */
#include <gtest/gtest.h>

#include "engine/core/math/BoundingBox.h"
#include "engine/core/math/Frustum.h"
#include "tests/engine/core/geometry/MemoryStream.h"
#include "tests/engine/core/math/MathTestUtil.h"

using namespace Kesto;
using KestoTest::expectNear;

namespace {

using KestoTest::MemoryStream;

TEST(BoundingBoxTest, TransformGivesTheBoxAroundTheTransformedBox) {
    BoundingBox box{{-1, -2, -3}, {1, 2, 3}};
    // The right-hand matrix acts first: the turn maps (x, y) to (-y, x), so x spans -2 to 2 and y
    // spans -1 to 1, and the move then takes x to 8 to 12.
    box.transform(Matrix44::makeTranslation({10, 0, 0}) * Matrix44::makeRotationZ(90));
    expectNear(box.min, {8, -1, -3});
    expectNear(box.max, {12, 1, 3});

    BoundingBox scaled{{0, 0, 0}, {1, 1, 1}};
    // A negative scale swaps the ends: x runs from 0 to -2, and the result must still have min
    // below max.
    scaled.transform(Matrix44::makeScaleXYZ(-2, 1, 1));
    expectNear(scaled.min, {-2, 0, 0});
    expectNear(scaled.max, {0, 1, 1});
}

TEST(BoundingBoxTest, BoxAndSphereStreamRoundTrip) {
    MemoryStream stream;
    BoundingBox box{{-1, -2, -3}, {4, 5, 6}};
    BoundingSphere sphere{{7, 8, 9}, 2.5f};
    ASSERT_TRUE(box.serialize(stream));
    ASSERT_TRUE(sphere.serialize(stream));
    // Six floats for the box and four for the sphere, with no padding or header: 24 + 16 bytes.
    EXPECT_EQ(stream.m_bytes.size(), 40u);

    // Rewinds and switches direction; serialize then reads with the same calls, in the same order
    // as they were written.
    stream.startReading();
    BoundingBox box2;
    BoundingSphere sphere2;
    ASSERT_TRUE(box2.serialize(stream));
    ASSERT_TRUE(sphere2.serialize(stream));
    EXPECT_EQ(box2, box);
    EXPECT_EQ(sphere2, sphere);
    EXPECT_FALSE(sphere2.serialize(stream)); // past the end
}

TEST(PlaneTest, FromPointsAndTransform) {
    Plane p = Plane::fromPoints({0, 0, 5}, {1, 0, 5}, {0, 1, 5});
    // With A - C = (0, -1, 0) and B - C = (1, -1, 0) the product is (0, 0, 1), so the order of the
    // points decides which way the normal faces.
    expectNear(p.normal, {0, 0, 1}); // (A - C) x (B - C)
    EXPECT_NEAR(p.d, 5.0f, 1e-5f);
    EXPECT_NEAR(p.signedDistance({3, 3, 5}), 0.0f, 1e-5f);

    p.transform(Matrix44::makeTranslation({0, 0, 2}));
    EXPECT_NEAR(p.signedDistance({0, 0, 7}), 0.0f, 1e-5f);
    p.transform(Matrix44::makeRotationX(90)); // z axis turns to -y
    expectNear(p.normal, {0, -1, 0});
    // The plane z = 7 has become y = -7, so x and z of the probe point are free.
    EXPECT_NEAR(p.signedDistance({4, -7, 1}), 0.0f, 1e-4f);
}

TEST(FrustumTest, OrthographicCornersAndInwardPlanes) {
    const Frustum f(true, 1, -1, 2, -2, 1, 10);
    expectNear(f.corners[0], {-2, 1, -1});
    expectNear(f.corners[2], {2, -1, -1});
    expectNear(f.corners[6], {2, -1, -10});
    // A point inside is on the same side of all six planes.
    const Vector3 inside{0, 0, -5};
    // Takes the sign from the first plane, so the loop checks that the planes agree and not which
    // way they face.
    const float sign = f.planes[0].signedDistance(inside) > 0 ? 1.0f : -1.0f;
    for (const Plane& p : f.planes) EXPECT_GT(sign * p.signedDistance(inside), 0.0f);
    const Vector3 outside{0, 0, -20};
    int beyond = 0;
    for (const Plane& p : f.planes) beyond += sign * p.signedDistance(outside) < 0 ? 1 : 0;
    // The point is straight ahead but past the far distance of 10, so only the far plane has it on
    // the other side.
    EXPECT_EQ(beyond, 1);
}

TEST(FrustumTest, PerspectiveCornersFollowTheWorldAxes) {
    setWorldAxes(0, 2, 4);
    const Frustum plain(false, 1, -1, 1, -1, 1, 10);
    expectNear(plain.corners[0], {1, 1, 1});
    expectNear(plain.corners[1], {-1, 1, 1});
    // The far corners are the near ones scaled by far / near = 10.
    expectNear(plain.corners[5], {-10, 10, 10});

    setWorldAxes(0, 4, 2); // mirrored: y and z exchanged, pairs of corners swapped
    const Frustum mirrored(false, 1, -1, 1, -1, 1, 10);
    expectNear(mirrored.corners[0], {-1, 1, 1});
    expectNear(mirrored.corners[1], {1, 1, 1});
    expectNear(mirrored.corners[4], {-10, 10, 10});
    // Put back at once, since the axes are global and later tests expect the default.
    setWorldAxes(0, 2, 4);

    Frustum moved = plain;
    moved.transform(Matrix44::makeTranslation({0, 0, 5}));
    expectNear(moved.corners[0], {1, 1, 6});
    // The planes must move with the corners: the near plane goes from z = 1 to z = 6.
    EXPECT_NEAR(moved.planes[0].signedDistance({0, 0, 6}), 0.0f, 1e-4f);
}

} // namespace
