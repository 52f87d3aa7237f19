#pragma once
// Systems of characters, movement, control and collisions.

#include "engine/core/input/InputMgr.h"
#include "game/characters/BoundingBoxSystems.h"
#include "game/characters/CharacterComponents.h"

GULPER_SYSTEM(MovementSystem)
GULPER_SYSTEM(PowerUpPelletAIControllerSystem)
GULPER_SYSTEM(GhostControllerSystem)
GULPER_SYSTEM(GulperAIControllerSystem)
GULPER_SYSTEM(LocalPlayerControllerSystem)
GULPER_SYSTEM(CharacterSystem)
GULPER_SYSTEM(GulperSystem)
GULPER_SYSTEM(GhostSystem)
GULPER_SYSTEM(CharParticlesSystem)
GULPER_SYSTEM(LinearMoveSystem)
GULPER_SYSTEM(PathFollowerSystem)
GULPER_SYSTEM(HookSystem)

// Turns touches and swipes into directions per player.
class TouchInputSystem : public GameSystem<TouchInputSystem>, public Kesto::TouchScreenListener {
public:
    explicit TouchInputSystem(Kesto::World* world) : GameSystem<TouchInputSystem>(world, "TouchInputSystem") {}
    void onTouchDown(int32_t, int32_t) override {}
    void onTouchMove(int32_t, int32_t, int32_t, int32_t) override {}
    void onTouchUp(int32_t, int32_t) override {}
};
