#pragma once
// The running game's systems found by their class in the engine's entity world, for code that runs
// outside a system of that world (services, event handlers, queries). The caller names the system
// class it needs and so depends only on that system's own folder; the world's base knows no system.

#include "engine/ecs/World.h"
#include "game/world/WorldEngine.h"

// The running engine's entity world, or null without a running game.
inline Kesto::World* runningEntityWorld() {
    WorldEngine* engine = WorldEngine::getInstance();
    return engine ? engine->findEntityWorld() : nullptr;
}

// The running game's system of class S, or null without a running game.
template <class S>
S* runningWorldSystem() {
    Kesto::World* world = runningEntityWorld();
    return world ? world->find<S>() : nullptr;
}
