#pragma once
// A path of a level: the cells a path-following entity travels through, with the waits and speeds
// along the way, and its JSON form in the level file.

#include "engine/reflection/JReflect.h"
#include "game/world/Vector2i.h"

#include <cstdint>
#include <vector>

struct PathFollowerNode {
    PathFollowerNode() = default;
    // A node made at a cell in the editor: travel time 2000 until computed.
    explicit PathFollowerNode(Vector2i cell) : position(cell), travelTime(2000) {}
    bool operator==(const PathFollowerNode&) const = default;

    // Values of a node added while reading a file; the cell constructor overrides the position and
    // the travel time.
    Vector2i position{-1, -1};
    uint32_t stopDuration = 0;
    // Wished time to the next node in ms; 0 or less leaves the speed in charge.
    int32_t timeToNextNode = -1;
    // Time from this node to the next one in ms, derived by the level, never stored in the file.
    int32_t travelTime = -1;
    float speed = 0.2f;
};

enum LevelPathType : int32_t { kPathBackAndForth = 0,
                               kPathOneWay = 1,
                               kPathLoop = 2 };

class LevelPath {
public:
    LevelPath() = default;
    // One node made at the cell.
    explicit LevelPath(Vector2i cell);
    bool operator==(const LevelPath&) const = default;

    void addNode(const PathFollowerNode& node);
    // Before the node at index; an index at or past the end (or negative) puts the node first.
    void insertNode(int32_t index, const PathFollowerNode& node);
    // The node at index, the first node when out of range; null on a path without nodes.
    const PathFollowerNode* getNode(int32_t index) const;
    // Erases the first node on the cell; false when none lies there.
    bool removeNodeAt(Vector2i cell);

    // Reads or writes "nodes", "type", "globalSpeed", "globalStopDuration", "delay". Reading
    // resizes the nodes to the array (at most kMaxNodes; a longer array or a "nodes" that is not
    // an array is refused and false returned, the path left as it was).
    bool reflect(Kesto::JReflect& visitor);

    // The node a leg from node i leads to: i + 1; after the last node, the one before it for a
    // back-and-forth path, node 0 for a loop, the node itself for a one-way path.
    size_t nextNodeIndex(size_t i) const;
    // Distance in cells between node i and its next node (cell centres).
    float legLength(size_t i) const;
    // For each node with a wished time to the next node above 0 and a leg longer than 0: speed :=
    // leg length / that time; then computeTravelTimes.
    void computeSpeedsFromTimes();
    // travelTime := (int)(leg length / speed) for every node; a one-node back-and-forth path keeps
    // its time and other one-node paths get 0. A leg of length 0 takes 0 ms. A speed of 0 or less
    // (or not finite) on a leg longer than 0 is set back to 0.2 with a warning; a time beyond the
    // 32-bit range is held at its largest value.
    void computeTravelTimes();
    // The time one cycle of a follower takes: every stop duration and travel time, the last node's
    // travel time left out for a one-way path.
    int64_t cycleLength() const;

    static constexpr uint32_t kMaxNodes = 4096;
    static constexpr float kDefaultSpeed = 0.2f;

    std::vector<PathFollowerNode> nodes;
    int32_t count = 0;
    int32_t type = kPathBackAndForth;
    bool globalSpeed = false;
    bool globalStopDuration = false;
    uint32_t delay = 0;
};
