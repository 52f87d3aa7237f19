#pragma once
// A pass row: one view's queue of (sort key, draw call) pairs for one pass, filled during the
// frame, sorted by key and painted in that order. Adding a pool range culls the entries against
// the row's cull camera (screen size, frustum and, in cull mode 2, an extra clip plane).

#include <cstdint>
#include <vector>

#include "engine/renderer/DrawCallPool.h"

namespace Kesto {
class GraphicContext;
struct Camera3D;
struct Plane;
} // namespace Kesto

namespace Kesto::BrimCpu {

struct SortPair {
    SortKey key;
    DrawCall* drawCall;
};

// False when the sphere lies wholly outside one of the six planes (signed distance below -radius).
bool sphereInFrustum(const Plane* planes, const BoundingSphere& sphere);

class PassRow {
public:
    // 0 no depth bits; 1 near first; 2 far first; others act as 1.
    uint32_t depthMode = 0;
    // Camera whose eye gives the distances; without one the depth bits are 0.
    const Camera3D* depthCamera = nullptr;
    // 0 no culling; 1 frustum; 2 frustum and the clip plane; others act as 1.
    uint32_t cullMode = 0;
    // Camera of the screen-size and frustum tests; without one both are skipped.
    const Camera3D* cullCamera = nullptr;
    float minScreenSize = 0.0f;
    // (a, b, c, d): kept side a·x + b·y + c·z - d > -radius.
    float clipPlane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<SortPair> pairs;
    const char* label = "";

    // Empties the queue (storage kept).
    void clear() { pairs.clear(); }
    // Queues the draw call with the depth bits of the reference point, without culling.
    void add(DrawCall* drawCall, const float* referencePoint, TemplateKey templateKey);
    // Queues the visible entries first .. first + count - 1 of the pool, in index order.
    void addRange(DrawDatabase::DrawCallPool& pool, uint32_t first, uint32_t count);
    bool isVisible(const BoundingSphere& sphere, const BoundingBox& box) const;
    // The depth bits of a point for this row.
    uint16_t depthBitsOf(const float* point) const;

    // Sorts the pairs by key and executes every draw call in that order, inside the profiler
    // zones of the view (its name) and "Sort" and "Paint". The row keeps its pairs, and painting
    // it again paints the same order.
    void sortAndPaint(GraphicContext& context, const char* viewName);

private:
    void push(const SortPair& pair) {
        if (pairs.size() == pairs.capacity()) pairs.reserve(pairs.empty() ? 1 : pairs.size() * 2);
        pairs.push_back(pair);
    }
};

} // namespace Kesto::BrimCpu
