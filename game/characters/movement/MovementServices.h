#pragma once
// What grid movement asks of the game around it: the level's wormholes, the battle rules (hurry-up,
// difficulty, deaths, missile explosions), the presentation and audio hooks of a wall bump and the
// replicated state of remote characters. Each has a small default here; the subsystems that own
// them install their own services.

#include "engine/core/math/Vector2.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
}
class TiledWorld;

class MovementServices {
public:
    // What a character replicated from another device last received.
    struct ReceivedState {
        Kesto::Vector2 position;
        Kesto::Vector2 motion;
    };

    virtual ~MovementServices() = default;

    // The installed services (the defaults when none is installed).
    static MovementServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(MovementServices* services);

    // --- Wormholes ------------------------------------------------------------------------------
    // Every wormhole entity of the level (an entity with a WormholeCpt and a TransformCpt). The
    // default lists the wormhole tiles of the tiled world, row by row, as taken at the last level
    // start.
    virtual const std::vector<Kesto::Entity*>& getWormholes() { return m_wormholes; }
    // Lists the wormholes of the tiled world; null (the level ended) empties the list. The movement
    // system calls it at level start and end.
    virtual void collectWormholes(const TiledWorld* tiles);
    // The wormhole whose squared distance to the position is smallest and below radius², or null.
    virtual Kesto::Entity* findNearestWormhole(const Kesto::Vector2& position, float radius);

    // --- Rules ----------------------------------------------------------------------------------
    // Whether the battle's hurry-up phase is on (the match's answer by default).
    virtual bool isHurryUp();
    // The difficulty of the battle setup (the session's value by default).
    virtual int32_t getBattleDifficulty();
    // Marks the entity dead at the time (default: adds its DeadCpt, filters told).
    virtual void setDead(Kesto::Entity* entity, int64_t time);
    // A missile explodes at the position (cause 0: it hit a wall). Default: the missile rules post
    // the explosion while the game runs.
    virtual void postMissileExplosion(Kesto::Entity* missile, const Kesto::Vector2& position, int32_t cause);

    // --- Presentation, audio, achievements -----------------------------------------------------
    // The local player's character bumped into a wall.
    virtual void onLocalPlayerAction() {}
    // A notable event of the local player's character (its bump state reset).
    virtual void onLocalCharacterEvent() {}
    // "wallBump" for the local player's character, "wallBumpOther" otherwise.
    virtual void playWallBump(bool local) { (void)local; }
    // The local player's character went through a wormhole in this game.
    virtual void onLocalPlayerUsedWormhole();

    // --- Replication ----------------------------------------------------------------------------
    // How characters simulated on another device are followed; the online layer installs it.
    class Replication {
    public:
        virtual ~Replication() = default;
        virtual bool getReceivedState(const Kesto::Entity* entity, ReceivedState& state) = 0;
        virtual void snapIfOutsideSmoothing(Kesto::Entity* entity) = 0;
    };
    // Installs the replication (not owned) for the running game; null: no character is followed.
    static void installReplication(Replication* replication);
    // The running game's replication, or null.
    static Replication* installedReplication();

    // False for a character without a receiver or whose receiver corrects nothing; otherwise where
    // the character should be now and the motion it was last received with. The default asks the
    // installed replication.
    virtual bool getReceivedState(const Kesto::Entity* entity, ReceivedState& state);
    // Snaps a remote character to where it should be when it strayed out of the smoothing range
    // (the installed replication decides).
    virtual void snapIfOutsideSmoothing(Kesto::Entity* entity);

protected:
    std::vector<Kesto::Entity*> m_wormholes;
};
