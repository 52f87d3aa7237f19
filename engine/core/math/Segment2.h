#pragma once
// 2D segment between (x0, y0) and (x1, y1) and the segment tests of gameplay and UI code.

#include "engine/core/math/Vector2.h"

namespace Kesto {

struct Segment2 {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;

    constexpr Segment2() = default;
    constexpr Segment2(const Vector2& p0, const Vector2& p1) : x0(p0.x), y0(p0.y), x1(p1.x), y1(p1.y) {}

    Vector2 start() const { return {x0, y0}; }
    Vector2 end() const { return {x1, y1}; }

    float length() const { return (end() - start()).length(); }
    Vector2 midpoint() const { return (start() + end()) * 0.5f; }
    // Unit vector from start to end; unnormalised when the length is 0. Writes the length.
    Vector2 direction(float* outLength = nullptr) const;
    // The direction turned a quarter turn counter-clockwise: unit (y0 - y1, x1 - x0).
    Vector2 normal(float* outLength = nullptr) const;

    // The point of the segment at height y; false for a horizontal segment or y outside it.
    bool xAtY(float y, Vector2& out) const;
    // Crossing of the two lines, kept only when it lies inside both segments' x and y ranges
    // (bounds inclusive); false for parallel lines.
    bool intersect(const Segment2& other, Vector2* out = nullptr) const;
};

// Whether the segment p0-p1 enters or leaves the circle; a segment lying wholly inside the circle,
// and a zero-length segment, give false.
bool segmentIntersectsCircle(const Vector2& p0, const Vector2& p1, const Vector2& centre, float radius);

} // namespace Kesto
