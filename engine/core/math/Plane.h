#pragma once
// Plane {normal, d}: a point p lies on it when normal . p = d.

#include "engine/core/math/Matrix44.h"

namespace Kesto {

struct Plane {
    Vector3 normal;
    float d = 0.0f;

    // The plane through A, B and C: normal = normalise((A - C) x (B - C)), d = normal . centroid.
    static Plane fromPoints(const Vector3& a, const Vector3& b, const Vector3& c);

    float signedDistance(const Vector3& p) const { return normal.dot(p) - d; }

    // Exact for rotations, translations and uniform scales.
    void transform(const Matrix44& m);
};

} // namespace Kesto
