#include "game/level/Level.h"

#include "engine/ecs/World.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>

namespace {
// Resource load parameter handed to the preloaded templates' definitions.
constexpr int32_t kPreloadMode = 2;
} // namespace

Level::Level(Kesto::World* world) : preloadSet(world, &kPreloadMode), levelId(nextLevelId()), m_world(world) {
    palette.push_back(new PaletteElement());
}

Level::~Level() { clear(); }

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

std::string Level::getNamePrefix() const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%" PRId64 ".", levelId);
    return buffer;
}

int64_t Level::nextLevelId() {
    static std::atomic<int64_t> s_next{1};
    return s_next.fetch_add(1);
}
