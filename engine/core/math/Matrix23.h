#pragma once
// 2D affine matrix: rows (m00, m01, m02) and (m10, m11, m12);
// p' = (m00 x + m01 y + m02, m10 x + m11 y + m12).

#include "engine/core/math/Vector2.h"

namespace Kesto {

struct Matrix23 {
    float m00 = 1.0f, m01 = 0.0f, m02 = 0.0f;
    float m10 = 0.0f, m11 = 1.0f, m12 = 0.0f;

    constexpr bool operator==(const Matrix23&) const = default;

    Vector2 transform(const Vector2& p) const { return {m00 * p.x + m01 * p.y + m02, m10 * p.x + m11 * p.y + m12}; }
    // this * o: o applies first.
    Matrix23 operator*(const Matrix23& o) const;

    // Translation * rotation * scale: rows (c sx, -s sy, tx) and (s sx, c sy, ty).
    static Matrix23 makeRotationScale(const Vector2& translation, const Vector2& scale, float degrees);
    // Affine inverse; a singular matrix gives infinities or NaN.
    Matrix23 inverse() const;
};

} // namespace Kesto
