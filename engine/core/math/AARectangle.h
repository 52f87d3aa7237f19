#pragma once
// Axis-aligned rectangle; empty while min > max.

namespace Kesto {

struct AARectangle {
    float minX = 1.0f, minY = 1.0f, maxX = -1.0f, maxY = -1.0f;

    constexpr AARectangle() = default;
    constexpr AARectangle(float x0, float y0, float x1, float y1) : minX(x0), minY(y0), maxX(x1), maxY(y1) {}

    constexpr bool isEmpty() const { return minX > maxX || minY > maxY; }
    void merge(const AARectangle& other) {
        if (other.isEmpty()) return;
        if (isEmpty()) { *this = other; return; }
        if (other.minX < minX) minX = other.minX;
        if (other.minY < minY) minY = other.minY;
        if (other.maxX > maxX) maxX = other.maxX;
        if (other.maxY > maxY) maxY = other.maxY;
    }
    constexpr bool operator==(const AARectangle&) const = default;
};

} // namespace Kesto
