/*
 * Builds, combines and inverts 2D affine transforms whose bottom row is implicitly (0, 0, 1), so
 * six floats carry rotation, scale and translation.
 */
#include "engine/core/math/Matrix23.h"

#include <cmath>

namespace Kesto {

Matrix23 Matrix23::operator*(const Matrix23& o) const {
    Matrix23 r;
    r.m00 = m00 * o.m00 + m01 * o.m10;
    r.m01 = m00 * o.m01 + m01 * o.m11;
    // The translation of o goes through this matrix's 2x2 part before this translation is added.
    r.m02 = m00 * o.m02 + m01 * o.m12 + m02;
    r.m10 = m10 * o.m00 + m11 * o.m10;
    r.m11 = m10 * o.m01 + m11 * o.m11;
    r.m12 = m10 * o.m02 + m11 * o.m12 + m12;
    return r;
}

Matrix23 Matrix23::makeRotationScale(const Vector2& translation, const Vector2& scale, float degrees) {
    const float a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    Matrix23 r;
    r.m00 = c * scale.x;
    r.m01 = -s * scale.y;
    r.m02 = translation.x;
    r.m10 = s * scale.x;
    r.m11 = c * scale.y;
    r.m12 = translation.y;
    return r;
}

Matrix23 Matrix23::inverse() const {
    const float inv = 1.0f / (m00 * m11 - m01 * m10);
    Matrix23 r;
    r.m00 = m11 * inv;
    r.m01 = -m01 * inv;
    r.m10 = -m10 * inv;
    r.m11 = m00 * inv;
    // Needs the inverted 2x2 part stored above. A plain scale of 2 with m02 = 4 gives m00 = 0.5
    // and m02 = -2.
    r.m02 = -(r.m00 * m02 + r.m01 * m12);
    r.m12 = -(r.m10 * m02 + r.m11 * m12);
    return r;
}

} // namespace Kesto
