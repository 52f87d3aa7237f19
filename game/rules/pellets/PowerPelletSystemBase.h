#pragma once
// What the two pellet systems share. A pellet system cycles: armed (the spawn timer counts down,
// the initial delay after a restart, the respawn delay afterwards) -> announced (the host chose a
// tile and every device played the announcement; the pellet appears 2300 ms later) -> present ->
// eaten (its power runs) -> released when the power ends -> armed again. Only the host (or the
// single device offline) runs the spawn timer and decides where a pellet goes; every device
// announces and creates the pellet from the spawn event, so the pellet has one network id
// everywhere. The power bag hands out every allowed power once before any repeats.

#include "engine/core/math/Vector2.h"
#include "game/level/LevelPath.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
class EntityFilter;
class World;
} // namespace Kesto
struct SpawnPowerPelletPayload;
struct PowerPelletEatenPayload;

class PowerPelletSystemBase {
public:
    static constexpr int32_t kAppearDelay = 2300;
    // Candidate tiles keep this many tiles from every side; smaller levels have none.
    static constexpr int32_t kSpawnBorder = 5;
    static constexpr int32_t kMinLevelSize = 10;

    virtual ~PowerPelletSystemBase() = default;

    virtual const char* getName() const = 0;
    // Whether the game mode allows pellets of this kind now, and none is active.
    virtual bool canSpawn() = 0;
    // The initial delay while nothing was spawned since the restart, else the respawn delay (ms).
    virtual int32_t getSpawnDelay() = 0;
    // The bag takes the allowed powers again when they changed or it is empty.
    virtual void refillPool();
    // Host or offline: chooses the tile and the actor and posts the spawn event.
    virtual void spawn();
    virtual int32_t getAppearDelay() const { return m_appearDelay; }
    // The spawn timer runs again from the spawn delay.
    virtual void rearm();
    virtual void onPelletCreated(Kesto::Entity* pellet) { (void)pellet; }

    // Armed with the initial delay; active when a pellet of the kind is already in the level.
    void restart();
    // The power a pellet gave has ended: when a pellet was active, the system is rearmed.
    void release();
    // The per-frame step (dt in ms).
    virtual void update(int64_t dt);

    // The position of this kind's pellet, or of the announced one while it is pending.
    bool findPelletPosition(Kesto::Vector2& position) const;
    // The tile the next pellet goes to (the game's random generator is stepped once).
    Vector2i chooseSpawnTile();

    // --- Events (the checks run on events received from peers only) ---
    // Refused while a pellet is active, for an actor that is no pellet of the kind, or for a tile
    // outside the grid.
    bool canAcceptSpawn(const SpawnPowerPelletPayload& event);
    void onSpawnEvent(const SpawnPowerPelletPayload& event);
    // Refused for a power type outside 0..3, a pellet that does not exist, or when a title
    // character already holds a power of the kind.
    bool canAcceptEaten(const PowerPelletEatenPayload& event);
    virtual void onEatenEvent(const PowerPelletEatenPayload& event) = 0;

    // --- The power bag ---
    // Stores the choices as the allowed powers, marking them changed when they differ from the
    // last ones (as sets).
    void setAllowedPowers(const std::vector<int32_t>& choices);
    // A power drawn from the bag refilled with the choices as needed; -1 for no choices.
    int32_t drawPowerType(const std::vector<int32_t>& choices);

    // The spawn event's location: the column in the low 32 bits, the row in the high ones.
    static uint64_t packTile(const Vector2i& tile);
    static Vector2i unpackTile(uint64_t location);

    int32_t getSpawnCount() const { return m_spawnCount; }
    // How many times a power's end released this system.
    int32_t getReleaseCount() const { return m_releaseCount; }
    bool isPelletActive() const { return m_pelletActive; }
    bool isTimerRunning() const { return m_timerRunning; }
    int64_t getSpawnTimer() const { return m_spawnTimer; }
    int64_t getAppearTimer() const { return m_appearTimer; }
    const Vector2i& getPendingTile() const { return m_pendingTile; }
    int32_t getPendingId() const { return m_pendingId; }
    uint32_t getPendingActor() const { return m_pendingActor; }
    const std::vector<int32_t>& getPool() const { return m_pool; }
    Kesto::EntityFilter* getFilter() const { return m_filter; }

protected:
    // The layout of the next pellet (the game mode's choice).
    virtual uint32_t getSpawnActor() = 0;
    virtual bool isPowerUpKind() const = 0;
    // Glitch margin of the tile choice (tiles).
    virtual float getGlitchMargin() const = 0;
    // Further hazards that rule a tile out.
    virtual bool isInDanger(const Kesto::Vector2& centre) { return (void)centre, false; }
    virtual PowerPelletSystemBase* getOtherPelletSystem() const = 0;
    virtual void postSpawnEvent(int64_t gameClock, uint64_t location, int32_t guid, uint32_t actor) = 0;
    // Whether a title character holds a power of this kind.
    virtual bool isPowerOfKindHeld() const = 0;
    // The pellet component of this kind on the entity, as its taken flag; null without one.
    virtual bool* getTakenFlag(Kesto::Entity* pellet) const = 0;

    // Filters: this kind's pellets (TransformCpt, the pellet component, Active and Culled) and the
    // title characters (TransformCpt, GulperCpt, Active).
    void createFilters(Kesto::World& world, uint32_t pelletTypeId);
    void destroyFilters(Kesto::World& world);
    void createAnnouncedPellet();
    // The entity of the network id, or null (also without a game engine).
    static Kesto::Entity* findByNetworkId(int32_t id);
    // The grid's tiles in visiting order that pass the tests (hazards included or not).
    std::vector<Vector2i> bestTiles(bool avoidHazards);

    Kesto::EntityFilter* m_filter = nullptr;
    Kesto::EntityFilter* m_gulpers = nullptr;
    int32_t m_spawnCount = 0;
    int32_t m_releaseCount = 0;
    bool m_pelletActive = false;
    bool m_timerRunning = false;
    int64_t m_spawnTimer = 0;
    int64_t m_appearTimer = 0;
    Vector2i m_pendingTile;
    int32_t m_pendingId = -1;
    uint32_t m_pendingActor = 0;
    int32_t m_appearDelay = kAppearDelay;
    // The power bag.
    std::vector<int32_t> m_pool;
    std::vector<int32_t> m_allowed;
    bool m_allowedChanged = false;
};
