#pragma once
// The systems that end entities: by lifetime (AutoKillSystem), by death (DeadSystem, which also
// asks for the respawn of dead characters) and by deferred destruction (DestroyEntityMgr, the
// second step of every frame).

#include "game/world/LifeCycleComponents.h"

#include <cstdint>
#include <vector>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

// Counts lifetimes down and ends the entities whose time is up, creating their follow-up entity.
class AutoKillSystem : public GameSystem<AutoKillSystem> {
public:
    explicit AutoKillSystem(Kesto::World* world) : GameSystem<AutoKillSystem>(world, "AutoKillSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;

    // Countdowns of the entities that just joined are set from their definitions, then every
    // entity of the filter counts down by ms.
    void update(int64_t ms);
    // One entity's countdown by its definition's type; kill when it is not above 0.
    void tick(AutoKillCpt& component, int64_t ms);
    // Marks the entity for destruction and creates its "nextEntity" at its place and under its
    // parent's child id. An entity already marked is left alone.
    void kill(AutoKillCpt& component);

    // "AutoKill Filter": AutoKillCpt; keeps its just-added list.
    Kesto::EntityFilter* getFilter() const { return m_filter; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
    std::vector<Kesto::Entity*> m_walk;
};

// Destroys dead things that are not characters and asks for the respawn of dead characters once
// their delay is over and their spot is safe.
class DeadSystem : public GameSystem<DeadSystem> {
public:
    explicit DeadSystem(Kesto::World* world) : GameSystem<DeadSystem>(world, "DeadSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;

    // now: the game clock in ms.
    void update(int64_t now);

    static bool isDead(const Kesto::Entity* entity);
    // dead: DeadCpt added (an existing one is reused) with the time of death, the game clock when
    // time is 0; not dead: DeadCpt removed. Filters are notified.
    static void setDead(Kesto::Entity* entity, bool dead, int64_t time = 0);
    // An entity that is neither a title character nor a ghost, or is a power-down pellet, is
    // marked for destruction: true. Else false.
    static bool destroyIfNotCharacter(Kesto::Entity* entity);
    // max(1200, the battle parameter gulpGhostRespawnTime - 1300) ms.
    static int64_t getGhostRespawnDelay();
    // The character is simulated on this device: always offline; online, a character played from
    // another device is not, a local player's is, and the others are simulated by the host.
    static bool isSimulatedLocally(const Kesto::Entity* entity);
    // A living title character carrying Active (listed or parked) lies within radius of the
    // entity's position.
    static bool isTitleCharacterNear(const Kesto::Entity* entity, float radius);

    // "DeadFilter": DeadCpt and the tag Active.
    Kesto::EntityFilter* getFilter() const { return m_filter; }

protected:
    // Whether a power-up of the running game endangers the entity: a laser beam holds it, an
    // active electric field widened by margin reaches it, or an air strike threatens its place
    // with the margin.
    virtual bool isInPowerUpDanger(const Kesto::Entity* entity, float margin);

private:
    bool mustWaitForSafety(const Kesto::Entity* entity);
    void postRespawn(Kesto::Entity* entity, DeadCpt& dead);

    Kesto::EntityFilter* m_filter = nullptr;
};

// Destroys the entities marked for destruction one frame after their mark, or all at once.
class DestroyEntityMgr : public GameSystem<DestroyEntityMgr> {
public:
    explicit DestroyEntityMgr(Kesto::World* world) : GameSystem<DestroyEntityMgr>(world, "DestroyEntityMgr") {}

    bool userActivate() override;
    bool userDeactivate() override;

    // Every marked entity's counter goes up; those that had seen an update before (every one when
    // immediate) are destroyed, in the filter's order.
    void update(bool immediate);
    // Takes the entity out of the engine's lists (active actors, entity grid, tiled world), lets
    // go of its view, hook and replication, then destroys it.
    void destroyEntity(Kesto::Entity* entity, bool notify);

    // "Destroy ReadyForDestruction Entities Filter": DestroyEntityCpt.
    Kesto::EntityFilter* getFilter() const { return m_readyFilter; }
    // "Destroy All Entities Filter": every entity; an entity destroyed anywhere (with notices)
    // leaves the engine's entity grid through it.
    Kesto::EntityFilter* getAllFilter() const { return m_allFilter; }

private:
    Kesto::EntityFilter* m_readyFilter = nullptr;
    Kesto::EntityFilter* m_allFilter = nullptr;
    std::vector<Kesto::Entity*> m_work;
};
