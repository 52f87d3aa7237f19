/*
 * Finds where the infinite lines through two segments cross, then keeps the point by range checks
 * that accept endpoints in either order. The circle test instead solves a quadratic for t, which
 * runs from 0 at p0 to 1 at p1.
 */
#include "engine/core/math/Segment2.h"

#include <algorithm>
#include <cmath>

namespace Kesto {

namespace {

Vector2 unitWithLength(Vector2 v, float* outLength) {
    const float len = v.length();
    if (outLength) *outLength = len;
    v.normalize();
    return v;
}

bool inRange(float v, float a, float b) { return v >= std::min(a, b) && v <= std::max(a, b); }

} // namespace

Vector2 Segment2::direction(float* outLength) const { return unitWithLength({x1 - x0, y1 - y0}, outLength); }

Vector2 Segment2::normal(float* outLength) const { return unitWithLength({y0 - y1, x1 - x0}, outLength); }

bool Segment2::xAtY(float y, Vector2& out) const {
    // Rejecting equal heights first keeps the division below from hitting zero.
    if (y0 == y1 || !inRange(y, y0, y1)) return false;
    out = {x0 + (y - y0) * (x1 - x0) / (y1 - y0), y};
    return true;
}

bool Segment2::intersect(const Segment2& o, Vector2* out) const {
    const float x2 = o.x0, y2 = o.y0, x3 = o.x1, y3 = o.y1;
    const float denom = (x0 - x1) * (y2 - y3) - (y0 - y1) * (x2 - x3);
    if (denom == 0.0f) return false;
    const float a = x0 * y1 - y0 * x1;
    const float b = x2 * y3 - y2 * x3;
    const float px = (a * (x2 - x3) - (x0 - x1) * b) / denom;
    const float py = (a * (y2 - y3) - (y0 - y1) * b) / denom;
    if (!inRange(px, x0, x1) || !inRange(py, y0, y1) || !inRange(px, x2, x3) || !inRange(py, y2, y3)) return false;
    if (out) *out = {px, py};
    return true;
}

bool segmentIntersectsCircle(const Vector2& p0, const Vector2& p1, const Vector2& c, float r) {
    const Vector2 d = p1 - p0;
    const float a = d.dot(d);
    const float b = 2.0f * d.dot(p0 - c);
    // This is |p0 - c|^2 - r^2 in expanded form. From (-2, 0) to (2, 0) with radius 1 at the
    // origin: a = 16, b = -16, k = 3, disc = 64 and t1 = 0.25, a hit.
    const float k = p0.dot(p0) + c.dot(c) - 2.0f * p0.dot(c) - r * r;
    const float disc = b * b - 4.0f * a * k;
    if (disc < 0.0f || a == 0.0f) return false;
    const float root = std::sqrt(disc);
    const float t1 = (-b - root) / (2.0f * a);
    if (t1 >= 0.0f && t1 <= 1.0f) return true;
    // A start inside the circle makes t1 negative, so the exit root decides.
    const float t2 = (root - b) / (2.0f * a);
    return t2 >= 0.0f && t2 <= 1.0f;
}

} // namespace Kesto
