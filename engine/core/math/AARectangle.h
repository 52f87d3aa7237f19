#pragma once
// Axis-aligned 2D rectangle {min x, min y, max x, max y}, used as element bounds.
// The default rectangle is empty (min > max); merging ignores empty rectangles.

#include <algorithm>

#include "engine/core/math/Vector2.h"

namespace Kesto {

struct AARectangle {
    float minX = 1.0f, minY = 1.0f, maxX = -1.0f, maxY = -1.0f;

    constexpr AARectangle() = default;
    // Raw bounds, stored as given.
    constexpr AARectangle(float x0, float y0, float x1, float y1) : minX(x0), minY(y0), maxX(x1), maxY(y1) {}
    // The rectangle spanned by two corners, sorted per axis.
    constexpr AARectangle(const Vector2& p0, const Vector2& p1)
        : minX(std::min(p0.x, p1.x)), minY(std::min(p0.y, p1.y)), maxX(std::max(p0.x, p1.x)),
          maxY(std::max(p0.y, p1.y)) {}
    constexpr virtual ~AARectangle() = default;
    constexpr AARectangle(const AARectangle&) = default;
    constexpr AARectangle& operator=(const AARectangle&) = default;

    constexpr bool isEmpty() const { return minX > maxX || minY > maxY; }
    constexpr Vector2 getMin() const { return {minX, minY}; }
    constexpr Vector2 getMax() const { return {maxX, maxY}; }
    constexpr float getWidth() const { return maxX > minX ? maxX - minX : minX - maxX; }
    constexpr float getHeight() const { return maxY > minY ? maxY - minY : minY - maxY; }

    // Inclusive on every edge.
    constexpr bool contains(float x, float y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
    // Overlap with the rectangle whose min corner is p0 and max corner p1; touching edges overlap.
    constexpr bool intersects(const Vector2& p0, const Vector2& p1) const {
        return !(p0.x > maxX || p1.x < minX || p0.y > maxY || p1.y < minY);
    }
    constexpr bool intersects(const AARectangle& o) const { return intersects(o.getMin(), o.getMax()); }

    AARectangle translated(const Vector2& offset) const { return {getMin() + offset, getMax() + offset}; }

    // Grows this rectangle to the union of both.
    void merge(const AARectangle& other) {
        if (other.isEmpty()) return;
        if (isEmpty()) {
            *this = other;
            return;
        }
        minX = std::min(minX, other.minX);
        minY = std::min(minY, other.minY);
        maxX = std::max(maxX, other.maxX);
        maxY = std::max(maxY, other.maxY);
    }
    constexpr bool operator==(const AARectangle& o) const {
        return minX == o.minX && minY == o.minY && maxX == o.maxX && maxY == o.maxY;
    }
};

} // namespace Kesto
