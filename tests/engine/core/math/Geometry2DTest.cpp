/*
 * Checks 2D vectors, segments, rectangles and the scalar interpolation helpers, mostly through
 * tables of small cases worked by hand. Much of the weight is on edges: zero lengths, touching
 * shapes, empty rectangles, and ranges that are empty or reversed.
 */
#include <gtest/gtest.h>

#include "engine/core/math/AARectangle.h"
#include "engine/core/math/Interpolation.h"
#include "engine/core/math/Segment2.h"
#include "tests/engine/core/math/MathTestUtil.h"

using namespace Kesto;
using KestoTest::expectNear;

namespace {

TEST(Vector2Test, LengthNormalizeRotate) {
    Vector2 v{3, 4};
    EXPECT_FLOAT_EQ(v.length(), 5.0f);
    v.normalize();
    expectNear(v, {0.6f, 0.8f});
    Vector2 zero;
    // A zero vector has no direction and must stay zero; dividing by its length would give NaN.
    zero.normalize();
    EXPECT_EQ(zero, Vector2());
    expectNear(Vector2(1, 0).rotated(90), {0, 1});
}

TEST(Segment2Test, MeasuresAndDirections) {
    const Segment2 s({1, 1}, {4, 5});
    EXPECT_FLOAT_EQ(s.length(), 5.0f);
    expectNear(s.midpoint(), {2.5f, 3.0f});
    float len = 0.0f;
    expectNear(s.direction(&len), {0.6f, 0.8f});
    EXPECT_FLOAT_EQ(len, 5.0f);
    // The normal is the direction turned 90 degrees counter-clockwise: (0.6, 0.8) becomes (-0.8,
    // 0.6).
    expectNear(s.normal(), {-0.8f, 0.6f});
    const Segment2 point({2, 2}, {2, 2});
    // len still holds 5 from above, so this also shows that the length is written for a segment of
    // zero length.
    expectNear(point.direction(&len), {0, 0});
    EXPECT_EQ(len, 0.0f);
}

TEST(Segment2Test, XAtYAndIntersections) {
    Vector2 p;
    // A horizontal segment has no single x at its own height, so the answer is false even though y
    // = 1 lies on it.
    EXPECT_FALSE(Segment2({0, 1}, {5, 1}).xAtY(1, p)); // horizontal
    EXPECT_FALSE(Segment2({0, 0}, {2, 4}).xAtY(5, p));
    ASSERT_TRUE(Segment2({0, 0}, {2, 4}).xAtY(2, p));
    // y = 2 is halfway from 0 to 4, so x is halfway from 0 to 2.
    expectNear(p, {1, 2});

    struct Case {
        Segment2 a, b;
        bool hit;
        Vector2 at;
    };
    // End points count as part of a segment. In the last case the lines meet at (1.5, 1.5), past
    // the end of the first segment and before the start of the second.
    const Case cases[] = {
        {{{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, true, {1, 1}}, // crossing
        {{{0, 0}, {2, 0}}, {{2, 0}, {2, 3}}, true, {2, 0}}, // meeting at an end point
        {{{0, 0}, {1, 1}}, {{0, 1}, {1, 2}}, false, {}},    // parallel
        {{{0, 0}, {1, 1}}, {{3, 0}, {2, 1}}, false, {}},    // lines cross outside the segments
    };
    for (const Case& c : cases) {
        Vector2 at;
        EXPECT_EQ(c.a.intersect(c.b, &at), c.hit);
        if (c.hit) expectNear(at, c.at);
        // The output point is optional; leaving it out must not change the answer.
        EXPECT_EQ(c.a.intersect(c.b), c.hit);
    }
}

// Tests against the circle's outline, not its area: a segment wholly inside does not hit, while
// one that only touches at (0, 1) does.
TEST(Segment2Test, SegmentAgainstCircle) {
    struct Case {
        Vector2 p0, p1;
        bool hit;
    };
    const Case cases[] = {
        {{-5, 0}, {5, 0}, true},        // passes through
        {{0, 0}, {5, 0}, true},         // leaves the circle
        {{-0.5f, 0}, {0.5f, 0}, false}, // wholly inside
        {{-5, 3}, {5, 3}, false},       // misses
        {{0, 0}, {0, 0}, false},        // zero length
        {{-5, 1}, {5, 1}, true},        // tangent
    };
    for (const Case& c : cases) EXPECT_EQ(segmentIntersectsCircle(c.p0, c.p1, {0, 0}, 1.0f), c.hit);
}

TEST(AARectangleTest, CornersContainsIntersectsMerge) {
    // The corners may come in either order; they are sorted into minimum and maximum for each
    // axis.
    const AARectangle r({4, 3}, {0, 1});
    EXPECT_EQ(r, AARectangle(0, 1, 4, 3));
    EXPECT_FLOAT_EQ(r.getWidth(), 4.0f);
    EXPECT_FLOAT_EQ(r.getHeight(), 2.0f);
    EXPECT_TRUE(r.contains(4, 3));
    EXPECT_TRUE(r.contains(0, 2));
    EXPECT_FALSE(r.contains(4.01f, 2));
    // Edges belong to the rectangle, so sharing the single point (4, 1) is enough.
    EXPECT_TRUE(r.intersects({4, 0}, {6, 1})); // shares a corner
    EXPECT_TRUE(r.intersects({-2, 3}, {0, 5}));
    EXPECT_FALSE(r.intersects({4.5f, 0}, {6, 1}));
    EXPECT_EQ(r.translated({1, -1}), AARectangle(1, 0, 5, 2));

    AARectangle grown = r;
    grown.merge(AARectangle(-1, 2, 2, 7));
    // The merge takes the outer value on each side: x from -1 to 4, y from 1 to 7.
    EXPECT_EQ(grown, AARectangle(-1, 1, 4, 7));
    // A default rectangle is empty and must not add a point to a merge, whichever side it is on:
    // merged into, it becomes the other; merged from, it changes nothing.
    AARectangle empty;
    EXPECT_TRUE(empty.isEmpty());
    empty.merge(r);
    EXPECT_EQ(empty, r);
    grown.merge(AARectangle());
    EXPECT_EQ(grown, AARectangle(-1, 1, 4, 7));
}

TEST(InterpolationTest, ScalarTable) {
    struct Case {
        const char* name;
        float got, want;
    };
    // Which helpers clamp matters here. moveTowards stops at the target (0.9 + 0.3 gives 1, not
    // 1.2), lerpByRange runs on past the end (8 in 0..4 is twice the way, so 30), and remapClamped
    // stays between its two results. With the reversed range 1 to 0, the value 0.25 is 0.75 of the
    // way, so 7.5. An empty range gives the second result. expInterpolate moves by ratio: halfway
    // from 1 to 100 is 10.
    const Case cases[] = {
        {"moveTowards step", moveTowards(0, 1, 0.3f), 0.3f},
        {"moveTowards reach", moveTowards(0.9f, 1, 0.3f), 1.0f},
        {"moveTowards down", moveTowards(1, 0, 0.25f), 0.75f},
        {"moveTowards equal", moveTowards(2, 2, 0.5f), 2.0f},
        {"lerpByRange inside", lerpByRange(10, 20, 0, 4, 1), 12.5f},
        {"lerpByRange unclamped", lerpByRange(10, 20, 0, 4, 8), 30.0f},
        {"remap empty range", remapClamped(0, 10, 5, 5, 5), 10.0f},
        {"remap reversed range", remapClamped(0, 10, 1, 0, 0.25f), 7.5f},
        {"remap below", remapClamped(0, 10, 2, 4, 1), 0.0f},
        {"remap above", remapClamped(0, 10, 2, 4, 5), 10.0f},
        {"remap inside", remapClamped(0, 10, 2, 4, 3), 5.0f},
        {"remap reversed above", remapClamped(0, 10, 4, 2, 5), 0.0f},
        {"exp middle", expInterpolate(1, 100, 0, 2, 1), 10.0f},
        {"exp end", expInterpolate(1, 100, 0, 2, 2), 100.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4f) << c.name;
    expectNear(lerpPointByRange({0, 0}, {10, 20}, 0, 2, 1), {5, 10});
    // 3 lies beyond the range 0..2, so the result stops at the second point.
    expectNear(remapClampedVector2({0, 0}, {10, 20}, 0, 2, 3), {10, 20});
}

} // namespace
