#pragma once
// The tiled world of a level: one tile entity (or none) per cell. Tile culling arrives with its
// own work; until then every tile counts as visible and the culling steps change nothing.

#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
}

class TiledWorld {
public:
    TiledWorld() = default;
    ~TiledWorld() = default;
    TiledWorld(const TiledWorld&) = delete;
    TiledWorld& operator=(const TiledWorld&) = delete;

    // width x height empty cells; a negative size counts as 0.
    void setSize(int32_t width, int32_t height);
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }

    // The tile of a cell, or null (also outside the world).
    Kesto::Entity* getTile(int32_t column, int32_t row) const;
    // Stores the tile; false outside the world.
    bool setTile(int32_t column, int32_t row, Kesto::Entity* tile);
    // The tile of the cell, the cell emptied.
    Kesto::Entity* takeTile(int32_t column, int32_t row);
    // Destroys every tile (rows outer, columns inner) through the actor factory and frees the cells.
    void destroyAllTiles(bool notify);

    void registerTilesForDisplay() {}
    void computeVisibleRect() {}
    void initCulling() {}
    void updateCulling() {}
    // Sets "Culled" on the tiles of the visible rectangle (every tile for now).
    void addCulledTagInRect(bool notify);

private:
    bool inside(int32_t column, int32_t row) const { return column >= 0 && row >= 0 && column < m_width && row < m_height; }

    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<Kesto::Entity*> m_cells;
};
