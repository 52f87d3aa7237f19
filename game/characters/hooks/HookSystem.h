#pragma once
// Moves hook trees with their carriers and keeps the links between carriers and hooks: a carrier
// takes the actors of its trigger cells as hooks at level start; each frame the hooks of carriers
// and hooks marked for destruction, and of dead carriers, are released, and every tree is moved
// from its root down, each hook by exactly its carrier's displacement of the frame.

#include "game/characters/hooks/HookComponents.h"
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto

class HookSystem : public GameSystem<HookSystem> {
public:
    explicit HookSystem(Kesto::World* world) : GameSystem<HookSystem>(world, "HookSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;
    // Every carrier attaches the actors of its trigger cells.
    void onLevelStart() override;

    // Releases the hooks of destroyed carriers, destroyed hooks and the hooks of dead carriers,
    // then moves every tree from its root.
    void update();

    // The hook entity follows the carrier from now on (components added where missing). A hook
    // hanging on another carrier leaves it first. Refused (false, with a warning) when the hook
    // is the carrier or carries it, directly or further up, since a tree cannot hold a loop.
    bool attach(Kesto::Entity* hook, Kesto::Entity* carrier);
    // The entity stops being a hook; a carrier left with no hook stops being a carrier. An entity
    // that is no hook is left alone.
    void releaseHook(Kesto::Entity* hook);
    // Hooks the actors (not the tiles) whose boxes overlap each trigger cell of the carrier; they
    // stop following their path.
    void attachTriggers(Kesto::Entity* carrier);
    // Moves the entity by its carrier's displacement unless it hangs on a bone, then its own
    // hooks, in order.
    void moveHooks(Kesto::Entity* entity);

    // Hooks released since the system was made (a hook with a carrier counts once per release).
    uint64_t releasedCount() const { return m_released; }

    Kesto::EntityFilter* hookFilter() const { return m_hookFilter; }
    Kesto::EntityFilter* hookableFilter() const { return m_hookableFilter; }

private:
    // Releases every hook the carrier holds now.
    void releaseAll(Kesto::Entity* carrier);

    Kesto::EntityFilter* m_hookFilter = nullptr;
    Kesto::EntityFilter* m_hookableFilter = nullptr;
    Kesto::EntityFilter* m_killedHooksFilter = nullptr;
    Kesto::EntityFilter* m_killedHookablesFilter = nullptr;
    uint64_t m_released = 0;
};
