/*
 * Evaluates the curve as a weighted sum of its four control points.
 */
#include "engine/sprites/CubicBezier2D.h"

namespace Kesto {

void CubicBezier2D::setControlPoint(int32_t i, float x, float y) {
    if (i < 0 || i > 3) return;
    m_points[static_cast<size_t>(i)] = {x, y};
}

bool CubicBezier2D::evaluate(Vector2& out, float t) const {
    const float s = 1.0f - t;
    // The weights add up to 1 for any t; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const float w0 = s * s * s;
    const float w1 = 3.0f * t * s * s;
    const float w2 = 3.0f * t * t * s;
    const float w3 = t * t * t;
    out.x = w0 * m_points[0].x + w1 * m_points[1].x + w2 * m_points[2].x + w3 * m_points[3].x;
    out.y = w0 * m_points[0].y + w1 * m_points[1].y + w2 * m_points[2].y + w3 * m_points[3].y;
    return true;
}

} // namespace Kesto
