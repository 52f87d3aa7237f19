// The node grid: levels, pivot moves, refinement around the pivot, split and merge, gathers and the
// per-thread pools of a node.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>

#include "engine/renderer/NodeGrid.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;

namespace {

using Node = DrawDatabase::Node;

std::vector<Node*> sortedLeaves(const DrawDatabase::NodeGrid& grid) {
    std::vector<Node*> out;
    for (Node* node : grid.leafList)
        if (node) out.push_back(node);
    std::sort(out.begin(), out.end());
    return out;
}

// A fake object pointer: the grid only moves the pointers.
DrawObject* fakeObject(uintptr_t i) { return reinterpret_cast<DrawObject*>(0x1000 + 16 * i); }

} // namespace

TEST(NodeGrid, LevelsFromTheSizes) {
    struct Case {
        float size, cell;
        uint32_t levels;
        float cellSize;
    };
    const Case cases[] = {{32768, 64, 10, 64}, {32768, 100, 9, 128}, {100, 60, 1, 100}};
    for (const Case& c : cases) {
        DrawDatabase::NodeGrid grid;
        grid.init(nullptr, 0, 0, 0, c.size, c.cell, 31744);
        EXPECT_EQ(grid.levelCount, c.levels) << c.size << " / " << c.cell;
        EXPECT_EQ(grid.cellSize, c.cellSize);
        EXPECT_EQ(grid.trees[0]->cellsPerSide, float(1u << (c.levels - 1)));
        EXPECT_EQ(sortedLeaves(grid).size(), 4u);
    }
    // One level: no refinement.
    DrawDatabase::NodeGrid flat;
    flat.init(nullptr, 0, 0, 0, 100, 60, 100);
    flat.updatePivot(0, 0);
    EXPECT_EQ(sortedLeaves(flat).size(), 4u);
}

TEST(NodeGrid, PivotMovesAndRefinement) {
    DrawDatabase::NodeGrid grid;
    grid.init(nullptr, 0, 0, 0, 32768, 64, 31744);
    // A move of at most 1 % of a cell does nothing; one of more than a tree side only stores the pivot.
    grid.updatePivot(grid.pivot[0] + 0.6f, grid.pivot[1] - 0.6f);
    EXPECT_EQ(grid.pivot[0], 16384.0f);
    grid.updatePivot(16384.0f + 40000.0f, 16384.0f);
    EXPECT_EQ(grid.pivot[0], 56384.0f);
    EXPECT_EQ(sortedLeaves(grid).size(), 4u);
    EXPECT_EQ(grid.origin[0], -16384.0f);

    // Pivot (0, 0): trees[0] splits down to level 0 around it; the other roots stay leaves.
    DrawDatabase::NodeGrid centred;
    centred.init(nullptr, 0, 0, 0, 32768, 64, 31744);
    centred.updatePivot(0, 0);
    DrawDatabase::NodeTree& first = *centred.trees[0];
    EXPECT_FALSE(first.root->isLeaf());
    EXPECT_FALSE(first.levelSets[0].empty());
    for (Node* node : first.levelSets[0]) {
        // Level-0 cells lie around the pivot, the tree's centre (cell 256, 256).
        EXPECT_LE(std::abs(int32_t(node->cellX) - 256), 2);
        EXPECT_LE(std::abs(int32_t(node->cellY) - 256), 2);
    }
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(centred.trees[i]->root->isLeaf()) << i;
    EXPECT_EQ(sortedLeaves(centred), [&] {
        std::vector<Node*> all;
        for (DrawDatabase::NodeTree* tree : centred.trees) all.insert(all.end(), tree->leafSet.begin(), tree->leafSet.end());
        std::sort(all.begin(), all.end());
        return all;
    }());
}

TEST(NodeGrid, SplitThenMergeRestoresTheNode) {
    DrawDatabase::NodeGrid grid;
    grid.init(nullptr, 0, 0, 0, 1024, 64, 100);
    DrawDatabase::NodeTree& tree = *grid.trees[0];
    Node* root = tree.root;
    // Objects of two types spread over the tree's cells (16 per side).
    for (uint32_t i = 0; i < 12; ++i) {
        const uint64_t cell = uint64_t(i % 16) | (uint64_t((i * 5) % 16) << 32);
        root->findOrAddBucket(i % 2 ? 7 : 9).add(fakeObject(i), cell);
    }
    const std::vector<Node*> leavesBefore = sortedLeaves(grid);
    const std::vector<Node*> levelBefore = tree.levelSets[tree.root->level];
    tree.split(root);
    tree.split(root->children[0]);
    EXPECT_EQ(root->objectCount(), 0u);
    uint32_t spread = 0;
    for (Node* leaf : tree.leafSet) spread += leaf->objectCount();
    EXPECT_EQ(spread, 12u);
    EXPECT_EQ(tree.leafSet.size(), 7u);

    tree.mergeSubtree(root);
    EXPECT_TRUE(root->isLeaf());
    EXPECT_EQ(root->objectCount(), 12u);
    std::vector<DrawObject*> objects;
    for (const DrawDatabase::NodeBucket& bucket : root->buckets)
        objects.insert(objects.end(), bucket.objects.begin(), bucket.objects.end());
    std::sort(objects.begin(), objects.end());
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(objects[i], fakeObject(i));
    EXPECT_EQ(sortedLeaves(grid), leavesBefore);
    EXPECT_EQ(tree.leafSet, std::vector<Node*>{root});
    EXPECT_EQ(tree.levelSets[root->level], levelBefore);
    for (uint32_t j = 0; j < root->level; ++j) EXPECT_TRUE(tree.levelSets[j].empty()) << j;
}

TEST(NodeGrid, GathersChangedLeavesAndOneInTurn) {
    DrawDatabase::NodeGrid grid;
    grid.init(nullptr, 0, 0, 0, 1024, 64, 100);
    DrawDatabase::NodeTree& tree = *grid.trees[0];
    tree.root->findOrAddBucket(1).add(fakeObject(1), 0);
    tree.split(tree.root);
    EXPECT_TRUE(grid.gatherDynamicNodes().empty());
    const std::vector<Node*>& gathered = grid.gatherStaticNodes();
    // The child that received the object, plus one leaf in turn.
    ASSERT_EQ(gathered.size(), 2u);
    EXPECT_EQ(gathered[0], tree.root->children[0]);
    EXPECT_NE(gathered[1], gathered[0]);
    EXPECT_EQ(gathered[0]->age, 0);

    // When every leaf is dynamic, the refresh search stops after one pass.
    grid.dynamicLevel = 10;
    EXPECT_TRUE(grid.gatherStaticNodes().empty());
    EXPECT_EQ(grid.gatherDynamicNodes().size(), grid.trees[0]->leafSet.size() + 3);
}

TEST(NodeGrid, TheThirtyThirdThreadGetsNoPool) {
    DrawDatabase::NodeGrid grid;
    grid.init(nullptr, 0, 0, 0, 1024, 64, 100);
    Node* node = grid.trees[0]->root;
    std::atomic<int> withPool{0};
    // All 33 threads live at once, so that no thread handle (and id) is reused.
    std::latch done(33);
    std::vector<std::thread> workers;
    for (int i = 0; i < 33; ++i)
        workers.emplace_back([&] {
            if (node->getThreadDrawCallPool() && node->getThreadCBufferPool()) ++withPool;
            done.arrive_and_wait();
        });
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(withPool.load(), 32);
}

TEST(NodeGrid, AtMost32SplitsPerLevelAndUpdate) {
    // A refinement distance far beyond the grid: every node is near, so each level has more
    // candidates than it may split in one update.
    DrawDatabase::NodeGrid grid;
    grid.init(nullptr, 0, 0, 0, 32768, 64, 1.0e9f);
    grid.updatePivot(0, 0);
    DrawDatabase::NodeTree& tree = *grid.trees[0];
    EXPECT_EQ(tree.levelSets[6].size(), 64u);  // 16 nodes of level 7 split: all 16 candidates
    EXPECT_EQ(tree.levelSets[5].size(), 128u); // 64 candidates at level 6, the first 32 split
    grid.updatePivot(1.0f, 0);
    EXPECT_EQ(tree.levelSets[5].size(), 256u); // the next 32 in a later update
}
