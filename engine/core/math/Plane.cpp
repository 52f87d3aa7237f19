/*
 * Builds planes from three points and carries them through matrices.
 */
#include "engine/core/math/Plane.h"

namespace Kesto {

Plane Plane::fromPoints(const Vector3& a, const Vector3& b, const Vector3& c) {
    Plane p;
    p.normal = (a - c).cross(b - c).normalized();
    p.d = p.normal.dot((a + b + c) * (1.0f / 3.0f));
    return p;
}

void Plane::transform(const Matrix44& m) {
    // With a unit normal this point lies on the plane; it is taken before normal is overwritten.
    const Vector3 point = normal * d;
    normal = m.transformDirection(normal).normalized();
    d = normal.dot(m.transformPointProjective(point));
}

} // namespace Kesto
