#pragma once
// The tile choice: each tile of a tileset looks at the 3 x 3 cells around it and takes the
// picture (atlas state), turn and mirror of the first rule and orientation whose pattern its
// neighbours match. The level editor runs it when cells change; the game uses the stored result.
//
// Patterns: 'x' the neighbour must be connected, 'o' it must not, any other character no
// condition. A neighbour is connected when it holds an entity of the tile's own template or of a
// template the tile's template lists among its affinities; an empty cell is never connected.

#include "game/presentation/TilesetCpt.h"
#include "game/world/GameComponent.h"
#include "game/world/Tilesets.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto
class Grid;
class Level;
class TileEditorHooks;

class TilesetSystem : public GameSystem<TilesetSystem> {
public:
    explicit TilesetSystem(Kesto::World* world) : GameSystem<TilesetSystem>(world, "TilesetSystem") {}

    // "Tileset filter": every entity with a TilesetCpt.
    bool userActivate() override;
    bool userDeactivate() override;
    Kesto::EntityFilter* getFilter() const { return m_filter; }

    // The rule's pattern (rows "top", "middle", "bottom") mirrored left-right when the variation
    // says so, then turned clockwise by its angle, into three rows of three characters. An angle
    // other than 0, 90, 180 or 270, or a variation the rule does not have, writes nothing.
    static void buildRulePattern(const Tileset::Rule& rule, size_t variation, char row0[3], char row1[3], char row2[3]);
    // Chooses the tile of the cell of a level layer. The row above the tile (y + 1) is tested
    // against the pattern's first row; cells outside the level count as connected.
    static void chooseTile(int32_t x, int32_t y, const Grid& grid, const Level& level);
    // The same for a cell of a plain row-major array of width x height cells; the row below the
    // tile (y - 1) is tested against the first row, and cells outside the array are not connected.
    static void chooseBufferTile(int32_t x, int32_t y, Kesto::Entity* const* cells, int32_t width, int32_t height);
    // Re-chooses every cell of the 3 x 3 block around (x, y) that lies inside the level and stores
    // each one's entity in the editor's snapshot (the cell's own snapshot without hooks).
    static void refreshTileAndNeighbours(int32_t x, int32_t y, const Grid& grid, const Level& level, TileEditorHooks* editor);
    // The same around the cell packed as column (low 32 bits) and row (high 32 bits).
    static void refreshTileAt(uint64_t packedCell, const Grid& grid, const Level& level, TileEditorHooks* editor);
    // Every cell of every layer of the level, rows outer, columns inner.
    static void refreshLayer(const Level& level, TileEditorHooks* editor);
    // chooseBufferTile for every cell of the array; nothing when a side is below 1.
    static void refreshAllTiles(Kesto::Entity* const* cells, int32_t width, int32_t height);

private:
    Kesto::EntityFilter* m_filter = nullptr;
};
