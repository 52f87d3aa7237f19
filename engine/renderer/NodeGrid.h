#pragma once
// The node grid of a draw group: four square quadtrees laid out 2 x 2 that follow a pivot point,
// refined near it and coarse far from it. Each leaf node holds draw objects bucketed by object
// type and keeps the draw calls built for them in per-thread pools, rebuilt only when the node
// changes or when it is refreshed in turn.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/memory/FastPool.h"
#include "engine/core/threads/ThreadIDMap.h"
#include "engine/renderer/DrawCallPool.h"
#include "engine/renderer/DrawDatabase.h"

namespace Kesto::BrimCpu {

class DrawObject;

class DrawDatabase::NodeBucket {
public:
    void add(DrawObject* object, uint64_t cell) {
        objects.push_back(object);
        cells.push_back(cell);
    }
    void clear() {
        objects.clear();
        cells.clear();
    }
    std::vector<DrawObject*> objects;
    // cellX in the low 32 bits, cellY in the high 32 bits.
    std::vector<uint64_t> cells;
};

class DrawDatabase::Node {
public:
    static constexpr uint32_t kThreadSlots = 32;
    using CBufferPools = ThreadIDMap<StaticCBufferPool, kThreadSlots>;
    using DrawCallPools = ThreadIDMap<StaticDrawCallPool, kThreadSlots>;

    Node();
    ~Node();

    bool isLeaf() const { return !children[0]; }
    // The bucket of an object type, added when new; its address stays while the node lives.
    NodeBucket& findOrAddBucket(uint64_t typeHash);
    void emptyBuckets();
    // Resets each used thread's constant-buffer pool and, when its draw-call pool holds draw
    // calls, withdraws that pool from every view of the database and empties it.
    void clearDrawCalls(DrawDatabase* database);
    void beginRebuild(uint8_t mode);
    void endRebuild(uint32_t count, float value);
    // The calling thread's pools; null when 32 other threads hold the slots.
    StaticCBufferPool* getThreadCBufferPool() { return cbufferPools->get(); }
    StaticDrawCallPool* getThreadDrawCallPool() { return drawCallPools->get(); }
    uint32_t objectCount() const;

    Node* children[4] = {nullptr, nullptr, nullptr, nullptr};
    uint32_t cellX = 0, cellY = 0;
    uint32_t level = 0;
    uint16_t movedIn = 0;
    uint16_t changed = 0;
    uint8_t rebuildMode = 0;
    uint16_t age = 65535;
    std::vector<uint64_t> bucketKeys;
    std::deque<NodeBucket> buckets;
    std::unique_ptr<CBufferPools> cbufferPools;
    std::unique_ptr<DrawCallPools> drawCallPools;
    uint32_t drawCallCount = 0;
    float rebuildValue = 0.0f;
};


class DrawDatabase::NodeTree {
public:
    // At most this many split or merge candidates per level and update; the rest wait.
    static constexpr uint32_t kMaxCandidates = 32;

    NodeTree() = default;
    ~NodeTree();
    NodeTree(const NodeTree&) = delete;
    NodeTree& operator=(const NodeTree&) = delete;

    void init(NodeGrid& grid, uint32_t poolBlock, uint32_t levelCount);
    void split(Node* node);
    void merge(Node* node);
    void mergeSubtree(Node* node);
    void collapse(Node* node);
    void releaseNode(Node* node);

    Node* root = nullptr;
    float cellsPerSide = 1.0f;
    std::unique_ptr<FastPool> nodePool;
    std::vector<Node*> leafSet;
    std::vector<std::vector<Node*>> levelSets;

private:
    Node* newNode();
    NodeGrid* m_grid = nullptr;
};

class DrawDatabase::NodeGrid {
public:
    NodeGrid() = default;
    ~NodeGrid();
    NodeGrid(const NodeGrid&) = delete;
    NodeGrid& operator=(const NodeGrid&) = delete;

    // poolBlock 0: one node block of cellsPerSide nodes.
    void init(DrawDatabase* database, float centerX, float centerY, uint32_t poolBlock, float treeSize,
              float smallestCell, float distance);
    void updatePivot(float x, float y);
    // Changed static leaves (age counted), then refreshPerFrame others in turn; valid until the next call.
    const std::vector<Node*>& gatherStaticNodes();
    const std::vector<Node*>& gatherDynamicNodes();

    // leafList upkeep: a new leaf fills the first empty entry; a removed one leaves an empty entry.
    void addLeaf(Node* node);
    void removeLeaf(Node* node);

    NodeTree treeStorage[4];
    NodeTree* trees[4] = {&treeStorage[0], &treeStorage[1], &treeStorage[2], &treeStorage[3]};
    float origin[2] = {0.0f, 0.0f};
    float treeSize = 1.0f;
    float cellSize = 1.0f;
    float pivot[2] = {0.0f, 0.0f};
    float nearFactor = 0.0f;
    uint8_t levelCount = 1;
    int8_t dynamicLevel = -1;
    uint8_t refreshPerFrame = 1;
    std::vector<Node*> leafList;
    uint32_t refreshCursor = 0;
    std::vector<Node*> staticNodes;
    std::vector<Node*> dynamicNodes;
    DrawDatabase* database = nullptr;

private:
    void refine(uint32_t tree, float px, float py);
};

} // namespace Kesto::BrimCpu
