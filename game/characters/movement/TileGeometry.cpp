/*
 * Turns world positions into grid cells and answers movement questions about walls, sight lines
 * and wormholes. The free functions keep no state: the grid and the wormhole list are fetched anew
 * on each query, so answers follow the current level. Corridor checks start at the tile of a
 * position and step one tile at a time until a wall, a wormhole or the grid's edge stops them. The
 * direction helpers form a chain: one lists the free directions, one finds the shortest distance
 * they offer, and one filters that list and draws a direction, advancing the engine's random
 * state.
 */
#include "game/characters/movement/TileGeometry.h"

#include "engine/ecs/Entity.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/movement/MovementServices.h"
#include "game/world/WormholeCpt.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/TiledWorld.h"
#include "game/world/WorldComponents.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using Kesto::Entity;
using Kesto::Vector2;

namespace {

// The null test comes first, so having no grid gives the same answer as lying outside it, and a
// true result also tells the caller that the pointer can be used.
bool insideGrid(const TiledWorld* grid, const Vector2i& tile) {
    return grid && tile.x >= 0 && tile.y >= 0 && tile.x < grid->getWidth() && tile.y < grid->getHeight();
}

// The vector's components truncated toward zero.
Vector2i truncated(const Vector2& v) { return {static_cast<int32_t>(v.x), static_cast<int32_t>(v.y)}; }

} // namespace

const TiledWorld* currentTiledWorld() {
    const CharacterEngine* engine = CharacterEngine::getInstance();
    return engine ? engine->getTiledWorld() : nullptr;
}

Entity* tileEntityAt(const Vector2i& tile) {
    const TiledWorld* grid = currentTiledWorld();
    return grid ? grid->getTile(tile.x, tile.y) : nullptr;
}

bool isWallTileEntity(const Entity* entity) {
    const CollisionCpt* collision = entity ? entity->getComponent<CollisionCpt>() : nullptr;
    return collision && collision->isWall();
}

WormholeCpt* wormholeAt(const Vector2i& tile) {
    Entity* entity = tileEntityAt(tile);
    return entity ? entity->getComponent<WormholeCpt>() : nullptr;
}

Vector2i wormholeDestination(const WormholeCpt& wormhole) { return {wormhole.destinationRef.column, wormhole.destinationRef.row}; }

// Column 3 covers x from 3 up to but not including 4. Truncation also maps -0.4 to column 0, so a
// position must reach -1 before its tile leaves the grid on the low side.
Vector2i positionToTile(const Vector2& position) { return truncated({position.x / kTileWidth, position.y / kTileHeight}); }

Vector2 tileCenter(const Vector2i& tile) {
    return {static_cast<float>(tile.x) * kTileWidth + kTileWidth * 0.5f, static_cast<float>(tile.y) * kTileHeight + kTileHeight * 0.5f};
}

Vector2 tileCenterOfPosition(const Vector2& position) { return tileCenter(positionToTile(position)); }

float distanceToTileCenter(const Vector2& position, const Vector2i& tile) { return (tileCenter(tile) - position).length(); }

float squaredDistanceToTileCenter(const Vector2& position, const Vector2i& tile) {
    const Vector2 d = tileCenter(tile) - position;
    return d.dot(d);
}

bool isNearTileCenter(const Vector2& position) { return distanceToTileCenter(position, positionToTile(position)) < 0.3f; }

// From a centred body at x = 2.5, a step of (1, 0) gives 3.0 and so tile 3, while (-1, 0) gives
// 2.0 and so still tile 2.
Vector2i leadingTile(const Vector2& position, const Vector2& step) { return positionToTile(position + step * 0.5f); }

// The sum is truncated, not the vector: tile 3 with -0.5 gives 2, but with 0.5 it stays 3. A unit
// step left from column 0 gives -1, which the grid checks treat as outside.
Vector2i neighbourTile(const Vector2i& tile, const Vector2& vector) {
    return truncated({vector.x + static_cast<float>(tile.x), vector.y + static_cast<float>(tile.y)});
}

// The position loses its fraction before the vector is added: x = 2.7 plus 0.5 gives tile 2, where
// adding first would give 3.
Vector2i tileOfPositionPlus(const Vector2& position, const Vector2& vector) { return neighbourTile(positionToTile(position), vector); }

// A cell inside the grid that holds no entity is free, because a null entity is not a wall.
bool isTileBlocked(const Vector2i& tile) {
    const TiledWorld* grid = currentTiledWorld();
    if (!insideGrid(grid, tile)) return true;
    return isWallTileEntity(grid->getTile(tile.x, tile.y));
}

// On a grid 10 wide, a margin of 2 accepts columns 2 to 7. Without a grid the upper bound is
// negative, so no tile passes for a margin of 0 or more.
bool isTileWithinMargin(const Vector2i& tile, int32_t margin) {
    const TiledWorld* grid = currentTiledWorld();
    const int32_t width = grid ? grid->getWidth() : 0;
    const int32_t height = grid ? grid->getHeight() : 0;
    return tile.x >= margin && tile.x <= width - 1 - margin && tile.y >= margin && tile.y <= height - 1 - margin;
}

Vector2 getLevelCenter() {
    const TiledWorld* grid = currentTiledWorld();
    const float width = grid ? static_cast<float>(grid->getWidth()) : 0.0f;
    const float height = grid ? static_cast<float>(grid->getHeight()) : 0.0f;
    return {width * kTileWidth * 0.5f, height * kTileHeight * 0.5f};
}

// Adds the part of the own tile still ahead to one unit for each tile stepped into, the blocked
// one included. Going RIGHT from x = 2.3 with a wall in column 4, it starts at 0.7 and adds 1 for
// column 3 and 1 for column 4, giving 2.7, which ends at x = 5. A caller wanting the room before
// the wall must take one tile off.
float freeDistanceAlong(const Vector2& position, Direction d) {
    if (!isAxisDirection(d)) return -1.0f;
    Vector2i tile = positionToTile(position);
    if (isTileBlocked(tile)) return 0.0f;
    const float inX = position.x - static_cast<float>(tile.x) * kTileWidth;
    const float inY = position.y - static_cast<float>(tile.y) * kTileHeight;
    float value = 0.0f;
    switch (d) {
    case LEFT: value = inX; break;
    case RIGHT: value = kTileWidth - inX; break;
    case UP: value = kTileHeight - inY; break;
    default: value = inY; break;
    }
    const Vector2 step = directionToVector(d);
    // The grid is finite and outside counts as blocked, so the walk ends.
    while (!isTileBlocked(tile)) {
        tile = neighbourTile(tile, step);
        value += 1.0f;
    }
    return value;
}

bool isInStraightSight(const Vector2& from, const Vector2& to) {
    const Vector2i a = positionToTile(from), b = positionToTile(to);
    if (a.x != b.x && a.y != b.y) return false;
    const Vector2 delta = to - from;
    // The free distance reaches the far edge of the blocking tile, so a target standing inside
    // that first blocked tile still counts as seen. A direction that is not along an axis yields
    // -1, which no length is below, so the answer is false.
    return freeDistanceAlong(from, vectorToDirection(delta)) > delta.length();
}

std::vector<Vector2> getAvailableDirections(const Vector2i& tile, const Vector2& current, bool allowReverse) {
    static constexpr Direction kOrder[4] = {UP, LEFT, DOWN, RIGHT};
    std::vector<Vector2> result;
    const TiledWorld* grid = currentTiledWorld();
    for (Direction c : kOrder) {
        const Vector2 v = directionToVector(c);
        const Vector2i next = neighbourTile(tile, v);
        const bool free = insideGrid(grid, next) && !isWallTileEntity(grid->getTile(next.x, next.y));
        if (!free) continue;
        // The comparison is exact: current (1, 0) drops (-1, 0), but (0.9, 0) drops nothing. A
        // current of (0, 0) has no reverse. In a dead end this can leave the list empty, so
        // callers must handle that.
        if (!allowReverse && v.x == -current.x && v.y == -current.y && !(current.x == 0.0f && current.y == 0.0f)) continue;
        result.push_back(v);
    }
    return result;
}

bool isWormholeNear(const Vector2i& tile) {
    const TiledWorld* grid = currentTiledWorld();
    if (!insideGrid(grid, tile)) return false;
    if (wormholeAt(tile)) return true;
    // Clipping keeps the lookups on the grid: for tile (0, 5) the block is columns 0 to 1 and rows
    // 4 to 6. Diagonal neighbours count too.
    const int32_t x0 = std::max(tile.x - 1, 0), x1 = std::min(tile.x + 1, grid->getWidth() - 1);
    const int32_t y0 = std::max(tile.y - 1, 0), y1 = std::min(tile.y + 1, grid->getHeight() - 1);
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            if (wormholeAt({x, y})) return true;
        }
    }
    return false;
}

bool isWormholeAhead(const Vector2& position, Direction d) {
    if (!isAxisDirection(d)) return false;
    const TiledWorld* grid = currentTiledWorld();
    const Vector2 step = directionToVector(d);
    Vector2i tile = positionToTile(position);
    // The grid test must stay first, as it guards both the pointer and the lookup. The starting
    // tile is tested as well, so standing on a wormhole ends the walk at once.
    while (insideGrid(grid, tile) && !isWallTileEntity(grid->getTile(tile.x, tile.y)) && !wormholeAt(tile)) {
        tile = neighbourTile(tile, step);
    }
    return wormholeAt(tile) != nullptr;
}

// Walls are not tested, so the scan looks past them, and a wormhole with another direction is
// skipped rather than ending the search.
WormholeCpt* findWormholeAhead(const Vector2& position, const Vector2& direction, float range) {
    Vector2 s = direction;
    s.normalize();
    // A range of 3 scans up to 5 cells, the position's own cell included. The extra cells only
    // make the scan long enough; the distance test in the loop decides what is in range. The
    // negated comparison below also rejects a NaN range.
    const float n = range / kTileWidth + 2.0f;
    if (!(n > 0.0f)) return nullptr;
    const Direction wanted = vectorToDirection(direction);
    // An axis direction gives a step of one cell, while a diagonal such as (0.7, 0.7) truncates to
    // (0, 0), so only the own cell is examined.
    const Vector2i advance = truncated(s);
    const TiledWorld* grid = currentTiledWorld();
    Vector2i cell = positionToTile(position);
    for (float k = 0.0f; k < n; k += 1.0f) {
        // Once the cell left the grid it never comes back (the advance is constant), and a zero
        // advance tests the same cell again: both end the scan with the answer already known.
        if (!insideGrid(grid, cell)) return nullptr;
        WormholeCpt* wormhole = wormholeAt(cell);
        if (wormhole && wormhole->direction == wanted && (tileCenter(cell) - position).length() <= range) return wormhole;
        if (advance.x == 0 && advance.y == 0) return nullptr;
        cell = {cell.x + advance.x, cell.y + advance.y};
    }
    return nullptr;
}

// Starts from the straight line, so the result is never longer than that. With 17 units between
// the points, a wormhole 1 unit from the start whose exit lies 1 unit from the goal gives 2.
// Chains of several wormholes are not considered.
float distanceThroughWormholes(const Vector2& from, const Vector2& to) {
    float best = (to - from).length();
    for (Entity* entity : MovementServices::get().getWormholes()) {
        const auto* wormhole = entity->getComponent<WormholeCpt>();
        const auto* transform = entity->getComponent<TransformCpt>();
        if (!wormhole || !transform) continue;
        const float d1 = (transform->position - from).length();
        // The second leg cannot be negative, so an entrance already as far away as the best total
        // cannot improve it.
        if (!(d1 < best)) continue;
        const float d = d1 + (tileCenter(wormholeDestination(*wormhole)) - to).length();
        if (d < best) best = d;
    }
    return best;
}

// Copies points rather than keeping entity pointers, so later queries touch no entity but also see
// no later change. Wormholes lacking either component are left out, as in
// distanceThroughWormholes.
WormholeRoutes::WormholeRoutes() {
    const std::vector<Entity*>& wormholes = MovementServices::get().getWormholes();
    m_routes.reserve(wormholes.size());
    for (Entity* entity : wormholes) {
        const auto* wormhole = entity->getComponent<WormholeCpt>();
        const auto* transform = entity->getComponent<TransformCpt>();
        if (wormhole && transform) m_routes.push_back({transform->position, tileCenter(wormholeDestination(*wormhole))});
    }
}

// Mirrors the loop of distanceThroughWormholes; a change to one has to be made in the other or
// their answers will differ.
float WormholeRoutes::distance(const Vector2& from, const Vector2& to) const {
    float best = (to - from).length();
    for (const Route& route : m_routes) {
        const float d1 = (route.entrance - from).length();
        if (!(d1 < best)) continue;
        const float d = d1 + (route.exit - to).length();
        if (d < best) best = d;
    }
    return best;
}

// Used as the threshold of pickDirectionTowardTarget with the same list, tile and target, the
// result keeps just the nearest directions, ties included.
float minDistanceToTarget(const std::vector<Vector2>& directions, const Vector2i& tile, const Vector2i& target) {
    float best = FLT_MAX;
    const Vector2 goal = tileCenter(target);
    for (const Vector2& v : directions) best = std::min(best, distanceThroughWormholes(tileCenter(neighbourTile(tile, v)), goal));
    return best;
}

// The caller's list is changed: the vectors that are too far are gone afterwards, and the rest
// keep their order. Both empty cases return before the draw, so they leave the random state
// untouched and avoid a modulo by zero.
Vector2 pickDirectionTowardTarget(std::vector<Vector2>& directions, const Vector2i& tile, const Vector2i& target, float threshold) {
    if (directions.empty()) return {0.0f, 0.0f};
    const Vector2 goal = tileCenter(target);
    directions.erase(std::remove_if(directions.begin(), directions.end(),
                                    [&](const Vector2& v) {
                                        return distanceThroughWormholes(tileCenter(neighbourTile(tile, v)), goal) > threshold;
                                    }),
                     directions.end());
    // A threshold below every distance leaves nothing to draw from.
    if (directions.empty()) return {0.0f, 0.0f};
    CharacterEngine* engine = CharacterEngine::getInstance();
    uint32_t fallback = 0;
    // A reference, so that the draw advances the engine's own state. Without an engine the draw
    // works on a local zero that is discarded.
    uint32_t& state = engine ? *engine->getRandomState() : fallback;
    return directions[CharacterEngine::stepRandom(state) % directions.size()];
}
