#pragma once
// The draw database: the home of the renderer's pools and of the per-thread dynamic draw-call
// pools. Each thread that builds draw calls writes into a pool of its own, emptied lazily on its
// first allocation after markDynamicPoolsForReset.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/core/hash/HashedName.h"
#include "engine/core/threads/Sync.h"
#include "engine/core/threads/ThreadIDMap.h"
#include "engine/graphics/TransientBuffers.h"
#include "engine/renderer/DrawObject.h"

namespace Kesto {
class GraphicContext;
class Texture;
struct Camera3D;
struct Sampler;
} // namespace Kesto

namespace Kesto::BrimCpu {

class BatchBuilder;

// "CB_INVERSE_BIND_POSE": the constant buffer of a mesh's inverse bind pose.
extern const HashedName cbInverseBindPoseName;

// What a view is created with: LOD mode, LOD camera, two LOD factors and the fading flag.
struct ViewDescription {
    uint32_t lodMode = 0;
    const void* lodCamera = nullptr;
    float lodFactors[2] = {1.0f, 1.0f};
    uint8_t fading = 0;
};

// The culling and depth settings of the pass row a view is created with.
struct CullSettings {
    uint32_t cullMode = 0;
    const Camera3D* cullCamera = nullptr;
    float minScreenSize = 0.0f;
    float clipPlane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
struct DepthSettings {
    uint32_t depthMode = 0;
    const Camera3D* depthCamera = nullptr;
};


// "CB_CAMERA": each view's camera matrices and projection values.
extern const HashedName cbCameraName;
constexpr uint32_t kCameraConstantsSize = 412;
// The 412 bytes of "CB_CAMERA" for an up-to-date camera record.
void buildCameraConstants(const Camera3D& camera, uint8_t* out);
// The LOD an LOD value gives: truncated toward zero, 0 when negative, at most the last LOD.
uint32_t lodFromValue(float value, uint32_t lodCount);

class DrawDatabase {
public:
    class DrawCallPool;
    class DynamicDrawCallPool;
    class StaticDrawCallPool;
    class CBufferPool;
    class StaticCBufferPool;
    class DynamicCBufferPool;
    class View;
    class Node;
    class NodeBucket;
    class NodeTree;
    class NodeGrid;

    class DrawGroup;

    static constexpr uint32_t kThreadSlots = 33;
    static constexpr uint32_t kGroupCount = 8;
    // The "Cameras Update" step runs one query job per view, at most this many.
    static constexpr uint32_t kMaxViews = 64;
    using ThreadPools = ThreadIDMap<DynamicDrawCallPool, kThreadSlots>;
    using ThreadBuilders = ThreadIDMap<BatchBuilder, kThreadSlots>;

    DrawDatabase();
    ~DrawDatabase();
    DrawDatabase(const DrawDatabase&) = delete;
    DrawDatabase& operator=(const DrawDatabase&) = delete;

    // Marks the dynamic pool of every thread slot in use for reset (once per frame, before the
    // frame's jobs).
    void markDynamicPoolsForReset();
    // The calling thread's dynamic pool; null for a thread beyond the 33 slots (reported once).
    DynamicDrawCallPool* getThreadPool();
    ThreadPools& threadPools() { return *m_threadPools; }

    // Views, in creation order; the view copies its name.
    uint32_t createView(const ViewDescription& description, const char* name);
    View* getView(uint32_t index) const { return index < m_views.size() ? m_views[index].get() : nullptr; }
    uint32_t getViewCount() const { return uint32_t(m_views.size()); }
    // A view with its passes and one pass row; -1 (logged) past 64 views.
    int32_t createView(const char* name, const uint32_t* passNames, uint32_t passCount,
                       const ViewDescription& description, const CullSettings& cull, const DepthSettings& depth);
    // Withdraws the pool from every view.
    void unregisterPoolFromViews(DrawCallPool* pool);

    void addViewConstantBuffer(uint32_t view, uint32_t nameHash);
    // Copies the slice into the view's entry of that name; nothing when the view lacks it.
    void setViewConstantBuffer(uint32_t view, uint32_t nameHash, const BufferSlice& slice);
    void addCameraConstantBuffer(uint32_t view) { addViewConstantBuffer(view, cbCameraName); }
    // Builds "CB_CAMERA" from the camera into a transient buffer of this frame and binds it.
    void setCameraConstants(uint32_t view, const Camera3D& camera);

    // Draw groups: slot 0-7, or -1 when all eight are taken.
    int32_t createDynamicGroup(uint32_t poolBlock, float treeSize, float smallestCell, float distance);
    void destroyDynamicGroup(int32_t slot);
    void selectDynamicGroup(int32_t slot);
    DrawGroup* getGroup(int32_t slot);
    void addDynamicObject(int32_t slot, DrawObject* object);
    // Nothing for null, or for an object the group does not hold.
    void removeDynamicObject(int32_t slot, DrawObject* object);

    // Object types in use: their templates are built (or dropped) by the views at the next execute.
    void retainObjectType(uint64_t typeHash, const DrawObject* object);
    // A type never retained is ignored (logged).
    void releaseObjectType(uint64_t typeHash);
    int32_t typeRefCount(uint64_t typeHash) const;
    size_t pendingTypeAddCount() const { return m_pendingTypeAdds.size(); }
    size_t pendingTypeRemovalCount() const { return m_pendingTypeRemovals.size(); }

    // The frame: templates, static and dynamic nodes, dynamic objects, static groups, then every
    // view's query and the statistics, under the frame write lock.
    void execute(const float* pivot, float timeStep);
    // Sorts and paints one pass row of one view.
    void sortAndPaint(uint32_t view, uint32_t row, GraphicContext& context);
    SpinReadWriteLock& frameLock() { return m_frameLock; }

    // Draw calls of a run of objects of one type for every view that wants them; the number added.
    uint32_t buildObjectDrawCalls(DrawObject* const* objects, uint32_t count, bool dynamic, DrawCallPool& pool,
                                  CBufferPool& cbuffers);
    // Rebuilds a node's draw calls from its buckets.
    void updateNode(Node* node, bool dynamic);
    // The LOD value of an instance for a view, and the LOD it gives (no fade).
    float lodValueOf(const View& view, const DrawObject& object, uint32_t instance) const;
    uint32_t chooseLod(const View& view, const DrawObject& object, uint32_t instance) const;

    float lodLogBase = 0.0f;
    float lodScale = 1.0f;
    float lodBias = 0.0f;
    uint8_t groupResetRequested = 0;
    uint8_t lodFade = 0;
    uint32_t fadeVariantName = 0;
    float lodFadeDuration = 0.5f;

    // The registry bindings looked up by name: textures, constant buffers and read-write
    // resources. An entry's address stays for the database's life; null when the name is absent.
    Texture** findTextureBinding(uint32_t name);
    const BufferSlice* findBufferBinding(uint32_t name);
    const Sampler* findRWBinding(uint32_t name);
    Texture*& textureBinding(uint32_t name) { return m_textureBindings[name]; }
    BufferSlice& bufferBinding(uint32_t name) { return m_bufferBindings[name]; }
    const Sampler*& rwBinding(uint32_t name) { return m_rwBindings[name]; }

private:
    void updateTemplates();
    void updateDynamicObjects();
    void updateCameras();

    struct NodeJobData {
        DrawDatabase* database;
        Node* node;
    };
    struct ObjectJobData {
        DrawDatabase* database;
        DrawObject* const* objects;
        uint32_t count;
    };
    static void updateStaticNodeJob(void* data);
    static void updateDynNodeJob(void* data);
    static void updateDynObjectJob(void* data);

    ThreadPools* m_threadPools;
    // One batch builder per thread that builds draw calls, reused by every job of that thread.
    ThreadBuilders* m_threadBuilders;
    std::unique_ptr<DrawGroup[]> m_groups;
    // Job data of the node and object steps, kept between frames so that a steady frame reuses it.
    std::vector<NodeJobData> m_staticNodeJobs;
    std::vector<NodeJobData> m_dynamicNodeJobs;
    std::vector<ObjectJobData> m_dynamicObjectJobs;
    DrawGroup* m_currentGroup = nullptr;
    SpinReadWriteLock m_frameLock;
    mutable CountingLock m_typeLock;
    std::vector<std::pair<uint64_t, int32_t>> m_typeRefCounts;
    // The type is kept by value: the object that brought it may be gone by the next execute.
    std::vector<std::pair<uint64_t, DrawObject::ObjectType>> m_pendingTypeAdds;
    std::vector<uint64_t> m_pendingTypeRemovals;
    uint64_t m_statsFrame = 0;
    std::vector<std::unique_ptr<View>> m_views;
    std::unordered_map<uint32_t, Texture*> m_textureBindings;
    std::unordered_map<uint32_t, BufferSlice> m_bufferBindings;
    std::unordered_map<uint32_t, const Sampler*> m_rwBindings;
};

// One draw group: its node grid, its dynamic objects by type and its statistics.
class DrawDatabase::DrawGroup {
public:
    enum Counter { kStaticObj,
                   kDynObj,
                   kStaticGrp,
                   kStaticObjInstances,
                   kDynObjInstances,
                   kStaticGrpInstances };

    DrawGroup();
    ~DrawGroup();
    // Frees the grid and empties the lists and counters; the slot is free again.
    void clear();
    void addDynamicObject(uint64_t typeHash, DrawObject* object);
    // False when the object is not in the type's list.
    bool removeDynamicObject(uint64_t typeHash, DrawObject* object);

    std::unique_ptr<NodeGrid> grid;
    std::vector<uint64_t> typeHashes;
    std::vector<std::vector<DrawObject*>> typeLists;
    CountingLock listLock;
    uint32_t counters[6] = {};
};

} // namespace Kesto::BrimCpu
