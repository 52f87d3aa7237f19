#pragma once
// The actor factory: actors are entities made from entity layouts (after the maze cube skin has
// remapped the layout), given a fresh actor identifier in their OnlineCpt and tagged Active. It
// also numbers the network actor ids a device hands out for actors spawned on every device.

#include "engine/core/math/Vector2.h"
#include "game/world/CharacterStateEvent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class World;
} // namespace Kesto

// Actor identifier: the kind in bits 24 to 31, the kind's counter below.
using ActorGUID = uint32_t;
// kInvalidActorGuid (0xFFFFFFFF) marks no identifier, also a refused allocation.

class ActorFactory {
public:
    // Actor kinds, named by the template of the entity: 0 "TYPE_NONE" (any other template),
    // 1 "KeyA", 2 "Chest", 3 "Tomb", 4 "Trap", 5 "Crystal".
    static constexpr uint32_t kKindCount = 6;
    static constexpr uint32_t kKindShift = 24;
    static constexpr uint32_t kMaxCounter = (1u << kKindShift) - 1;
    static constexpr int32_t kNetworkIdBlock = 100000;

    ActorFactory() = default;
    virtual ~ActorFactory();

    static void setInstance(ActorFactory* factory);
    // The running game's factory; outside any running game, the one set last (when none was set,
    // a factory without a world is made).
    static ActorFactory* getInstance();

    // An empty entity of the world (no template, no identifier, no tag).
    Kesto::Entity* createEntity(bool outOfContext, bool notify);
    // An Active actor from the layout with a fresh identifier; null (logged) when the layout is not loaded.
    Kesto::Entity* createActor(uint32_t layoutHash) { return createActorNotify(layoutHash, true); }
    Kesto::Entity* createActorNotify(uint32_t layoutHash, bool notify);
    // The same, storing the given identifier; no identifier is allocated.
    Kesto::Entity* createActorWithGuid(uint32_t layoutHash, ActorGUID guid);
    // createActor, then the position when the actor has a TransformCpt.
    Kesto::Entity* createActorAt(uint32_t layoutHash, const Kesto::Vector2& position);
    // An actor copied from a prototype entity (its template remapped by the skin).
    Kesto::Entity* createActorFrom(const Kesto::Entity& prototype, bool notify);
    // Destroys the entity at once through its own world.
    static void destroyActor(Kesto::Entity* entity, bool notify);

    // A new identifier for an entity of the template: kind bits and the kind's next counter
    // value. While allocation is forbidden each allocation is logged and still made. A kind
    // whose counter is full gets kInvalidActorGuid (logged).
    static ActorGUID allocActorGuid(uint32_t gdNameHash);
    static uint32_t kindOf(uint32_t gdNameHash);
    static const char* kindName(uint32_t kind);
    static void setGuidAllocForbidden(bool forbidden);
    static bool isGuidAllocForbidden();
    // Every kind's counter back to 0.
    static void resetActorGuids();
    // The next value of a kind's counter.
    static uint32_t getCounter(uint32_t kind);
    // For tests of the counters' limit.
    static void setCounter(uint32_t kind, uint32_t value);

    // Next network id := (index + 1) * 100000, or 100000 for -1 (offline).
    static void setNetworkIdBase(int32_t localPlayerIndex);
    // The next network id, then advanced by one (or by count for a block of ids).
    static int32_t reserveActorGuid() { return reserveActorGuids(1); }
    static int32_t reserveActorGuids(int32_t count);
    static int32_t getNextNetworkId();

    // The identifier counters of one game (a record of the game's services).
    struct IdState {
        uint32_t counters[kKindCount] = {};
        int32_t nextNetworkId = 0;
        bool allocForbidden = false;
    };

    // The world whose entity manager makes the entities; set by the game engine.
    Kesto::World* world = nullptr;

private:
    Kesto::World* targetWorld() const;
    Kesto::Entity* finishActor(Kesto::Entity* entity, bool notify);
};

// The entity's actor identifier in its OnlineCpt (added when missing).
void setEntityGuid(Kesto::Entity* entity, ActorGUID guid);
// The identifier held by the entity's OnlineCpt; kInvalidActorGuid without one.
ActorGUID getEntityGuid(const Kesto::Entity* entity);
