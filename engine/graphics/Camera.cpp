/*
 * Builds camera matrices and converts points between a Graphic's local space and the screen.
 * Camera3D setters store bounds and orientation, and update derives the matrices and frustums from
 * them, so it must run after a change. The projection functions work from a Graphic's current
 * matrices instead and need no Camera3D. Look-at functions share one basis construction and differ
 * in axis order and translation.
 */
#include "engine/graphics/Camera.h"

#include <cmath>

#include "engine/core/device/DeviceMgr.h"

namespace Kesto {

namespace {

// Matrices are stored row by row and multiply a column vector, so m[3], m[7] and m[11] hold the
// translation.
Vector4 mul(const Matrix44& m, float x, float y, float z, float w) {
    return {m[0] * x + m[1] * y + m[2] * z + m[3] * w, m[4] * x + m[5] * y + m[6] * z + m[7] * w,
            m[8] * x + m[9] * y + m[10] * z + m[11] * w, m[12] * x + m[13] * y + m[14] * z + m[15] * w};
}

void screenSize(bool physical, float* w, float* h) {
    DeviceMgr* device = DeviceMgr::getSingleton();
    if (!device) {
        *w = *h = 0.0f;
        return;
    }
    *w = static_cast<float>(physical ? device->getPhysicalWidth() : device->getLogicalWidth());
    *h = static_cast<float>(physical ? device->getPhysicalHeight() : device->getLogicalHeight());
}

// Clip x and y from -1 to 1 become 0 to w and h to 0, because screen y grows downwards. On a 480
// by 320 screen, clip (0.5, 0.5) gives x = 0.75 * 480 = 360 and y = 0.25 * 320 = 80.
Vector4 projectWith(Graphic* graphic, const Vector3& p, bool viewDepth, bool physical) {
    float w, h;
    screenSize(physical, &w, &h);
    Vector4 v = mul(graphic->getMatrix(), p.x, p.y, p.z, 1.0f);
    v = {v.x / v.w, v.y / v.w, v.z / v.w, 1.0f};
    const Vector4 c = mul(graphic->getProjection(), v.x, v.y, v.z, 1.0f);
    return {(c.x / c.w * 0.5f + 0.5f) * w, (0.5f - c.y / c.w * 0.5f) * h, viewDepth ? v.z : c.z / c.w, v.z};
}

// Only two opposite corners are projected, at z = 0, so the result bounds the rectangle just while
// the transform keeps its sides parallel to the screen axes.
AARectangle projectRectangle(Graphic* graphic, const AARectangle& r, bool viewDepth, bool physical) {
    const Vector4 a = projectWith(graphic, {r.minX, r.minY, 0.0f}, viewDepth, physical);
    const Vector4 b = projectWith(graphic, {r.maxX, r.maxY, 0.0f}, viewDepth, physical);
    return AARectangle(Vector2{a.x, a.y}, Vector2{b.x, b.y});
}

// Side, up and forward of a direction and an up vector; the side is negated on mirrored axes.
void basisVectors(const Vector3& direction, const Vector3& up, bool mirrored, Vector3* side, Vector3* newUp,
                  Vector3* forward) {
    const Vector3 f = direction.normalized();
    const Vector3 u = up.normalized();
    Vector3 s = u.cross(f);
    // The cross product is zero when up is parallel to the direction, and cannot be normalized;
    // any perpendicular then serves as the side.
    if (s.x == 0.0f && s.y == 0.0f && s.z == 0.0f) s = Vector3::anyPerpendicular(f);
    s = s.normalized();
    *newUp = f.cross(s);
    *side = mirrored ? -s : s;
    *forward = f;
}

// Expresses the basis in the given world axes, then resets the last column and row so that a pure
// orientation remains.
Matrix44 finishBasis(const Matrix44& m, const Matrix44& axes) {
    Matrix44 r = m * axes.transposed();
    r[3] = r[7] = r[11] = 0.0f;
    r[12] = r[13] = r[14] = 0.0f;
    r[15] = 1.0f;
    return r;
}

} // namespace

// ---- camera ------------------------------------------------------------------------------

void Camera3D::init() { *this = Camera3D(); }

// Stores slopes, not extents at the near plane: a field of view of 90 degrees with aspect 2 gives
// top = 1 and right = 2. The matrix itself is rebuilt by the next update.
void Camera3D::setPerspective(uint8_t newFlags, float fovRadians, float newAspect, float n, float f) {
    aspect = newAspect;
    top = std::tan(fovRadians * 0.5f);
    bottom = -top;
    right = top * newAspect;
    left = -right;
    nearZ = n;
    farZ = f;
    flags = newFlags & static_cast<uint8_t>(~kFlagBit1);
    projectionDirty = 1;
}

void Camera3D::lookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    cameraToWorld = lookAtFromEye(eye, target, up);
}

Matrix44 Camera3D::buildProjection() const {
    Matrix44 p = Matrix44::zero();
    const float t = top, b = bottom, r = right, l = left, n = nearZ, f = farZ;
    const bool reversed = (flags & kReversedDepth) != 0;
    if (flags & kOrthographic) {
        p.at(0, 0) = 2.0f / (r - l);
        p.at(1, 1) = 2.0f / (t - b);
        p.at(0, 3) = -(r + l) / (r - l);
        p.at(1, 3) = -(t + b) / (t - b);
        p.at(3, 3) = 1.0f;
        // Depth runs along negative z here: with n = 1 and f = 3, z = -1 maps to -1 and z = -3 to
        // 1. Reversing the depth swaps the two results.
        const float d = reversed ? n - f : f - n;
        p.at(2, 2) = -2.0f / d;
        p.at(2, 3) = -(n + f) / d;
        return p;
    }
    // The slopes times n are the extents at the near plane.
    p.at(0, 0) = 2.0f * n / (r * n - l * n);
    p.at(1, 1) = 2.0f * n / (t * n - b * n);
    p.at(0, 2) = -(r * n + l * n) / (r * n - l * n);
    p.at(1, 2) = -(t * n + b * n) / (t * n - b * n);
    // Clip w becomes z, so the later divide shrinks things with distance along positive z.
    p.at(3, 2) = 1.0f;
    // These are the limits of the finite case as f grows: depth is 1 at the near plane and tends
    // to -1, or the opposite when not reversed.
    if ((flags & kFarAtInfinity) && reversed) {
        p.at(2, 2) = -1.0f;
        p.at(2, 3) = 2.0f * n;
    } else if (flags & kFarAtInfinity) {
        p.at(2, 2) = 1.0f;
        p.at(2, 3) = -2.0f * n;
    } else {
        // With n = 1, f = 3 and normal depth, d = -2, so the terms are 2 and -3: z = 1 gives (2 -
        // 3) / 1 = -1 and z = 3 gives (6 - 3) / 3 = 1.
        const float d = reversed ? f - n : n - f;
        p.at(2, 2) = -(n + f) / d;
        p.at(2, 3) = 2.0f * n * f / d;
    }
    // Turns view coordinates out of the world-axes convention first, matching the factor that
    // finishBasis puts into cameraToWorld.
    return p * getWorldAxes().transposed();
}

// Code that writes the bounds or flags directly must also set projectionDirty, or the old
// projection and camera frustum stay in use.
void Camera3D::update() {
    if (projectionDirty) {
        projection = buildProjection();
        cameraFrustum = Frustum((flags & kOrthographic) != 0, top, bottom, right, left, nearZ, farZ);
        projectionDirty = 0;
    }
    // A transpose undoes a rotation only, so cameraToWorld must carry no scale.
    view = cameraToWorld.transposed3x3();
    viewProjection = projection * view;
    // Starts from the camera-space frustum each time, because transforming the previous world
    // frustum again would accumulate the motion.
    worldFrustum = cameraFrustum;
    worldFrustum.transform(cameraToWorld);
}

// ---- projection functions ----------------------------------------------------------------

Vector4 projectPointToScreen(Graphic* graphic, const Vector3& point, bool viewDepth) {
    return projectWith(graphic, point, viewDepth, false);
}

AARectangle projectSegmentToScreen(Graphic* graphic, const AARectangle& rectangle, bool viewDepth) {
    return projectRectangle(graphic, rectangle, viewDepth, false);
}

Vector4 projectPointToPhysical(Graphic* graphic, const Vector3& point, bool viewDepth) {
    return projectWith(graphic, point, viewDepth, true);
}

AARectangle projectSegmentToPhysical(Graphic* graphic, const AARectangle& rectangle, bool viewDepth) {
    return projectRectangle(graphic, rectangle, viewDepth, true);
}

Vector4 unprojectPoint(const Matrix44& projection, const Matrix44& modelView, const Vector3& s) {
    float w, h;
    screenSize(false, &w, &h);
    // Inverts the mapping of projectWith: x = 360 of 480 gives (720 - 480) / 480 = 0.5, and y = 80
    // of 320 gives 0.5. The z passed in must be projected depth, not view depth.
    const Vector4 q = mul((projection * modelView).inverse(), (2.0f * s.x - w) / w, -(2.0f * s.y - h) / h, s.z, 1.0f);
    return {q.x / q.w, q.y / q.w, q.z / q.w, q.w};
}

Vector4 unprojectToPhysical(Graphic* graphic, const Vector3& screenPoint, bool viewDepth) {
    const Vector4 p = unprojectPoint(graphic->getProjection(), graphic->getMatrix(), screenPoint);
    return projectPointToPhysical(graphic, {p.x, p.y, p.z}, viewDepth);
}

Vector2 touchToScissorSpace(Graphic* graphic, const Vector2& point) {
    // The depth of 0 is arbitrary: points along the same line of sight project back to the same
    // place.
    const Vector4 p = unprojectToPhysical(graphic, {point.x, point.y, 0.0f}, false);
    return {p.x, p.y};
}

// The full logical width spans 2 clip units. With w = 480 and a combined scale of 0.5, a width of
// 240 is 1 clip unit and so 2 local units.
Vector3 screenSizeToLocal(Graphic* graphic, const Vector3& size) {
    float w, h;
    screenSize(false, &w, &h);
    const Vector3 s = (graphic->getProjection() * graphic->getMatrix()).getScale();
    return {2.0f * size.x / w / s.x, 2.0f * size.y / h / s.y, size.z / s.z};
}

// ---- look-at -----------------------------------------------------------------------------

Matrix44 lookAtBasis(const Vector3& direction, const Vector3& up, const Matrix44& axes, bool mirrored) {
    Vector3 s, u, f;
    basisVectors(direction, up, mirrored, &s, &u, &f);
    return finishBasis(Matrix44::makeFromAxes(s, u, f), axes);
}

Matrix44 directionBasis(const Vector3& direction, const Vector3& up, const Matrix44& axes, bool mirrored) {
    Vector3 s, u, f;
    basisVectors(direction, up, mirrored, &s, &u, &f);
    // Unlike lookAtBasis, forward comes first here, then side and up.
    return finishBasis(Matrix44::makeFromAxes(f, s, u), axes);
}

Matrix44 lookAtFromEye(const Vector3& eye, const Vector3& target, const Vector3& up) {
    Matrix44 m = lookAtBasis(target - eye, up, getWorldAxes(), isWorldMirrored());
    // Set last, because finishBasis clears the translation.
    m.setTranslation(eye.x, eye.y, eye.z);
    return m;
}

Matrix44 lookAtMatrix(const Vector3& direction, const Vector3& up) {
    return directionBasis(direction, up, getWorldAxes(), isWorldMirrored());
}

} // namespace Kesto
