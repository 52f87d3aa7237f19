#pragma once
// Systems of characters, movement, control and collisions. Their per-frame entry points are the
// ones the game world's frame calls; their work arrives with each system.

#include "engine/input/InputMgr.h"
#include "game/characters/BoundingBoxSystems.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/ai/GulperAIControllerSystem.h"
#include "game/characters/ai/PowerUpPelletAIControllerSystem.h"
#include "game/characters/hooks/HookSystem.h"
#include "game/characters/input/LocalPlayerControllerSystem.h"
#include "game/characters/input/TouchInputSystem.h"
#include "game/characters/movement/MovementSystem.h"
#include "game/characters/paths/LinearMoveSystem.h"
#include "game/characters/paths/PathFollowerSystem.h"

#include <cstdint>

class GhostControllerSystem : public GameSystem<GhostControllerSystem> {
public:
    explicit GhostControllerSystem(Kesto::World* world) : GameSystem<GhostControllerSystem>(world, "GhostControllerSystem") {}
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


