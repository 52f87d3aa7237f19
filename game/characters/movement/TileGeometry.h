#pragma once
// Tile geometry of the maze: tiles of tile width x tile height world units, the tile of a position
// by truncation toward zero, tile centres, blocked tiles (outside the grid or holding a wall),
// corridor distances, the directions that leave a tile and distances that may take a wormhole.
// The grid is the current level's tiled world (no grid: every tile lies outside and is blocked);
// the wormholes are those of the movement services.

#include "engine/core/math/Vector2.h"
#include "game/characters/movement/Direction.h"
#include "game/level/LevelPath.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
}
class TiledWorld;
class WormholeCpt;

constexpr float kTileWidth = 1.0f;
constexpr float kTileHeight = 1.0f;

// --- The grid ---------------------------------------------------------------------------------
// The game engine's tiled world, or null.
const TiledWorld* currentTiledWorld();
// The entity of the cell, or null (also outside the grid).
Kesto::Entity* tileEntityAt(const Vector2i& tile);
// Whether the entity is a wall: its CollisionCpt has collision type 1 on all four sides.
bool isWallTileEntity(const Kesto::Entity* entity);
// The cell's WormholeCpt, or null.
WormholeCpt* wormholeAt(const Vector2i& tile);
// The destination tile of a wormhole (its "destinationRef").
Vector2i wormholeDestination(const WormholeCpt& wormhole);

// --- Tiles ------------------------------------------------------------------------------------
Vector2i positionToTile(const Kesto::Vector2& position);
Kesto::Vector2 tileCenter(const Vector2i& tile);
Kesto::Vector2 tileCenterOfPosition(const Kesto::Vector2& position);
float distanceToTileCenter(const Kesto::Vector2& position, const Vector2i& tile);
float squaredDistanceToTileCenter(const Kesto::Vector2& position, const Vector2i& tile);
// Less than 0.3 from the centre of its own tile.
bool isNearTileCenter(const Kesto::Vector2& position);
// The tile of position + 0.5 x step: with a unit axis step, the tile the front edge of a
// one-tile-wide body occupies.
Vector2i leadingTile(const Kesto::Vector2& position, const Kesto::Vector2& step);
// (trunc(vector.x + column), trunc(vector.y + row)).
Vector2i neighbourTile(const Vector2i& tile, const Kesto::Vector2& vector);
Vector2i tileOfPositionPlus(const Kesto::Vector2& position, const Kesto::Vector2& vector);
bool isTileBlocked(const Vector2i& tile);
// margin <= column <= width - 1 - margin and the same for rows.
bool isTileWithinMargin(const Vector2i& tile, int32_t margin);
// (width x tile width x 0.5, height x tile height x 0.5) of the current grid.
Kesto::Vector2 getLevelCenter();

// --- Corridors and sight ----------------------------------------------------------------------
// The distance from the position to the far edge of the first blocked tile along d; -1 for NONE,
// 0 from a tile outside the grid or holding a wall.
float freeDistanceAlong(const Kesto::Vector2& position, Direction d);
// Same row or column and nothing blocked between the two positions.
bool isInStraightSight(const Kesto::Vector2& from, const Kesto::Vector2& to);
// The unit vectors of the directions leading to a free neighbour, in the order UP, LEFT, DOWN,
// RIGHT; without allowReverse the exact reverse of current is left out.
std::vector<Kesto::Vector2> getAvailableDirections(const Vector2i& tile, const Kesto::Vector2& current, bool allowReverse);

// --- Wormholes --------------------------------------------------------------------------------
// A wormhole in the tile or in the 3 x 3 block around it (clipped to the grid).
bool isWormholeNear(const Vector2i& tile);
// Walking along d from the tile of the position, the first tile that is outside, a wall or a
// wormhole is a wormhole.
bool isWormholeAhead(const Kesto::Vector2& position, Direction d);
// Scanning range / tile width + 2 cells along the direction: the first wormhole entered in that
// direction whose centre lies within range of the position, or null.
WormholeCpt* findWormholeAhead(const Kesto::Vector2& position, const Kesto::Vector2& direction, float range);
// The straight distance, or a shorter one through one wormhole.
float distanceThroughWormholes(const Kesto::Vector2& from, const Kesto::Vector2& to);
// The wormholes as distanceThroughWormholes reads them (each entrance's position and its exit
// tile's centre), read once for the many distances of a decision while no wormhole changes.
class WormholeRoutes {
public:
    WormholeRoutes();
    // distanceThroughWormholes(from, to) over the wormholes as they were read.
    float distance(const Kesto::Vector2& from, const Kesto::Vector2& to) const;

private:
    struct Route {
        Kesto::Vector2 entrance;
        Kesto::Vector2 exit;
    };
    std::vector<Route> m_routes;
};
// The smallest distance through wormholes from the neighbour of the tile along each vector to the
// target; the largest finite float for an empty list.
float minDistanceToTarget(const std::vector<Kesto::Vector2>& directions, const Vector2i& tile, const Vector2i& target);
// Erases the vectors farther from the target than the threshold, then draws one of the rest with
// the game's random state; (0, 0) when none is left.
Kesto::Vector2 pickDirectionTowardTarget(std::vector<Kesto::Vector2>& directions, const Vector2i& tile, const Vector2i& target,
                                         float threshold);
