#pragma once
// Where a world point lands in a picture taken through a camera, in fractions of the picture's size
// (x to the right, y down).

#include "engine/graphics/Camera.h"

namespace KestoTest {

struct ScreenPoint {
    float fx, fy;
};

inline ScreenPoint project(const Kesto::Camera3D& camera, float x, float y, float z) {
    const Kesto::Matrix44& m = camera.viewProjection;
    const float p[4] = {x, y, z, 1.0f};
    float clip[4];
    for (int r = 0; r < 4; ++r) clip[r] = m.at(r, 0) * p[0] + m.at(r, 1) * p[1] + m.at(r, 2) * p[2] + m.at(r, 3) * p[3];
    return {0.5f + 0.5f * clip[0] / clip[3], 0.5f - 0.5f * clip[1] / clip[3]};
}

} // namespace KestoTest
