#pragma once
// The end of entities by death (the world's base ends them by lifetime and by deferred destruction).

#include "game/world/LifeCycleComponents.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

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
