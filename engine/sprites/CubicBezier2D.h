#pragma once
// The cubic Bézier curve of the patch images: four control points, evaluated for any t (no
// clamping): P0 at t = 0, P3 at t = 1.

#include "engine/sprites/Function1To2.h"

#include <array>
#include <cstdint>

namespace Kesto {

class CubicBezier2D : public Function1To2 {
public:
    // All four control points at (0, 0).
    CubicBezier2D() = default;

    // Sets control point i (0 to 3); other indices are ignored.
    void setControlPoint(int32_t i, float x, float y);
    const Vector2& getControlPoint(int32_t i) const { return m_points[static_cast<size_t>(i & 3)]; }
    // Writes the point at t into out; always true.
    bool evaluate(Vector2& out, float t) const override;

private:
    std::array<Vector2, 4> m_points{};
};

} // namespace Kesto
