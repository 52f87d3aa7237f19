/*
 * Holds the nodes of a path, moves them to and from JSON, and derives their timing from the
 * distances between them. The methods that add, remove or read nodes keep count equal to the size
 * of the list, so code that changes nodes directly must do the same. Timing builds up in steps:
 * nextNodeIndex picks the end of a leg, legLength measures it, and speeds and travel times follow,
 * which cycleLength then sums. Editing or reading does not refresh those times, so the compute
 * methods must run afterwards.
 */
#include "game/level/LevelPath.h"

#include "engine/core/log/Log.h"

#include <cmath>
#include <limits>

LevelPath::LevelPath(Vector2i cell) {
    nodes.emplace_back(cell);
    count = 1;
}

void LevelPath::addNode(const PathFollowerNode& node) {
    nodes.push_back(node);
    ++count;
}

void LevelPath::insertNode(int32_t index, const PathFollowerNode& node) {
    // On an empty list index becomes 0, where begin() equals end() and inserting is still valid.
    if (index < 0 || static_cast<size_t>(index) >= nodes.size()) index = 0;
    nodes.insert(nodes.begin() + index, node);
    ++count;
}

const PathFollowerNode* LevelPath::getNode(int32_t index) const {
    if (nodes.empty()) return nullptr;
    if (index < 0 || static_cast<size_t>(index) >= nodes.size()) index = 0;
    return &nodes[static_cast<size_t>(index)];
}

bool LevelPath::removeNodeAt(Vector2i cell) {
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        if (it->position == cell) {
            // erase invalidates the iterator, so the loop must end here.
            nodes.erase(it);
            --count;
            return true;
        }
    }
    return false;
}

bool LevelPath::reflect(Kesto::JReflect& j) {
    bool ok = true;
    uint32_t n = static_cast<uint32_t>(nodes.size());
    // All checks come before the first change to the path. A missing "nodes" is not refused.
    if (j.isReading()) {
        const Kesto::JReflect::Value* current = j.getCurrent();
        const Kesto::JReflect::Value* array = nullptr;
        if (current && current->IsObject()) {
            auto it = current->FindMember("nodes");
            if (it != current->MemberEnd()) array = &it->value;
        }
        if (array && !array->IsArray()) {
            Kesto::printText("[level] a path's \"nodes\" is not an array; path refused\n");
            return false;
        }
        // Limits the size before resize allocates: 4096 nodes pass, 4097 do not.
        if (array && array->Size() > kMaxNodes) {
            Kesto::printText("[level] a path has %u nodes, more than %u; path refused\n", array->Size(), kMaxNodes);
            return false;
        }
    }
    if (j.beginArray("nodes", &n)) {
        if (j.isReading()) {
            nodes.resize(n);
            count = static_cast<int32_t>(n);
        }
        for (uint32_t i = 0; i < nodes.size(); ++i) {
            PathFollowerNode& node = nodes[i];
            j.beginElement(i);
            j.reflectInt2(&node.position.x, "position");
            j.reflect(&node.stopDuration, "stopDuration");
            // Cleared first so that a value the node held before the read cannot survive and
            // override the speed.
            if (j.isReading()) node.timeToNextNode = -1;
            j.reflect(&node.timeToNextNode, "timeToNextNode");
            j.reflect(&node.speed, "speed");
            j.endElement();
        }
    }
    j.endArray("nodes");
    j.reflect(&type, "type");
    j.reflect(&globalSpeed, "globalSpeed");
    j.reflect(&globalStopDuration, "globalStopDuration");
    j.reflect(&delay, "delay");
    return ok;
}

size_t LevelPath::nextNodeIndex(size_t i) const {
    // From the last of three nodes, a loop goes to 0, back-and-forth to 1, and one-way stays at 2,
    // which makes that leg's length 0.
    if (i + 1 < nodes.size()) return i + 1;
    if (type == kPathLoop) return 0;
    if (type == kPathBackAndForth && i > 0) return i - 1;
    return i;
}

float LevelPath::legLength(size_t i) const {
    if (i >= nodes.size()) return 0.0f;
    const Vector2i a = nodes[i].position;
    const Vector2i b = nodes[nextNodeIndex(i)].position;
    // Subtracting as double avoids integer overflow between distant cells.
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

void LevelPath::computeSpeedsFromTimes() {
    for (size_t i = 0; i < nodes.size(); ++i) {
        PathFollowerNode& node = nodes[i];
        const float length = legLength(i);
        // The speed is in cells per ms: 4 cells in 2000 ms give 0.002. A zero length is skipped,
        // as it would set the speed to 0.
        if (node.timeToNextNode > 0 && length > 0.0f) node.speed = length / static_cast<float>(node.timeToNextNode);
    }
    computeTravelTimes();
}

void LevelPath::computeTravelTimes() {
    if (nodes.size() == 1) {
        if (type != kPathBackAndForth) nodes[0].travelTime = 0;
        return;
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        PathFollowerNode& node = nodes[i];
        const float length = legLength(i);
        if (length <= 0.0f) {
            node.travelTime = 0;
            continue;
        }
        // Written as a negated comparison so that NaN is caught too.
        if (!(node.speed > 0.0f) || !std::isfinite(node.speed)) {
            Kesto::printText("[level] path node %zu has speed %g; %g is used\n", i, static_cast<double>(node.speed),
                             static_cast<double>(kDefaultSpeed));
            node.speed = kDefaultSpeed;
        }
        const double time = static_cast<double>(length) / static_cast<double>(node.speed);
        // Compared before the cast, since converting an out-of-range double to int is undefined.
        // Fractions are cut: 1 cell at 0.3 takes 3 ms.
        node.travelTime = time >= static_cast<double>(std::numeric_limits<int32_t>::max())
                              ? std::numeric_limits<int32_t>::max()
                              : static_cast<int32_t>(time);
    }
}

int64_t LevelPath::cycleLength() const {
    // Summed in 64 bits because a single stop may already exceed the 32-bit signed range.
    int64_t total = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        total += nodes[i].stopDuration;
        if (type == kPathOneWay && i + 1 == nodes.size()) continue;
        total += nodes[i].travelTime;
    }
    return total;
}
