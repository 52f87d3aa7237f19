#pragma once
// Moves every character of the maze once a frame: movers travel along their direction, turn at
// tile centres into the direction their controller wishes, stop at walls and pass through
// wormholes; bumped title characters are pushed along; stopped characters wait out their stop
// time. It also holds the game's speed rule and the tile-by-tile step that remote characters reuse.
// Positions are in tiles, speeds in tiles per second, times in milliseconds.

#include "engine/core/math/Vector2.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/level/LevelPath.h"
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto
class TransformCpt;
class WormholeCpt;

class MovementSystem : public GameSystem<MovementSystem> {
public:
    // Tiles crossed in one step before the turn and stop searches give up.
    static constexpr int32_t kMaxCrossedTiles = 11;

    struct Speed {
        // Tiles per second.
        float speed = 0.0f;
        // The speed level's global multiplier.
        float multiplier = 1.0f;
    };

    explicit MovementSystem(Kesto::World* world) : GameSystem<MovementSystem>(world, "MovementSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;
    // Every direction holder wishes its initial direction; the game mode sets the speed level
    // (battle: the setup's difficulty, tutorial: 0); the level's wormholes are listed.
    void onLevelStart() override;
    void onLevelEnd() override;

    // Movers, then bumped characters, then stopped ones; nothing unless play has started and has
    // not ended.
    void update(int64_t dt);
    void updateMovers(int64_t dt);
    void updateBumped(int64_t dt);
    void updateStopped(int64_t dt);

    // The entity's speed with every bonus, boost, hurry-up and the level's multiplier; never below
    // the mover's base speed.
    Speed computeSpeed(const Kesto::Entity* entity) const;
    // A remote character's extra speed toward where it should be: its distance to it times
    // "multiSmoothLerpValue" (negative when ahead of it).
    float remoteCatchUpSpeed(const Kesto::Entity* entity) const;
    // The controller's wish, or for a remote character the way to its received position.
    Kesto::Vector2 getWishedDirection(const Kesto::Entity* entity) const;

    // One step of the entity along its direction, the transform and direction updated, then the
    // bump and wormhole consequences.
    void moveCharacter(Kesto::Entity* entity, bool allowTurn, int32_t wallEffect, int64_t dt, float speed);

    // The pure tile step: moves position by speed x dt along motion, turning into wished at the
    // first tile centre crossed where it is free (when allowed), stopping at the centre before a
    // blocked tile (bumped) and jumping to a wormhole's destination when leaving its tile in its
    // direction (teleported).
    static void stepAlongDirection(bool allowTurn, const Kesto::Vector2& wished, int64_t dt, Kesto::Vector2& position,
                                   Kesto::Vector2& motion, bool& teleported, bool& bumped, float speed);
    // The wormhole of the tile being left whose entry direction is motion, or null.
    static const WormholeCpt* crossWormhole(const Vector2i& fromTile, const Kesto::Vector2& motion);
    // From a up to the tile before b along step: the first tile whose neighbour along wished is free.
    static bool findTurnTile(const Vector2i& a, const Vector2i& b, const Kesto::Vector2& wished, const Kesto::Vector2& step,
                             Vector2i& turnTile);
    // From a up to the tile before b along step: the first tile whose neighbour along step is blocked.
    static bool findStopTile(const Vector2i& a, const Vector2i& b, const Kesto::Vector2& step, Vector2i& stopTile);

    // The teleport collider is active while the entity's box holds the nearest wormhole.
    void updateTeleportCollider(Kesto::Entity* entity);
    void onWallBump(Kesto::Entity* entity, int32_t wallEffect, const Kesto::Vector2& position);
    void onTeleported(Kesto::Entity* entity, TransformCpt& transform, const Kesto::Vector2& position);
    // A pushed character that hits a wall moves again.
    void endBumpOnWall(Kesto::Entity* entity);

    // 0 to 2; indexes the speeds by difficulty and the global speed multipliers. Clamped.
    int32_t getSpeedLevel() const { return m_speedLevel; }
    void setSpeedLevel(int32_t level);

    Kesto::EntityFilter* getMoveFilter() const { return m_moveFilter; }
    Kesto::EntityFilter* getBumpFilter() const { return m_bumpFilter; }
    Kesto::EntityFilter* getStopFilter() const { return m_stopFilter; }
    Kesto::EntityFilter* getDirectionFilter() const { return m_directionFilter; }

private:
    Kesto::EntityFilter* m_moveFilter = nullptr;
    Kesto::EntityFilter* m_bumpFilter = nullptr;
    Kesto::EntityFilter* m_stopFilter = nullptr;
    Kesto::EntityFilter* m_directionFilter = nullptr;
    int32_t m_speedLevel = 1;
};
