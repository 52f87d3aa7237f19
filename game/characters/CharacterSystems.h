#pragma once
// Systems of characters, movement, control and collisions. Their per-frame entry points are the
// ones the game world's frame calls; their work arrives with each system.

#include "engine/input/InputMgr.h"
#include "game/characters/BoundingBoxSystems.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/input/LocalPlayerControllerSystem.h"
#include "game/characters/input/TouchInputSystem.h"
#include "game/characters/movement/MovementSystem.h"

#include <cstdint>

class PowerUpPelletAIControllerSystem : public GameSystem<PowerUpPelletAIControllerSystem> {
public:
    explicit PowerUpPelletAIControllerSystem(Kesto::World* world)
        : GameSystem<PowerUpPelletAIControllerSystem>(world, "PowerUpPelletAIControllerSystem") {}
    void update(int64_t ms) { (void)ms; }
};

class GhostControllerSystem : public GameSystem<GhostControllerSystem> {
public:
    explicit GhostControllerSystem(Kesto::World* world) : GameSystem<GhostControllerSystem>(world, "GhostControllerSystem") {}
    void update(int64_t ms) { (void)ms; }
};

class GulperAIControllerSystem : public GameSystem<GulperAIControllerSystem> {
public:
    explicit GulperAIControllerSystem(Kesto::World* world)
        : GameSystem<GulperAIControllerSystem>(world, "GulperAIControllerSystem") {}
    void update(int64_t ms) { (void)ms; }
};

class GulperSystem : public GameSystem<GulperSystem> {
public:
    explicit GulperSystem(Kesto::World* world) : GameSystem<GulperSystem>(world, "GulperSystem") {}
    void update(int64_t ms) { (void)ms; }
    void updateAnims(float ms) { (void)ms; }
};

class GhostSystem : public GameSystem<GhostSystem> {
public:
    explicit GhostSystem(Kesto::World* world) : GameSystem<GhostSystem>(world, "GhostSystem") {}
    void update(int64_t ms) { (void)ms; }
    void updateAnims(float ms) { (void)ms; }
};

class CharParticlesSystem : public GameSystem<CharParticlesSystem> {
public:
    explicit CharParticlesSystem(Kesto::World* world) : GameSystem<CharParticlesSystem>(world, "CharParticlesSystem") {}
    void update(int64_t ms) { (void)ms; }
};

class LinearMoveSystem : public GameSystem<LinearMoveSystem> {
public:
    explicit LinearMoveSystem(Kesto::World* world) : GameSystem<LinearMoveSystem>(world, "LinearMoveSystem") {}
    void update(int64_t gameTime) { (void)gameTime; }
};

class PathFollowerSystem : public GameSystem<PathFollowerSystem> {
public:
    explicit PathFollowerSystem(Kesto::World* world) : GameSystem<PathFollowerSystem>(world, "PathFollowerSystem") {}
    void update(int64_t gameTime) { (void)gameTime; }
};

// Carriers and the entities hooked on them.
class HookSystem : public GameSystem<HookSystem> {
public:
    explicit HookSystem(Kesto::World* world) : GameSystem<HookSystem>(world, "HookSystem") {}
    void update() {}
    // The child follows its carrier from now on.
    void attach(Kesto::Entity* child, Kesto::Entity* carrier) { (void)child, (void)carrier; }
    void releaseHook(Kesto::Entity* child) { (void)child; }
};

