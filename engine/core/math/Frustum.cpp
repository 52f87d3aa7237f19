/*
 * Builds a frustum's eight corners from its bounds, derives the six planes from them, and moves
 * both together under a transform. Corner order matters throughout, because computePlanes picks
 * its points by index.
 */
#include "engine/core/math/Frustum.h"

#include <utility>

namespace Kesto {

Frustum::Frustum(bool orthographic, float top, float bottom, float right, float left, float nearZ, float farZ) {
    if (orthographic) {
        const float xy[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        for (int k = 0; k < 4; ++k) {
            corners[k] = {xy[k][0], xy[k][1], -nearZ};
            corners[k + 4] = {xy[k][0], xy[k][1], -farZ};
        }
    } else {
        const Matrix44& axes = getWorldAxes();
        const float xy[4][2] = {{right, top}, {left, top}, {left, bottom}, {right, bottom}};
        for (int k = 0; k < 4; ++k) {
            // The bounds are slopes, so a slope of 0.5 at distance 10 gives an offset of 5.
            corners[k] = axes.transformPointProjective({xy[k][0] * nearZ, xy[k][1] * nearZ, nearZ});
            corners[k + 4] = axes.transformPointProjective({xy[k][0] * farZ, xy[k][1] * farZ, farZ});
        }
        // Mirrored axes reverse the winding; swapping neighbouring corners restores it, which
        // keeps the planes facing the same way.
        if (isWorldMirrored())
            for (int k = 0; k < 8; k += 2) std::swap(corners[k], corners[k + 1]);
    }
    computePlanes();
}

void Frustum::computePlanes() {
    // The far triple runs opposite to the near one, so the two planes face opposite ways.
    static constexpr int kTriples[6][3] = {{0, 1, 2}, {6, 5, 4}, {4, 5, 1}, {1, 5, 6}, {6, 7, 3}, {4, 0, 3}};
    for (int k = 0; k < 6; ++k)
        planes[k] = Plane::fromPoints(corners[kTriples[k][0]], corners[kTriples[k][1]], corners[kTriples[k][2]]);
}

void Frustum::transform(const Matrix44& m) {
    for (Plane& p : planes) p.transform(m);
    for (Vector3& c : corners) c = m.transformPoint(c);
}

} // namespace Kesto
