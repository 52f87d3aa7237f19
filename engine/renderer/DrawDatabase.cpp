/*
 * Runs the 3D renderer's frame: it keeps views, groups of dynamic objects and reference-counted
 * object types, and turns them into queued draw calls. Between frames callers add views, groups
 * and objects under the shared side of m_frameLock; execute takes the exclusive side and works in
 * a fixed order: templates, static nodes, dynamic nodes, dynamic objects, then the view queries.
 * Type changes are only queued when objects come and go, and reach the views' templates at the
 * next execute. sortAndPaint then draws one pass row of a view.
 */
#include "engine/renderer/DrawDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/core/debug/DebugStats.h"
#include "engine/core/jobs/JobMgr.h"
#include "engine/core/log/Log.h"
#include "engine/core/profiler/Profiler.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GpuBuffer.h"
#include "engine/renderer/DrawCallPool.h"
#include "engine/renderer/DrawObject.h"
#include "engine/renderer/DrawResource.h"
#include "engine/renderer/NodeGrid.h"
#include "engine/renderer/PassRow.h"
#include "engine/renderer/View.h"

namespace Kesto::BrimCpu {

const HashedName cbCameraName("CB_CAMERA");

namespace {

constexpr const char* kStatsCategory = "DrawDatabase";
// Entry i labels counters[i] of the current group in updateCameras, so the order has to follow the
// counter indices.
constexpr const char* kCounterNames[6] = {"StaticObj", "DynObj", "StaticGrp",
                                          "StaticObj instances", "DynObj instances", "StaticGrp instances"};

// A zone named like the job around each job's run; every job runs at once on this thread.
template <typename Data>
void runJobs(const char* name, void (*entry)(void*), std::vector<Data>& data) {
    const uint32_t hash = djb2Hash(name);
    for (Data& d : data) {
        ProfilerScope zone(name, hash);
        JobDecl job;
        job.entry = entry;
        // The entry function casts this pointer back from void*, so Data must be the type that
        // function expects; the compiler cannot check the match.
        job.data = &d;
        job.run();
    }
}

void writeTransposed(uint8_t* out, const Matrix44& m) {
    const Matrix44 t = m.transposed();
    std::memcpy(out, t.m, sizeof(t.m));
}

} // namespace

void DrawDatabase::updateStaticNodeJob(void* data) {
    auto* job = static_cast<NodeJobData*>(data);
    job->database->updateNode(job->node, false);
}

void DrawDatabase::updateDynNodeJob(void* data) {
    auto* job = static_cast<NodeJobData*>(data);
    job->database->updateNode(job->node, true);
}

void DrawDatabase::updateDynObjectJob(void* data) {
    auto* job = static_cast<ObjectJobData*>(data);
    // The pool belongs to the calling thread; without one, this job's objects get no draw calls in
    // this frame.
    DynamicDrawCallPool* pool = job->database->getThreadPool();
    if (!pool) return;
    // Holds no state of its own: the slices come from the frame's transient buffer and outlive
    // this local.
    DynamicCBufferPool cbuffers;
    job->database->buildObjectDrawCalls(job->objects, job->count, true, *pool, cbuffers);
}

// ---- camera constants ----

void buildCameraConstants(const Camera3D& camera, uint8_t* out) {
    // out must hold kCameraConstantsSize bytes. Clearing first matters because not every byte is
    // written below: 384 to 391, for one, stay zero.
    std::memset(out, 0, kCameraConstantsSize);
    const Matrix44 identity;
    // Of these six matrices only the last, at 64 * 5 = 320, stays the identity; the five before it
    // are overwritten next.
    for (uint32_t i = 0; i < 6; ++i) std::memcpy(out + 64 * i, identity.m, sizeof(identity.m));
    writeTransposed(out, camera.cameraToWorld);
    writeTransposed(out + 64, camera.view);
    writeTransposed(out + 128, camera.projection);
    writeTransposed(out + 192, camera.viewProjection);
    // The inverse is taken first and transposed on writing, like the other matrices.
    writeTransposed(out + 256, camera.viewProjection.inverse());
    const float values[3] = {camera.nearZ, camera.farZ, camera.aspect};
    std::memcpy(out + 392, values, sizeof(values));
    // Bytes 404-407 stay zero: nothing reads them, and the GPU gets no stale stack bytes.
    std::memcpy(out + 408, &camera.top, sizeof(float));
}

void DrawDatabase::setCameraConstants(uint32_t view, const Camera3D& camera) {
    // Written once, straight into the frame's buffer: every draw call of the view binds the same
    // bytes without copying them again.
    BufferSlice slice = allocTransientConstants(kCameraConstantsSize, BufferFlags::kNoCpuCopy);
    // On a failed allocation or mapping the view's entry is left as it was.
    if (!slice.buffer) return;
    uint8_t* bytes = slice.buffer->map(slice.offset, kCameraConstantsSize);
    if (!bytes) return;
    buildCameraConstants(camera, bytes);
    // The slice is published to the view only after the write is finished and unmapped.
    slice.buffer->unmap();
    setViewConstantBuffer(view, cbCameraName, slice);
}

// ---- views ----

int32_t DrawDatabase::createView(const char* name, const uint32_t* passNames, uint32_t passCount,
                                 const ViewDescription& description, const CullSettings& cull,
                                 const DepthSettings& depth) {
    ReadLockGuard<SpinReadWriteLock> guard(m_frameLock);
    // Tested before anything is created, so a refused view leaves the database unchanged.
    if (m_views.size() >= kMaxViews) {
        logMessage("View %s: the draw database holds at most %u views; the view is not created\n", name ? name : "",
                   kMaxViews);
        return -1;
    }
    const uint32_t index = createView(description, name);
    View& view = *m_views[index];
    for (uint32_t i = 0; i < passCount; ++i) view.addPass(passNames[i]);
    PassRow row;
    row.depthMode = depth.depthMode;
    row.depthCamera = depth.depthCamera;
    row.cullMode = cull.cullMode;
    row.cullCamera = cull.cullCamera;
    row.minScreenSize = cull.minScreenSize;
    // The size is that of the row's array, so the plane in CullSettings must have at least as many
    // bytes.
    std::memcpy(row.clipPlane, cull.clipPlane, sizeof(row.clipPlane));
    view.addPassRow(row);
    return int32_t(index);
}

// Reserves the entry that setViewConstantBuffer fills later; an unknown view is ignored.
void DrawDatabase::addViewConstantBuffer(uint32_t view, uint32_t nameHash) {
    if (View* v = getView(view)) v->addConstantBuffer(nameHash);
}

void DrawDatabase::setViewConstantBuffer(uint32_t view, uint32_t nameHash, const BufferSlice& slice) {
    View* v = getView(view);
    if (!v) return;
    // Only an existing entry is overwritten: a name the view does not list is dropped silently,
    // and so are the camera constants if their name was not added.
    if (BufferSlice* entry = v->findConstantBuffer(nameHash)) *entry = slice;
}

// ---- draw groups ----

DrawDatabase::DrawGroup::DrawGroup() = default;
DrawDatabase::DrawGroup::~DrawGroup() = default;

void DrawDatabase::DrawGroup::clear() {
    std::lock_guard<CountingLock> lock(listLock);
    // An empty grid pointer is what marks the slot as free for createDynamicGroup. The lists hold
    // plain pointers, so the objects themselves are not destroyed.
    grid.reset();
    typeHashes.clear();
    typeLists.clear();
    std::fill(std::begin(counters), std::end(counters), 0u);
}

// typeHashes[i] names the type of the objects in typeLists[i], and updateDynamicObjects makes one
// job per list. Nothing filters duplicates: an object added twice is listed and counted twice, and
// needs two removals.
void DrawDatabase::DrawGroup::addDynamicObject(uint64_t typeHash, DrawObject* object) {
    std::lock_guard<CountingLock> lock(listLock);
    const auto it = std::find(typeHashes.begin(), typeHashes.end(), typeHash);
    if (it == typeHashes.end()) {
        typeHashes.push_back(typeHash);
        typeLists.emplace_back().push_back(object);
    } else {
        typeLists[size_t(it - typeHashes.begin())].push_back(object);
    }
    counters[kDynObj] += 1;
    counters[kDynObjInstances] += object->getInstanceCount();
}

bool DrawDatabase::DrawGroup::removeDynamicObject(uint64_t typeHash, DrawObject* object) {
    std::lock_guard<CountingLock> lock(listLock);
    const auto it = std::find(typeHashes.begin(), typeHashes.end(), typeHash);
    if (it == typeHashes.end()) return false;
    // The index is taken before any erase, since erasing from typeHashes invalidates the iterator.
    const size_t i = size_t(it - typeHashes.begin());
    std::vector<DrawObject*>& list = typeLists[i];
    const auto found = std::find(list.begin(), list.end(), object);
    if (found == list.end()) return false;
    list.erase(found);
    // Both arrays lose the same index, which keeps them parallel and leaves no empty list to
    // become an empty job.
    if (list.empty()) {
        typeHashes.erase(it);
        typeLists.erase(typeLists.begin() + std::ptrdiff_t(i));
    }
    counters[kDynObj] -= 1;
    // The instance count may have changed since the object was added. If it was added with 2 and
    // now reports 5 while the counter is 2, only 2 is subtracted, so the unsigned counter ends at
    // 0 instead of wrapping.
    counters[kDynObjInstances] -= std::min(counters[kDynObjInstances], object->getInstanceCount());
    return true;
}

DrawDatabase::DrawGroup* DrawDatabase::getGroup(int32_t slot) {
    return slot >= 0 && uint32_t(slot) < kGroupCount ? &m_groups[size_t(slot)] : nullptr;
}

int32_t DrawDatabase::createDynamicGroup(uint32_t poolBlock, float treeSize, float smallestCell, float distance) {
    ReadLockGuard<SpinReadWriteLock> guard(m_frameLock);
    auto grid = std::make_unique<NodeGrid>();
    grid->init(this, 0.0f, 0.0f, poolBlock, treeSize, smallestCell, distance);
    // The first slot without a grid wins; if all are taken, the new grid is destroyed on return
    // and the caller gets -1.
    for (uint32_t i = 0; i < kGroupCount; ++i)
        if (!m_groups[i].grid) {
            m_groups[i].grid = std::move(grid);
            return int32_t(i);
        }
    return -1;
}

void DrawDatabase::destroyDynamicGroup(int32_t slot) {
    ReadLockGuard<SpinReadWriteLock> guard(m_frameLock);
    // If this group is the selected one, m_currentGroup still points at it, but its missing grid
    // makes execute skip the group steps.
    if (DrawGroup* group = getGroup(slot)) group->clear();
}

void DrawDatabase::selectDynamicGroup(int32_t slot) {
    ReadLockGuard<SpinReadWriteLock> guard(m_frameLock);
    // A slot out of range, such as -1, gives null and so deselects the group.
    m_currentGroup = getGroup(slot);
}

void DrawDatabase::addDynamicObject(int32_t slot, DrawObject* object) {
    // The shared side keeps execute out while the object is registered; the group's lists and the
    // type table each have their own lock.
    ReadLockGuard<SpinReadWriteLock> guard(m_frameLock);
    DrawGroup* group = getGroup(slot);
    if (!object || !group) return;
    if (lodFade) object->enableMaterialVariant(fadeVariantName);
    const uint64_t hash = object->getTypeHash();
    retainObjectType(hash, object);
    group->addDynamicObject(hash, object);
    if (lodFade)
        for (const std::unique_ptr<View>& view : m_views) view->addLodStates(*object);
}

void DrawDatabase::removeDynamicObject(int32_t slot, DrawObject* object) {
    ReadLockGuard<SpinReadWriteLock> guard(m_frameLock);
    DrawGroup* group = getGroup(slot);
    if (!object || !group) return;
    // This has to be the same hash as when the object was added, otherwise the group does not find
    // it and its type stays retained.
    const uint64_t hash = object->getTypeHash();
    // The type is released only for an object the group held: a stray removal must not drop the
    // templates of objects still drawn.
    if (!group->removeDynamicObject(hash, object)) return;
    releaseObjectType(hash);
    if (lodFade)
        for (const std::unique_ptr<View>& view : m_views) view->removeLodStates(*object);
}

// ---- object types ----

namespace {
template <typename Entry>
auto findSorted(std::vector<Entry>& entries, uint64_t key) {
    // Gives the first entry whose key is not below the one sought, so callers must check for the
    // end and for a different key. With keys 3 and 7, seeking 5 gives 7's entry, and inserting
    // there keeps the order.
    return std::lower_bound(entries.begin(), entries.end(), key, [](const Entry& e, uint64_t k) {
        // The branch must be chosen at compile time, because a plain uint64_t has no first member.
        if constexpr (std::is_same_v<Entry, uint64_t>) return e < k;
        else return e.first < k;
    });
}
} // namespace

void DrawDatabase::retainObjectType(uint64_t typeHash, const DrawObject* object) {
    std::lock_guard<CountingLock> lock(m_typeLock);
    auto it = findSorted(m_typeRefCounts, typeHash);
    if (it != m_typeRefCounts.end() && it->first == typeHash) {
        it->second += 1;
        return;
    }
    // Only the first reference queues a template build. A removal already queued for the same type
    // is left in place, as updateTemplates handles removals before additions.
    m_typeRefCounts.insert(it, {typeHash, 1});
    auto add = findSorted(m_pendingTypeAdds, typeHash);
    if (add == m_pendingTypeAdds.end() || add->first != typeHash) m_pendingTypeAdds.insert(add, {typeHash, object->type});
}

void DrawDatabase::releaseObjectType(uint64_t typeHash) {
    std::lock_guard<CountingLock> lock(m_typeLock);
    auto it = findSorted(m_typeRefCounts, typeHash);
    if (it == m_typeRefCounts.end() || it->first != typeHash) {
        logMessage("Object type %016llx released but never retained; ignored\n",
                   static_cast<unsigned long long>(typeHash));
        return;
    }
    if (--it->second > 0) return;
    m_typeRefCounts.erase(it);
    // If the type was released, retained and released again between two frames, only the queued
    // addition is cancelled here; the earlier removal stays queued and still clears the old
    // templates.
    auto add = findSorted(m_pendingTypeAdds, typeHash);
    if (add != m_pendingTypeAdds.end() && add->first == typeHash) {
        // Added and gone again before any execute: the views never built its templates.
        m_pendingTypeAdds.erase(add);
        return;
    }
    auto removal = findSorted(m_pendingTypeRemovals, typeHash);
    if (removal == m_pendingTypeRemovals.end() || *removal != typeHash) m_pendingTypeRemovals.insert(removal, typeHash);
}

int32_t DrawDatabase::typeRefCount(uint64_t typeHash) const {
    std::lock_guard<CountingLock> lock(m_typeLock);
    // A plain scan, since findSorted accepts only a non-const vector; an unknown type answers 0.
    for (const auto& entry : m_typeRefCounts)
        if (entry.first == typeHash) return entry.second;
    return 0;
}

// ---- the frame ----

void DrawDatabase::updateTemplates() {
    std::lock_guard<CountingLock> lock(m_typeLock);
    // Removals must run first. A type released and retained again since the last frame is in both
    // lists: its old templates go, then new ones are built. In the other order the new ones would
    // be deleted.
    for (uint64_t hash : m_pendingTypeRemovals)
        for (const std::unique_ptr<View>& view : m_views) view->removeTemplates(hash);
    m_pendingTypeRemovals.clear();
    for (const auto& entry : m_pendingTypeAdds) {
        ProfilerScope zone("ObjectType", djb2Hash("ObjectType"));
        for (const std::unique_ptr<View>& view : m_views) view->buildTemplates(entry.second, *this);
    }
    m_pendingTypeAdds.clear();
}

// Needs a selected group, which execute checks before calling.
void DrawDatabase::updateDynamicObjects() {
    m_dynamicObjectJobs.clear();
    {
        // The lock covers only the collecting. The jobs keep pointers into the type lists, which
        // stay valid while they run because execute's exclusive lock holds off the database's add
        // and remove calls.
        std::lock_guard<CountingLock> lock(m_currentGroup->listLock);
        for (const std::vector<DrawObject*>& list : m_currentGroup->typeLists)
            m_dynamicObjectJobs.push_back({this, list.data(), uint32_t(list.size())});
    }
    runJobs("UpdateDynObject", updateDynObjectJob, m_dynamicObjectJobs);
}

void DrawDatabase::updateCameras() {
    for (const std::unique_ptr<View>& view : m_views) {
        ProfilerScope zone("ExecuteDrawQuery", djb2Hash("ExecuteDrawQuery"));
        view->executeQuery();
    }
    // Summed over the views after every query has run, so a draw call queued in two views counts
    // twice.
    uint32_t queued = 0;
    for (const std::unique_ptr<View>& view : m_views) queued += view->countQueued();
    DebugStats::setCounterRange(kStatsCategory, "Draw calls", 0, 1500);
    DebugStats::addToCounter(kStatsCategory, "Draw calls", int32_t(queued));
    if (m_currentGroup && m_currentGroup->grid)
        for (uint32_t i = 0; i < 6; ++i)
            DebugStats::setCounter(kStatsCategory, kCounterNames[i], int32_t(m_currentGroup->counters[i]));
}

void DrawDatabase::execute(const float* pivot, float timeStep) {
    ProfilerScope zone("DrawDatabase::execute", djb2Hash("DrawDatabase::execute"));
    WriteLockGuard<SpinReadWriteLock> guard(m_frameLock);
    // Both tests are needed: a destroyed group can still be selected, but has no grid. Templates
    // and camera queries run even when this is false.
    const bool live = m_currentGroup && m_currentGroup->grid;
    if (!live) logMessage("execute requires a selected group; the group steps are skipped\n");

    // 1. Templates.
    {
        ProfilerScope step("Templates Update", djb2Hash("Templates Update"));
        for (const std::unique_ptr<View>& view : m_views) {
            view->beginFrame();
            // The step is a share of a whole fade: 0.1 with a duration of 0.5 advances transitions
            // by 0.2.
            view->advanceTransitions(timeStep / lodFadeDuration);
        }
        updateTemplates();
        // Only the first two components are read; a null pivot means the origin.
        if (live) m_currentGroup->grid->updatePivot(pivot ? pivot[0] : 0.0f, pivot ? pivot[1] : 0.0f);
    }
    // 2-3. Static and dynamic nodes.
    for (const bool dynamic : {false, true}) {
        ProfilerScope step(dynamic ? "Dynamic Nodes Update" : "Static Nodes Update",
                           djb2Hash(dynamic ? "Dynamic Nodes Update" : "Static Nodes Update"));
        // The zone is already open here, so the step shows in the profile even when it has no
        // work.
        if (!live) continue;
        const std::vector<Node*>& nodes =
            dynamic ? m_currentGroup->grid->gatherDynamicNodes() : m_currentGroup->grid->gatherStaticNodes();
        // These lists are members, so their storage is reused from frame to frame.
        std::vector<NodeJobData>& jobs = dynamic ? m_dynamicNodeJobs : m_staticNodeJobs;
        jobs.clear();
        for (Node* node : nodes) {
            ProfilerScope clear("Clear DrawCalls", djb2Hash("Clear DrawCalls"));
            // All nodes are cleared and all jobs appended before the first job runs. runJobs
            // passes the address of each element, which a later push_back could invalidate.
            node->clearDrawCalls(this);
            jobs.push_back({this, node});
        }
        if (dynamic) runJobs("UpdateDynNode", updateDynNodeJob, jobs);
        else runJobs("UpdateStaticNode", updateStaticNodeJob, jobs);
    }
    // 4. Dynamic objects.
    {
        ProfilerScope step("Dynamic Objects Update", djb2Hash("Dynamic Objects Update"));
        if (live) updateDynamicObjects();
    }
    // 5. Static groups: nothing in this renderer adds one.
    { ProfilerScope step("Static Groups Update", djb2Hash("Static Groups Update")); }
    // 6. Cameras.
    {
        ProfilerScope step("Cameras Update", djb2Hash("Cameras Update"));
        updateCameras();
    }
}

void DrawDatabase::sortAndPaint(uint32_t view, uint32_t row, GraphicContext& context) {
    View* v = getView(view);
    // An unknown view or row paints nothing. No frame lock is taken here, so the caller must not
    // let this overlap with execute.
    if (!v || row >= v->passRows.size()) return;
    v->passRows[row].sortAndPaint(context, v->name.c_str());
}

} // namespace Kesto::BrimCpu
