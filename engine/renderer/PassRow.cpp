/*
 * Decides which draw calls enter a pass row and paints them in key order. addRange tests pool
 * entries with isVisible and queues a sort key with a pointer to the draw call; add queues one
 * without a test. sortAndPaint then orders and executes the queue. The pairs point at draw calls
 * owned elsewhere, which must therefore stay alive until the row is cleared or last painted.
 */
#include "engine/renderer/PassRow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/hash/HashedName.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GraphicContext.h"

namespace Kesto::BrimCpu {

namespace {

// d is subtracted, so a point on the plane gives 0 and the inner side is positive.
float planeDistance(const Plane& plane, float x, float y, float z) {
    return plane.normal.x * x + plane.normal.y * y + plane.normal.z * z - plane.d;
}

} // namespace

bool sphereInFrustum(const Plane* planes, const BoundingSphere& sphere) {
    for (int i = 0; i < 6; ++i)
        if (planeDistance(planes[i], sphere.center[0], sphere.center[1], sphere.center[2]) < -sphere.radius) return false;
    return true;
}

// Passes on the squared distance, which saves a square root. When 0 is returned, the template key
// alone decides the order.
uint16_t PassRow::depthBitsOf(const float* point) const {
    if (depthMode == 0 || !depthCamera) return 0;
    const Matrix44& world = depthCamera->cameraToWorld;
    const float dx = point[0] - world[3], dy = point[1] - world[7], dz = point[2] - world[11];
    return depthBits(dx * dx + dy * dy + dz * dz, depthMode);
}

void PassRow::add(DrawCall* drawCall, const float* referencePoint, TemplateKey templateKey) {
    push({makeSortKey(templateKey, depthBitsOf(referencePoint)), drawCall});
}

void PassRow::addRange(DrawDatabase::DrawCallPool& pool, uint32_t first, uint32_t count) {
    if (pairs.capacity() < pairs.size() + count) pairs.reserve(pairs.size() + count);
    for (uint32_t i = first; i < first + count; ++i) {
        const BoundingSphere& sphere = pool.sphere(i);
        // In cull mode 0 the call is skipped, and the screen-size limit with it. Direct callers of
        // isVisible still get that limit in mode 0.
        if (cullMode != 0 && !isVisible(sphere, pool.box(i))) continue;
        push({makeSortKey(pool.key(i), depthBitsOf(sphere.center)), &pool.drawCall(i)});
    }
}

bool PassRow::isVisible(const BoundingSphere& sphere, const BoundingBox& box) const {
    const Camera3D* camera = cullCamera;
    const float r = sphere.radius;
    if (camera) {
        float size;
        if (camera->flags & Camera3D::kOrthographic) {
            size = r / (camera->top - camera->bottom);
        } else {
            const Matrix44& world = camera->cameraToWorld;
            const float dx = sphere.center[0] - world[3], dy = sphere.center[1] - world[7],
                        dz = sphere.center[2] - world[11];
            const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            // At the eye the size is infinite, never below the limit.
            size = 1.0f / ((distance / camera->projection[5]) / r);
        }
        if (size < minScreenSize) return false;
    }
    if (cullMode == 0) return true;
    // Needs no camera, so it runs before the camera check. A sphere that just touches the plane
    // from outside is dropped here, while the frustum test keeps it.
    if (cullMode == 2 &&
        clipPlane[0] * sphere.center[0] + clipPlane[1] * sphere.center[1] + clipPlane[2] * sphere.center[2] -
                clipPlane[3] <=
            -r)
        return false;
    // The frustum tests need the camera's planes.
    if (!camera) return true;
    const Plane* planes = camera->worldFrustum.planes;
    if (!sphereInFrustum(planes, sphere)) return false;
    // The box can fail where its looser sphere passed. Each plane needs one corner on its inner
    // side; the bits of corner pick maximum or minimum per axis, so corner 5 is maximum x, minimum
    // y, maximum z.
    for (int p = 0; p < 6; ++p) {
        bool passes = false;
        for (int corner = 0; corner < 8 && !passes; ++corner) {
            const float x = (corner & 1) ? box.max[0] : box.min[0];
            const float y = (corner & 2) ? box.max[1] : box.min[1];
            const float z = (corner & 4) ? box.max[2] : box.min[2];
            passes = planeDistance(planes[p], x, y, z) >= 0.0f;
        }
        if (!passes) return false;
    }
    return true;
}

void PassRow::sortAndPaint(GraphicContext& context, const char* viewName) {
    if (!viewName) viewName = "";
    const uint32_t hash = djb2Hash(viewName);
    Profiler* profiler = Profiler::get();
    if (profiler) {
        profiler->beginMarker(viewName, hash);
        profiler->beginMarker("Sort", djb2Hash("Sort"));
    }
    // A row already in order is left as it is: the sort does not keep the order of equal keys, so
    // sorting again could paint them in another order than the first paint did.
    const auto byKey = [](const SortPair& a, const SortPair& b) { return a.key < b.key; };
    if (!pairs.empty() && !std::is_sorted(pairs.begin(), pairs.end(), byKey))
        std::sort(pairs.begin(), pairs.end(), byKey);
    if (profiler) {
        profiler->endMarker("Sort", djb2Hash("Sort"));
        profiler->beginMarker("Paint", djb2Hash("Paint"));
    }
    // instanceCount is read at paint time, so instances added after queueing are drawn too.
    for (const SortPair& pair : pairs) pair.drawCall->execute(context, pair.drawCall->instanceCount);
    if (profiler) {
        profiler->endMarker("Paint", djb2Hash("Paint"));
        profiler->endMarker(viewName, hash);
    }
}

} // namespace Kesto::BrimCpu
