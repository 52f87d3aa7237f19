#include "game/world/TiledWorld.h"

#include "engine/ecs/Entity.h"
#include "game/world/ActorFactory.h"
#include "game/world/GameTags.h"

#include <algorithm>

using namespace Kesto;

void TiledWorld::setSize(int32_t width, int32_t height) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_cells.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), nullptr);
}

Entity* TiledWorld::getTile(int32_t column, int32_t row) const {
    return inside(column, row) ? m_cells[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(column)] : nullptr;
}

bool TiledWorld::setTile(int32_t column, int32_t row, Entity* tile) {
    if (!inside(column, row)) return false;
    m_cells[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(column)] = tile;
    return true;
}

Entity* TiledWorld::takeTile(int32_t column, int32_t row) {
    Entity* tile = getTile(column, row);
    if (tile) setTile(column, row, nullptr);
    return tile;
}

void TiledWorld::destroyAllTiles(bool notify) {
    for (Entity*& tile : m_cells) {
        if (tile) ActorFactory::destroyActor(tile, notify);
        tile = nullptr;
    }
    m_cells.clear();
    m_cells.shrink_to_fit();
}

void TiledWorld::addCulledTagInRect(bool notify) {
    for (Entity* tile : m_cells) {
        if (tile) tile->addTag(kTagCulled, notify);
    }
}
