#pragma once
// The 3D camera record, the projection of points between 3D space and the screen through a
// Graphic's matrices, and look-at orientations under the world-axes convention.

#include <cstdint>

#include "engine/core/math/AARectangle.h"
#include "engine/core/math/Frustum.h"
#include "engine/core/math/Matrix44.h"
#include "engine/graphics/Graphic.h"

namespace Kesto {

struct Camera3D {
    enum Flags : uint8_t {
        kOrthographic = 0x01,
        kFlagBit1 = 0x02,
        kFarAtInfinity = 0x04, // perspective only
        kReversedDepth = 0x08,
    };

    uint8_t flags = 0;
    uint8_t projectionDirty = 1;
    // Perspective: the slopes of the frustum sides; orthographic: the extents.
    float top = 1.0f, bottom = -1.0f, right = 1.0f, left = -1.0f;
    float nearZ = 1.0f, farZ = 1000.0f;
    Matrix44 cameraToWorld;
    Matrix44 view;
    Matrix44 projection;
    Matrix44 viewProjection;
    float aspect = 1.0f;
    Frustum cameraFrustum;
    Frustum worldFrustum;

    void init();
    // fov is the vertical field of view in radians.
    void setPerspective(uint8_t flags, float fovRadians, float aspect, float nearZ, float farZ);
    void lookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
    // Rebuilds the projection when needed, then the view, the view-projection and the world frustum.
    void update();
    // The projection the camera's flags and bounds describe.
    Matrix44 buildProjection() const;
};

// The logical screen point of a 3D point: (sx, sy, depth, view z). depth is the view z when
// viewDepth is set, else the projected depth.
Vector4 projectPointToScreen(Graphic* graphic, const Vector3& point, bool viewDepth);
AARectangle projectSegmentToScreen(Graphic* graphic, const AARectangle& rectangle, bool viewDepth);
// The same in physical pixels.
Vector4 projectPointToPhysical(Graphic* graphic, const Vector3& point, bool viewDepth);
AARectangle projectSegmentToPhysical(Graphic* graphic, const AARectangle& rectangle, bool viewDepth);
// The 3D point (x, y, z, w) under a logical screen point at depth z.
Vector4 unprojectPoint(const Matrix44& projection, const Matrix44& modelView, const Vector3& screenPoint);
Vector4 unprojectToPhysical(Graphic* graphic, const Vector3& screenPoint, bool viewDepth);
// A point of the logical screen (a touch) taken back through the graphic's current model-view and
// projection and brought forward again into physical pixels: the space of its scissor rectangle.
Vector2 touchToScissorSpace(Graphic* graphic, const Vector2& point);
// A size on the logical screen as a size in the Graphic's local space.
Vector3 screenSizeToLocal(Graphic* graphic, const Vector3& size);

Matrix44 lookAtBasis(const Vector3& direction, const Vector3& up, const Matrix44& axes, bool mirrored);
Matrix44 lookAtFromEye(const Vector3& eye, const Vector3& target, const Vector3& up);
Matrix44 lookAtMatrix(const Vector3& direction, const Vector3& up);
Matrix44 directionBasis(const Vector3& direction, const Vector3& up, const Matrix44& axes, bool mirrored);

} // namespace Kesto
