/*
 * Computes surface points by blending opposite sides linearly and removing the doubly counted
 * corners.
 */
#include "engine/sprites/CoonsPatch.h"

namespace Kesto {

void CoonsPatch::setSide(int32_t i, const Function1To2* curve) {
    if (i < 0 || i > 3) return;
    m_sides[static_cast<size_t>(i)] = curve;
}

Vector2 CoonsPatch::evaluate(float u, float v) const {
    for (const Function1To2* side : m_sides)
        if (!side) return {0.0f, 0.0f};
    Vector2 c0u, c2u, c3v, c1v, c00, c01, c20, c21;
    m_sides[0]->evaluate(c0u, u);
    m_sides[2]->evaluate(c2u, u);
    m_sides[3]->evaluate(c3v, v);
    m_sides[1]->evaluate(c1v, v);
    m_sides[0]->evaluate(c00, 0.0f);
    m_sides[0]->evaluate(c01, 1.0f);
    m_sides[2]->evaluate(c20, 0.0f);
    m_sides[2]->evaluate(c21, 1.0f);
    const float iu = 1.0f - u, iv = 1.0f - v;
    const auto blend = [&](float Vector2::*c) {
        const float ruled = iv * (c0u.*c) + v * (c2u.*c) + iu * (c3v.*c) + u * (c1v.*c);
        // Both pairs of sides contribute every corner, so one bilinear share comes off. At u = v =
        // 0, ruled is c00 plus side 3 at 0, and subtracting c00 leaves side 3's start.
        const float corners = iu * iv * (c00.*c) + u * iv * (c01.*c) + iu * v * (c20.*c) + u * v * (c21.*c);
        return ruled - corners;
    };
    return {blend(&Vector2::x), blend(&Vector2::y)};
}

} // namespace Kesto
