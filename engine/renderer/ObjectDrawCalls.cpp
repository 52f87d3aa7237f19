// Object draw-call generation: runs of draw objects of one type turned into instanced draw calls
// for every view that wants them, with the LOD of each instance, per-row culling of dynamic
// instances and the optional LOD cross-fade.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "engine/core/log/Log.h"
#include "engine/graphics/Camera.h"
#include "engine/renderer/DrawDatabase.h"
#include "engine/renderer/NodeGrid.h"
#include "engine/renderer/View.h"

namespace Kesto::BrimCpu {

namespace {

// Adds the instance to column k of LOD row r, opening the row and replacing full calls.
void addToColumn(BatchBuilder& builder, const DrawObject& object, uint32_t instance,
                 uint32_t row, uint32_t column, float weight) {
    // A row is a LOD and a column a pass row. The instance goes into one draw call per template of
    // that LOD; when no template set is found, it is left out. row must stay below 32 to fit the
    // open-row mask.
    const uint64_t typeHash = object.getTypeHash();
    if (!(builder.getOpenRows() & (1u << row))) builder.openRow(row, typeHash);
    const TemplateSet* set = builder.templatesOf(typeHash);
    if (!set) return;
    const std::vector<DrawCallTemplate>& templates = set->rows[row];
    const uint32_t columns = builder.getColumns();
    for (uint32_t l = 0; l < templates.size(); ++l) {
        // Calls are stored template by template: with 3 columns, template 2 in column 1 is entry
        // 7. An entry past the end counts as not opened yet.
        const size_t at = size_t(l) * columns + column;
        const std::vector<InstancedDrawCall*>& calls = builder.getRow(row);
        InstancedDrawCall* call = at < calls.size() ? calls[at] : nullptr;
        if (!call || call->full) call = builder.openOne(templates[l], row, column, l);
        if (call) call->addInstance(object, instance, weight);
    }
}

// The bounds are six floats, minimum then maximum. The sphere encloses the box: (0, 0, 0) to (2,
// 4, 4) has a diagonal of 6, so the radius is 3.
void boundsOf(const DrawObject& object, uint32_t instance, BoundingBox& box, BoundingSphere& sphere) {
    const float* b = object.getInstanceBounds(instance);
    float d2 = 0.0f;
    for (int a = 0; a < 3; ++a) {
        box.min[a] = b[a];
        box.max[a] = b[3 + a];
        sphere.center[a] = (b[a] + b[3 + a]) * 0.5f;
        const float d = b[3 + a] - b[a];
        d2 += d * d;
    }
    sphere.radius = std::sqrt(d2) * 0.5f;
}

// With one LOD there is nothing to choose, so no bounds are computed. The objects must share one
// type, as row 0 is opened with the first one's hash; weight -1 marks an instance that is not
// fading.
void generateSingleLod(DrawObject* const* objects, uint32_t count, BatchBuilder& builder) {
    if (!count) return;
    builder.openRow(0, objects[0]->getTypeHash());
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t j = 0; j < objects[i]->getInstanceCount(); ++j)
            addToColumn(builder, *objects[i], j, 0, 0, -1.0f);
}

} // namespace

uint32_t lodFromValue(float value, uint32_t lodCount) {
    const float t = std::trunc(value);
    // The negated test also catches NaN, giving LOD 0. Clamping happens before the cast because
    // casting an out-of-range float is undefined: with 3 LODs, 2.7 and 9.5 both give 2.
    if (!(t >= 0.0f) || lodCount == 0) return 0;
    return uint32_t(std::min(t, float(lodCount - 1)));
}

namespace {

// Mode 0 takes the view's value and mode 2 the resource's; other modes use distance. Without a
// camera the distance is 0, so only the offsets count.
float lodValueAt(const DrawDatabase& database, const DrawDatabase::View& view, const DrawResource& resource,
                 const BoundingSphere& sphere) {
    const ViewDescription& d = view.description;
    if (d.lodMode == 0) return d.lodFactors[0];
    if (d.lodMode == 2) return resource.getFixedLodValue();
    const auto* camera = static_cast<const Camera3D*>(d.lodCamera);
    float distance = 0.0f;
    float scale = 1.0f;
    if (camera) {
        const float dx = sphere.center[0] - camera->cameraToWorld.m[3];
        const float dy = sphere.center[1] - camera->cameraToWorld.m[7];
        const float dz = sphere.center[2] - camera->cameraToWorld.m[11];
        distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        scale = camera->projection.at(1, 1);
    }
    // Grows with distance and shrinks with radius and zoom. With no bias or offsets and all
    // factors 1, distance 40, projection scale 2 and radius 5 give (40 / 2) / 5 = 4.
    float c = database.lodBias + database.lodScale * (resource.getLodOffset() + d.lodFactors[0] +
                                                      resource.getLodDistanceFactor() *
                                                          (d.lodFactors[1] * (distance / scale)) / sphere.radius);
    // Compresses values above 1 and meets the linear part at 1, where the logarithm is 0. If
    // lodLogBase is ln 2, a value of 4 becomes 3.
    if (database.lodLogBase != 0.0f && c > 1.0f) c = std::log(c) / database.lodLogBase + 1.0f;
    return c;
}

} // namespace

float DrawDatabase::lodValueOf(const View& view, const DrawObject& object, uint32_t instance) const {
    BoundingBox box;
    BoundingSphere sphere;
    boundsOf(object, instance, box, sphere);
    return lodValueAt(*this, view, *object.type.resource, sphere);
}

// Picks the LOD as generateObjects does, but takes no account of a running cross-fade.
uint32_t DrawDatabase::chooseLod(const View& view, const DrawObject& object, uint32_t instance) const {
    return lodFromValue(lodValueOf(view, object, instance), object.type.resource->getLodCount());
}

namespace {

// Each instance gets its LOD, then up to two weighted entries if fading, then its columns. Without
// culling column 0 takes them all; with culling each pass row that sees the instance gets its own
// copy.
void generateObjects(DrawDatabase& database, DrawObject* const* objects, uint32_t count, DrawDatabase::View& view,
                     BatchBuilder& builder, bool culling) {
    for (uint32_t i = 0; i < count; ++i) {
        DrawObject& object = *objects[i];
        const DrawResource& resource = *object.type.resource;
        const uint32_t lodCount = resource.getLodCount();
        const bool fade = database.lodFade && lodCount > 1 && view.isFading();
        for (uint32_t j = 0; j < object.getInstanceCount(); ++j) {
            BoundingBox box;
            BoundingSphere sphere;
            boundsOf(object, j, box, sphere);
            const uint32_t lod = lodFromValue(lodValueAt(database, view, resource, sphere), lodCount);
            // (LOD, weight) pairs this instance is drawn at.
            uint32_t lods[2] = {lod, 0};
            float weights[2] = {-1.0f, 0.0f};
            uint32_t n = 1;
            if (fade) {
                const DrawDatabase::View::InstanceKey key{&object, j};
                const auto running = view.transitions.find(key);
                if (running != view.transitions.end()) {
                    const float p = running->second.progress;
                    // The new LOD fades in fully before the old one fades out: progress 0.25 gives
                    // new 0.5 and old 1, 0.5 gives both 1, and 0.75 gives new 1 and old 0.5. A
                    // weight of 0 is not drawn, so at progress 0 only the old LOD remains.
                    const float wb = std::min(2.0f * p, 1.0f);
                    const float wa = 1.0f - std::max(2.0f * (p - 0.5f), 0.0f);
                    n = 0;
                    if (wb > 0.0f) lods[n] = uint32_t(running->second.to), weights[n++] = wb;
                    if (wa > 0.0f) lods[n] = uint32_t(running->second.from), weights[n++] = wa;
                } else {
                    int32_t& state = view.lodStates[key];
                    const int32_t old = state;
                    state = int32_t(lod);
                    // A changed LOD starts a transition, but this build still draws the old LOD
                    // unfaded; the blend begins once a later build finds the transition. A stored
                    // -1 starts none.
                    if (old != int32_t(lod) && old != -1) {
                        view.transitions[key] = {old, int32_t(lod), 0.0f};
                        lods[0] = uint32_t(old);
                    }
                }
            }
            for (uint32_t w = 0; w < n; ++w) {
                if (!culling) {
                    addToColumn(builder, object, j, lods[w], 0, weights[w]);
                    continue;
                }
                for (uint32_t k = 0; k < view.passRows.size(); ++k)
                    if (view.passRows[k].isVisible(sphere, box))
                        addToColumn(builder, object, j, lods[w], k, weights[w]);
            }
        }
    }
}

} // namespace

// Builds the objects once per accepting view and returns the number of draw calls added for all of
// them. The objects must share one type, since the pass mask and LOD count come from the first.
uint32_t DrawDatabase::buildObjectDrawCalls(DrawObject* const* objects, uint32_t count, bool dynamic,
                                            DrawCallPool& pool, CBufferPool& cbuffers) {
    if (m_views.empty() || count == 0) return 0;
    // The calling thread's builder, kept between jobs so that its records keep their storage; a
    // thread without a slot gets one for this call only.
    std::optional<BatchBuilder> own;
    BatchBuilder* kept = m_threadBuilders->get();
    BatchBuilder& builder = kept ? *kept : own.emplace();
    builder.setPool(&pool, dynamic ? 1 : 0);
    const DrawObject& first = *objects[0];
    uint32_t added = 0;
    for (const std::unique_ptr<View>& v : m_views) {
        View& view = *v;
        if (!(view.flags & 1) || (view.flags & 4)) continue;
        builder.setView(&view);
        if (!(view.passMask & first.type.passMask)) continue;
        // Calls are appended, so each view owns the range from c0 to c1: if the pool holds 10 and
        // this view adds 4, its range is (10, 4) and the next view starts at 14.
        const uint32_t c0 = pool.count();
        builder.reset();
        // Dynamic objects are culled per pass row right here. Static ones are not, as their draw
        // calls outlast this build and the camera may move meanwhile.
        if (dynamic) generateObjects(*this, objects, count, view, builder, true);
        else if (first.type.resource->getLodCount() == 1) generateSingleLod(objects, count, builder);
        else generateObjects(*this, objects, count, view, builder, false);
        builder.finish(cbuffers);
        const uint32_t c1 = pool.count();
        if (c1 == c0) continue;
        // Static pools are registered with the view, and Node::clearDrawCalls later withdraws
        // them.
        if (dynamic) view.addRange(&pool, c0, c1 - c0);
        else view.registerPool(&pool, c0, c1 - c0);
        added += c1 - c0;
    }
    return added;
}

void DrawDatabase::updateNode(Node* node, bool dynamic) {
    node->beginRebuild(dynamic ? 1 : 0);
    uint32_t drawCalls = 0;
    for (NodeBucket& bucket : node->buckets) {
        // Split and merge empty buckets without removing them, and buildObjectDrawCalls reads
        // objects[0].
        if (bucket.objects.empty()) continue;
        const uint32_t n = uint32_t(bucket.objects.size());
        if (dynamic) {
            DynamicDrawCallPool* pool = getThreadPool();
            if (!pool) continue;
            DynamicCBufferPool cbuffers;
            drawCalls += buildObjectDrawCalls(bucket.objects.data(), n, true, *pool, cbuffers);
        } else {
            StaticDrawCallPool* pool = node->getThreadDrawCallPool();
            StaticCBufferPool* cbuffers = node->getThreadCBufferPool();
            if (!pool || !cbuffers) {
                static std::atomic<bool> logged{false};
                // exchange lets only the first thread that gets here write the message.
                if (!logged.exchange(true))
                    logMessage("Node job: this thread has no pool slot in the node; the node is not built\n");
                continue;
            }
            drawCalls += buildObjectDrawCalls(bucket.objects.data(), n, false, *pool, *cbuffers);
        }
    }
    node->endRebuild(drawCalls, 0.0f);
}

} // namespace Kesto::BrimCpu
