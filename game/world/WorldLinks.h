#pragma once
// What the world's base asks of the layers above it. The game world (the composition root) creates
// these links as a service of its own and wires them when it creates its systems; the base declares
// the questions here and never names a system above it. A world without the links (a bare world a
// test builds around a few systems) is not the game's world: the lookups below answer null there.

#include "engine/ecs/Dependency.h"
#include "engine/ecs/World.h"

#include <cstdint>
#include <functional>

namespace Kesto {
class Entity;
} // namespace Kesto

struct WorldLinks : Kesto::Dependency {
    explicit WorldLinks(Kesto::Dependency* parent = nullptr)
        : Kesto::Dependency(Kesto::Private::DependencyTypeIdGenerator<WorldLinks>::GetId(), parent) {}

    // Whether the entity stands within the margin of a power-up's danger (a beam, an electric field,
    // an air strike's target); unwired, nothing is in danger.
    std::function<bool(const Kesto::Entity* entity, float margin)> powerUpDanger;
    // A child linked to its parent hangs on it as a hook from now on; unwired, nothing hangs.
    std::function<void(Kesto::Entity* child, Kesto::Entity* parent)> hookChild;
    // The entity stops being a hook (an entity that is no hook is left alone); unwired, nothing.
    std::function<void(Kesto::Entity* entity)> releaseHook;
    // The same for an entity about to be destroyed: only an entity with a hook component is released.
    std::function<void(Kesto::Entity* entity)> releaseDestroyedHook;
    // A power-down of the type struck the victim: its icon shows above it; unwired, nothing shows.
    std::function<void(Kesto::Entity* victim, int32_t powerDownType)> attachPowerDownIcon;
};

// The links of the world, or null for null or a world that is not the game's world.
const WorldLinks* worldLinksOf(const Kesto::World* world);
// The running game's links; links to nothing without a running game.
const WorldLinks& runningWorldLinks();

// The system of class S of the game's world, or null when the world is not the game's world.
template <class S>
S* gameWorldSystem(const Kesto::World* world) {
    return worldLinksOf(world) ? world->find<S>() : nullptr;
}
