#pragma once
// The systems that end entities: by lifetime (AutoKillSystem) and by deferred destruction
// (DestroyEntityMgr, the second step of every frame). The end by death is the characters' DeadSystem.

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
