#pragma once
// Where a world point lands in a picture taken through a camera, in fractions of the picture's size
// (x to the right, y down), and the camera the 3D display tests take their pictures with.

#include "engine/core/device/DeviceMgr.h"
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

// The camera the 3D display tests take their pictures with: a perspective of 0.9 radians over the
// device's logical screen, near 0.5 and far 100, at eye looking at target with y up.
inline Kesto::Camera3D pictureCamera(const Kesto::Vector3& eye, const Kesto::Vector3& target) {
    Kesto::Camera3D camera;
    const float w = float(Kesto::DeviceMgr::getSingleton()->getLogicalWidth());
    const float h = float(Kesto::DeviceMgr::getSingleton()->getLogicalHeight());
    camera.setPerspective(0, 0.9f, w / h, 0.5f, 100.0f);
    camera.lookAt(eye, target, Kesto::Vector3{0.0f, 1.0f, 0.0f});
    camera.update();
    return camera;
}

} // namespace KestoTest
