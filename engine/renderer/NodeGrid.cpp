/*
 * Refines and coarsens the quadtrees as the pivot moves and picks the leaves whose draw calls are
 * due. updatePivot shifts the 2 x 2 layout when needed, then refine splits and merges nodes; it
 * can free nodes, so lists gathered before it must not be used after it. A leaf sits in its tree's
 * leafSet and the grid's leafList, and a node in the levelSets entry of its level; split, merge
 * and collapse keep these in step.
 */
#include "engine/renderer/NodeGrid.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/renderer/View.h"

namespace Kesto::BrimCpu {

using Node = DrawDatabase::Node;

namespace {

// Sorted by address, so a lookup is a binary search and inserting a node twice does nothing.
// std::less orders unrelated pointers, which a plain < does not promise.
void insertSorted(std::vector<Node*>& set, Node* node) {
    const auto it = std::lower_bound(set.begin(), set.end(), node, std::less<Node*>());
    if (it == set.end() || *it != node) set.insert(it, node);
}

void eraseSorted(std::vector<Node*>& set, Node* node) {
    const auto it = std::lower_bound(set.begin(), set.end(), node, std::less<Node*>());
    if (it != set.end() && *it == node) set.erase(it);
}

} // namespace

// ---- nodes ----

DrawDatabase::Node::Node()
    : cbufferPools(std::make_unique<CBufferPools>()), drawCallPools(std::make_unique<DrawCallPools>()) {}

DrawDatabase::Node::~Node() = default;

// bucketKeys[i] belongs to buckets[i], so both grow together. buckets is a deque, whose
// emplace_back leaves references to existing buckets valid.
DrawDatabase::NodeBucket& DrawDatabase::Node::findOrAddBucket(uint64_t typeHash) {
    for (size_t i = 0; i < bucketKeys.size(); ++i)
        if (bucketKeys[i] == typeHash) return buckets[i];
    bucketKeys.push_back(typeHash);
    return buckets.emplace_back();
}

void DrawDatabase::Node::emptyBuckets() {
    for (NodeBucket& bucket : buckets) bucket.clear();
}

uint32_t DrawDatabase::Node::objectCount() const {
    uint32_t n = 0;
    for (const NodeBucket& bucket : buckets) n += uint32_t(bucket.objects.size());
    return n;
}

void DrawDatabase::Node::clearDrawCalls(DrawDatabase* database) {
    for (uint32_t i = 0; i < cbufferPools->count(); ++i) cbufferPools->at(i).clear();
    for (uint32_t i = 0; i < drawCallPools->count(); ++i) {
        StaticDrawCallPool& pool = drawCallPools->at(i);
        if (pool.count() == 0) continue;
        // Views refer to ranges of the pool, so it is withdrawn before reset; otherwise they would
        // keep ranges of draw calls that are gone.
        if (database) database->unregisterPoolFromViews(&pool);
        pool.reset();
    }
}

void DrawDatabase::Node::beginRebuild(uint8_t mode) {
    rebuildMode = mode;
    drawCallCount = 0;
}

// Clearing movedIn and changed keeps gatherStaticNodes from listing the leaf again until one is
// set or its refresh turn comes.
void DrawDatabase::Node::endRebuild(uint32_t count, float value) {
    drawCallCount = count;
    rebuildValue = value;
    movedIn = changed = 0;
    age = 0;
}

// ---- trees ----

DrawDatabase::NodeTree::~NodeTree() {
    // A tree still holding nodes (its grid never destroyed them) gives them back without the grid.
    m_grid = nullptr;
    // Member destruction has already ended the grid's leafList, declared after treeStorage, so the
    // grid must not be touched. After ~NodeGrid the root is null and nothing happens here.
    if (root) collapse(root);
    if (root) releaseNode(root);
}

Node* DrawDatabase::NodeTree::newNode() { return new (nodePool->allocate()) Node(); }

// Level 0 is the smallest cell and the root has the highest level: with 4 levels the root is level
// 3 and a side has 8 cells.
void DrawDatabase::NodeTree::init(NodeGrid& grid, uint32_t poolBlock, uint32_t levelCount) {
    m_grid = &grid;
    nodePool = std::make_unique<FastPool>(poolBlock ? poolBlock : 1, sizeof(Node));
    root = newNode();
    root->level = levelCount - 1;
    insertSorted(leafSet, root);
    cellsPerSide = float(1u << (levelCount - 1));
    levelSets.assign(levelCount, {});
    insertSorted(levelSets[levelCount - 1], root);
}

// The pool holds raw memory, so the destructor is called by hand. Only leafSet is updated here;
// merge and collapse drop a child's levelSets and leafList entries first.
void DrawDatabase::NodeTree::releaseNode(Node* node) {
    eraseSorted(leafSet, node);
    node->~Node();
    nodePool->free(node);
}

// Turns a leaf into four and hands its objects down. Bit 0 of k picks the upper half in x, bit 1
// in y: a level 3 node at cell (8, 0) gets children at (8, 0), (12, 0), (8, 4) and (12, 4).
void DrawDatabase::NodeTree::split(Node* node) {
    if (!node->isLeaf() || node->level == 0) return;
    const uint32_t bit = 1u << (node->level - 1);
    for (uint32_t k = 0; k < 4; ++k) {
        Node* child = newNode();
        child->level = node->level - 1;
        child->cellX = node->cellX + ((k & 1) ? bit : 0);
        child->cellY = node->cellY + ((k & 2) ? bit : 0);
        node->children[k] = child;
        insertSorted(leafSet, child);
    }
    eraseSorted(leafSet, node);
    for (Node* child : node->children) insertSorted(levelSets[node->level - 1], child);
    if (m_grid) {
        m_grid->removeLeaf(node);
        for (Node* child : node->children) m_grid->addLeaf(child);
    }
    for (size_t b = 0; b < node->buckets.size(); ++b) {
        const NodeBucket& bucket = node->buckets[b];
        for (size_t e = 0; e < bucket.objects.size(); ++e) {
            const uint64_t cell = bucket.cells[e];
            const uint32_t x = uint32_t(cell), y = uint32_t(cell >> 32);
            Node* leaf = node;
            // The object's cell bits pick the child: with half 4, x = 13 has that bit set and goes
            // to the upper half.
            while (!leaf->isLeaf()) {
                const uint32_t half = 1u << (leaf->level - 1);
                leaf = leaf->children[((x & half) ? 1 : 0) | ((y & half) ? 2 : 0)];
            }
            leaf->findOrAddBucket(node->bucketKeys[b]).add(bucket.objects[e], cell);
            ++leaf->movedIn;
        }
    }
    node->emptyBuckets();
    node->clearDrawCalls(m_grid ? m_grid->database : nullptr);
}

// The children must be leaves, as only their own buckets are moved up and grandchildren would be
// lost; mergeSubtree ensures this by working from the bottom.
void DrawDatabase::NodeTree::merge(Node* node) {
    if (node->isLeaf()) return;
    DrawDatabase* database = m_grid ? m_grid->database : nullptr;
    for (Node* child : node->children) {
        for (size_t b = 0; b < child->buckets.size(); ++b) {
            NodeBucket& into = node->findOrAddBucket(child->bucketKeys[b]);
            const NodeBucket& bucket = child->buckets[b];
            for (size_t e = 0; e < bucket.objects.size(); ++e) {
                into.add(bucket.objects[e], bucket.cells[e]);
                ++node->movedIn;
            }
        }
        child->emptyBuckets();
        child->clearDrawCalls(database);
    }
    for (Node* child : node->children) {
        eraseSorted(levelSets[child->level], child);
        if (m_grid) m_grid->removeLeaf(child);
    }
    if (m_grid) m_grid->addLeaf(node);
    for (Node*& child : node->children) {
        releaseNode(child);
        child = nullptr;
    }
    insertSorted(leafSet, node);
}

void DrawDatabase::NodeTree::mergeSubtree(Node* node) {
    if (node->isLeaf()) return;
    for (Node* child : node->children)
        if (!child->isLeaf()) mergeSubtree(child);
    merge(node);
}

// Unlike merge, drops the object entries below the node instead of moving them up. Inner children
// gave up their draw calls when split, so only leaves are cleared.
void DrawDatabase::NodeTree::collapse(Node* node) {
    if (node->isLeaf()) return;
    DrawDatabase* database = m_grid ? m_grid->database : nullptr;
    for (Node* child : node->children) {
        if (!child->isLeaf()) collapse(child);
        else child->clearDrawCalls(database);
    }
    // A child collapsed above has just listed itself as a leaf again, so those entries are removed
    // before it is freed.
    for (Node*& child : node->children) {
        if (child->level < levelSets.size()) eraseSorted(levelSets[child->level], child);
        if (m_grid) m_grid->removeLeaf(child);
        releaseNode(child);
        child = nullptr;
    }
    insertSorted(leafSet, node);
    if (m_grid) m_grid->addLeaf(node);
}

// ---- grid ----

DrawDatabase::NodeGrid::~NodeGrid() {
    // collapse clears only what lies below the root, so the root's own draw calls are withdrawn
    // separately.
    for (NodeTree& tree : treeStorage) {
        if (!tree.root) continue;
        tree.collapse(tree.root);
        tree.root->clearDrawCalls(database);
        removeLeaf(tree.root);
        tree.releaseNode(tree.root);
        tree.root = nullptr;
    }
}

void DrawDatabase::NodeGrid::init(DrawDatabase* owner, float centerX, float centerY, uint32_t poolBlock, float size,
                                  float smallestCell, float distance) {
    database = owner;
    treeSize = size;
    levelCount = 1;
    float s = treeSize;
    // Size 100 with a smallest cell of 10 goes 50, 25, 12.5 and stops: 4 levels, cells of 12.5.
    // The limit of 31 keeps the shifts within 32 bits and ends the loop when smallestCell is 0.
    while (s >= 2.0f * smallestCell && levelCount < 31) {
        s *= 0.5f;
        ++levelCount;
    }
    cellSize = s;
    origin[0] = centerX - treeSize * 0.5f;
    origin[1] = centerY - treeSize * 0.5f;
    pivot[0] = origin[0] + treeSize;
    pivot[1] = origin[1] + treeSize;
    const uint32_t cells = 1u << (levelCount - 1);
    // Makes the near square reach distance / 2 from the pivot at the root level and half as far at
    // each level below.
    nearFactor = distance * 0.5f / (float(cells) * treeSize);
    for (NodeTree* tree : trees) {
        tree->init(*this, poolBlock ? poolBlock : cells, levelCount);
        addLeaf(tree->root);
    }
}

void DrawDatabase::NodeGrid::addLeaf(Node* node) {
    const auto empty = std::find(leafList.begin(), leafList.end(), nullptr);
    if (empty != leafList.end()) *empty = node;
    else leafList.push_back(node);
}

// Blanking the entry instead of erasing it keeps refreshCursor in range, since leafList never
// shrinks.
void DrawDatabase::NodeGrid::removeLeaf(Node* node) {
    const auto it = std::find(leafList.begin(), leafList.end(), node);
    if (it != leafList.end()) *it = nullptr;
}

void DrawDatabase::NodeGrid::updatePivot(float x, float y) {
    const float dx = std::fabs(x - pivot[0]), dy = std::fabs(y - pivot[1]);
    // Measured from the last stored pivot, so slow drift adds up until it passes 1% of a cell.
    if (dx <= cellSize * 0.01f && dy <= cellSize * 0.01f) return;
    pivot[0] = x;
    pivot[1] = y;
    if (dx > treeSize || dy > treeSize) return;
    const float cells = float(1u << (levelCount - 1));
    const float reach = treeSize * nearFactor * cells;
    auto collapseTree = [](NodeTree* tree) {
        if (tree->root) tree->collapse(tree->root);
    };
    // The near square crosses the left border, so the right column is collapsed and reused on the
    // left. With origin 0, tree size 100 and reach 30, x = 20 gives -10: the origin becomes -100
    // and the old left trees move to slots 1 and 3.
    if (x - reach < origin[0]) {
        origin[0] -= treeSize;
        collapseTree(trees[1]);
        collapseTree(trees[3]);
        std::swap(trees[0], trees[1]);
        std::swap(trees[2], trees[3]);
    } else if (x + reach >= origin[0] + 2.0f * treeSize) {
        origin[0] += treeSize;
        collapseTree(trees[0]);
        collapseTree(trees[2]);
        std::swap(trees[0], trees[1]);
        std::swap(trees[2], trees[3]);
    }
    if (y - reach < origin[1]) {
        origin[1] -= treeSize;
        collapseTree(trees[2]);
        collapseTree(trees[3]);
        std::swap(trees[0], trees[2]);
        std::swap(trees[1], trees[3]);
    } else if (y + reach >= origin[1] + 2.0f * treeSize) {
        origin[1] += treeSize;
        collapseTree(trees[0]);
        collapseTree(trees[1]);
        std::swap(trees[0], trees[2]);
        std::swap(trees[1], trees[3]);
    }
    if (levelCount >= 2)
        for (uint32_t i = 0; i < 4; ++i) refine(i, x, y);
}

void DrawDatabase::NodeGrid::refine(uint32_t index, float px, float py) {
    NodeTree& tree = *trees[index];
    // The pivot in units of this tree, which spans 0 to 1; index bit 0 is the column and bit 1 the
    // row.
    const float fx = (px - origin[0]) / treeSize - ((index & 1) ? 1.0f : 0.0f);
    const float fy = (py - origin[1]) / treeSize - ((index & 2) ? 1.0f : 0.0f);
    // Runs from the root level down, so children made by a split are tested at the next level in
    // the same call. Level 0 cannot split. With nearFactor 0.0625 and 4 levels, half is 0.5, 0.25,
    // then 0.125.
    for (uint32_t j = levelCount - 1u; j >= 1; --j) {
        const float half = nearFactor * float(1u << j);
        const float side = float(1u << j) / tree.cellsPerSide;
        std::vector<Node*> splits, merges;
        for (Node* node : tree.levelSets[j]) {
            const float x0 = float(node->cellX) / tree.cellsPerSide, y0 = float(node->cellY) / tree.cellsPerSide;
            // At level 2 of that tree a node at cellX 4 starts at 0.5: a pivot at 0.3 reaches 0.55
            // and is near in x, one at 0.2 reaches 0.45 and is not.
            const bool near = y0 < fy + half && x0 < fx + half && x0 + side >= fx - half && y0 + side >= fy - half;
            // The first 32 candidates of each list; the rest wait for a later update.
            if (near && node->isLeaf()) {
                if (splits.size() < NodeTree::kMaxCandidates) splits.push_back(node);
            } else if (!near && !node->isLeaf()) {
                if (merges.size() < NodeTree::kMaxCandidates) merges.push_back(node);
            }
        }
        for (Node* node : splits) tree.split(node);
        for (Node* node : merges) tree.mergeSubtree(node);
    }
}

const std::vector<Node*>& DrawDatabase::NodeGrid::gatherStaticNodes() {
    staticNodes.clear();
    for (NodeTree* tree : trees)
        for (Node* node : tree->leafSet) {
            // A new node starts at 65535, so its first pass wraps the age to 0.
            ++node->age;
            if ((node->movedIn || node->changed) && int32_t(node->level) > dynamicLevel) staticNodes.push_back(node);
        }
    // Unchanged leaves get a turn too, because the LODs chosen for static draw calls stay fixed
    // until the node is built again.
    for (uint32_t r = 0; r < refreshPerFrame && !leafList.empty(); ++r) {
        bool found = false;
        // One pass over leafList at most.
        for (size_t tries = 0; tries < leafList.size() && !found; ++tries) {
            Node* node = leafList[refreshCursor];
            refreshCursor = uint32_t((refreshCursor + 1) % leafList.size());
            if (!node || int32_t(node->level) <= dynamicLevel) continue;
            if (std::find(staticNodes.begin(), staticNodes.end(), node) != staticNodes.end()) continue;
            staticNodes.push_back(node);
            found = true;
        }
        if (!found) break;
    }
    return staticNodes;
}

const std::vector<Node*>& DrawDatabase::NodeGrid::gatherDynamicNodes() {
    dynamicNodes.clear();
    for (NodeTree* tree : trees)
        for (Node* node : tree->leafSet)
            if (int32_t(node->level) <= dynamicLevel) dynamicNodes.push_back(node);
    return dynamicNodes;
}

} // namespace Kesto::BrimCpu
