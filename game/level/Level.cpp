/*
 * Holds the working state of one level and turns it into what the game reads. Teardown follows
 * ownership: cell entities and palette layouts go back to the world before the grids and elements
 * that refer to them are freed. The playable paths are derived copies, so rebuilding them leaves
 * the stored paths unchanged. Preloading depends on the palette's use counts, which must be
 * current before the hashes are collected.
 */
#include "game/level/Level.h"

#include "engine/core/log/Log.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/World.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>

namespace {
// Resource load parameter handed to the preloaded templates' definitions.
constexpr int32_t kPreloadMode = 2;
} // namespace

Level::Level(Kesto::World* world) : preloadSet(world, &kPreloadMode), levelId(nextLevelId()), m_world(world) {
    // Element 0 stands for "empty": LevelCells reports index 0 for a cell without an entity.
    palette.push_back(new PaletteElement());
}

Level::~Level() { clear(); }

// Leaves the vectors empty, so the destructor's call after an earlier clear frees nothing twice.
void Level::clear() {
    for (Grid* grid : grids) {
        if (m_world) {
            for (Kesto::Entity*& cell : grid->cells()) {
                if (cell) m_world->getEntityMgr().destroyEntity(cell, false);
                cell = nullptr;
            }
        }
        delete grid;
    }
    grids.clear();
    for (PaletteElement* element : palette) {
        if (m_world) element->releaseLD(*m_world);
        delete element;
    }
    palette.clear();
    paths.clear();
    runtimePaths.clear();
    cellCountX = 0;
    cellCountY = 0;
}

int32_t Level::getLayerType(size_t layer) const {
    return layer < grids.size() && grids[layer] ? grids[layer]->layerType : kLayerLD;
}

Kesto::Entity* Level::getCell(size_t layer, int32_t column, int32_t row) const {
    if (layer >= grids.size() || !grids[layer]) return nullptr;
    return grids[layer]->getEntity(column, row);
}

Kesto::Entity* Level::getPalettePrototype(size_t index) const {
    return index < palette.size() && palette[index] ? palette[index]->getPrototype() : nullptr;
}

std::string Level::getNamePrefix() const {
    char buffer[32];
    // The longest 64-bit id takes 20 characters, so with the dot and the terminator 22 of the 32
    // bytes are used.
    std::snprintf(buffer, sizeof buffer, "%" PRId64 ".", levelId);
    return buffer;
}

int64_t Level::nextLevelId() {
    static std::atomic<int64_t> s_next{1};
    return s_next.fetch_add(1);
}

void Level::buildRuntimePaths() {
    runtimePaths.clear();
    runtimePaths.reserve(paths.size());
    for (size_t p = 0; p < paths.size(); ++p) {
        LevelPath& path = runtimePaths.emplace_back(paths[p]);
        std::vector<PathFollowerNode>& nodes = path.nodes;
        for (PathFollowerNode& node : nodes) {
            if (node.travelTime < 0) {
                Kesto::printText("[level] path %zu: a node has travel time %d; 0 is used\n", p, node.travelTime);
                node.travelTime = 0;
            }
        }
        const size_t n = nodes.size();
        if (path.type == kPathBackAndForth && n >= 2) {
            // A node's time is that of the leg leaving it, so a return leg takes its time from the
            // node before it. For N0 to N3 with times 10, 20, 30 and any last value, N3 gets 30,
            // then N2 is appended with 20 and N1 with 10, giving 10, 20, 30, 30, 20, 10. With two
            // nodes nothing is appended.
            nodes[n - 1].travelTime = nodes[n - 2].travelTime;
            for (size_t k = n - 2; k >= 1; --k) {
                PathFollowerNode back = nodes[k];
                back.travelTime = nodes[k - 1].travelTime;
                nodes.push_back(back);
            }
        }
        if (!nodes.empty() && path.cycleLength() <= 0) {
            Kesto::printText("[level] path %zu: one cycle would last no time; each leg takes at least 1 ms\n", p);
            for (PathFollowerNode& node : nodes) node.travelTime = node.travelTime > 0 ? node.travelTime : 1;
        }
    }
}

void Level::collectPreloadHashes(const TemplateRemap& remap) {
    for (const PaletteElement* element : palette) {
        // Use counts are read as they stand, so an element whose count is stale is wrongly kept or
        // left out.
        if (!element || !element->layout || element->useCount < 1) continue;
        const Kesto::Entity* prototype = element->getPrototype();
        if (!prototype) continue;
        const uint32_t hash = prototype->getGDHash();
        preloadSet.add(remap ? remap(hash) : hash);
    }
}
