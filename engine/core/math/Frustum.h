#pragma once
// View frustum for culling: six planes and eight corners. Corners 0 to 3 lie on the near plane,
// 4 to 7 on the far plane, corner k + 4 behind corner k.

#include "engine/core/math/Plane.h"

namespace Kesto {

struct Frustum {
    Plane planes[6];
    Vector3 corners[8];

    Frustum() = default;
    // Orthographic: the bounds are distances and the world axes are not applied. Perspective: the
    // four bounds are slopes (tangents of the half angles) and the corners go through the world axes.
    Frustum(bool orthographic, float top, float bottom, float right, float left, float nearZ, float farZ);

    // The six planes from the corners: near, far, top, right, bottom, left.
    void computePlanes();
    // Planes through Plane::transform, corners by the affine part of m.
    void transform(const Matrix44& m);
};

} // namespace Kesto
