#include "game/level/LevelPath.h"

#include "engine/core/log/Log.h"

LevelPath::LevelPath(Vector2i cell) {
    PathFollowerNode node(cell);
    node.travelTime = 2000;
    nodes.push_back(node);
    count = 1;
}

void LevelPath::addNode(const PathFollowerNode& node) {
    nodes.push_back(node);
    ++count;
}

void LevelPath::insertNode(int32_t index, const PathFollowerNode& node) {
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
