#pragma once
// The tiled world of a level: one tile entity (or none) per cell, row-major, and the visible cell
// rectangle. The rectangle covers the screen plus a margin of 10 screen units on every side, in
// whole cells clamped into the level; tiles inside it carry the Culled tag, which moves as the
// camera moves.

#include "engine/core/math/AARectangle.h"
#include "engine/core/math/Vector2.h"
#include "game/world/Vector2i.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
class World;
} // namespace Kesto

class WorldEngine;

class TiledWorld {
public:
    // Screen units added around the screen: the cell size (1.0) times ten, truncated.
    static const int32_t kCullingMargin;

    // Inclusive cell bounds of the visible rectangle.
    struct CellRect {
        int32_t minCol = 0, maxCol = 0, minRow = 0, maxRow = 0;
        bool contains(int32_t col, int32_t row) const { return col >= minCol && col <= maxCol && row >= minRow && row <= maxRow; }
        bool operator==(const CellRect&) const = default;
    };

    // No cells, size 0 x 0, rectangle all 0.
    explicit TiledWorld(WorldEngine* engine = nullptr, Kesto::World* world = nullptr) : m_world(world), m_engine(engine) {}
    // Releases nothing: the owner destroys the tiles first (destroyAllTiles).
    ~TiledWorld() = default;
    TiledWorld(const TiledWorld&) = delete;
    TiledWorld& operator=(const TiledWorld&) = delete;

    // width x height empty cells; a negative size counts as 0.
    void setSize(int32_t width, int32_t height);
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    bool isInside(int32_t column, int32_t row) const { return column >= 0 && row >= 0 && column < m_width && row < m_height; }

    // The tile of a cell, or null (also outside the world).
    Kesto::Entity* getTile(int32_t column, int32_t row) const;
    Kesto::Entity* getTileAt(const Vector2i& cell) const { return getTile(cell.x, cell.y); }
    // Stores the tile; false (nothing stored) outside the world.
    bool setTile(int32_t column, int32_t row, Kesto::Entity* tile);
    // The tile of the cell, the cell emptied; null outside the world.
    Kesto::Entity* takeTile(int32_t column, int32_t row);
    // Empties the cell that holds the tile; false when no cell holds it.
    bool forgetTile(const Kesto::Entity* tile);
    // Outside the world or on an empty cell nothing; else the tile is destroyed through the actor
    // factory and the cell emptied.
    void destroyTile(int32_t column, int32_t row, bool notify);
    // Destroys every tile (rows outer, columns inner) through the actor factory and frees the
    // cells; width and height stay.
    void destroyAllTiles(bool notify);

    // Creates the view of every tile, row by row.
    void registerTilesForDisplay();
    // Computes and stores the visible rectangle from the engine's camera; sets no tags.
    void initCulling(WorldEngine* engine);
    void initCulling() { initCulling(m_engine); }
    void computeVisibleRect() { initCulling(m_engine); }
    // Recomputes the rectangle; tiles that left it lose Culled and tiles that entered it gain
    // Culled (both notified); tiles that stay inside are not touched.
    void updateCulling(WorldEngine* engine);
    void updateCulling() { updateCulling(m_engine); }
    // Sets Culled (notified when asked) on every tile inside the current rectangle.
    void addCulledTagInRect(bool notify = true);
    // The rectangle in world units: (minCol, minRow) to (maxCol + 1, maxRow + 1).
    Kesto::AARectangle getVisibleArea() const;
    const CellRect& getVisibleCells() const { return m_visible; }
    // The cell rectangle a camera shows on a screen of the given logical size.
    CellRect visibleCellsFor(WorldEngine* engine, const Kesto::Vector2& screenSize) const;

private:
    size_t indexOf(int32_t column, int32_t row) const {
        return static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(column);
    }
    void computeVisibleCells(WorldEngine* engine);

    Kesto::World* m_world = nullptr;
    std::vector<Kesto::Entity*> m_cells;
    int32_t m_width = 0;
    int32_t m_height = 0;
    CellRect m_visible;
    WorldEngine* m_engine = nullptr;
};
