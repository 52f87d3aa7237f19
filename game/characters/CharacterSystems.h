#pragma once
// Systems of characters, their deaths, movement, control and collisions. Their per-frame entry points are the
// ones the game world's frame calls; their work arrives with each system.

#include "engine/input/InputMgr.h"
#include "game/characters/BoundingBoxSystems.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/DeadSystem.h"
#include "game/characters/gulper/GulperSystem.h"
#include "game/characters/ai/GhostAISystem.h"
#include "game/characters/ghosts/CharParticlesSystem.h"
#include "game/characters/ghosts/GhostSystem.h"
#include "game/characters/ai/GulperAIControllerSystem.h"
#include "game/characters/ai/PowerUpPelletAIControllerSystem.h"
#include "game/characters/hooks/HookSystem.h"
#include "game/characters/input/LocalPlayerControllerSystem.h"
#include "game/characters/input/TouchInputSystem.h"
#include "game/characters/movement/MovementSystem.h"
#include "game/characters/paths/LinearMoveSystem.h"
#include "game/characters/paths/PathFollowerSystem.h"

#include <cstdint>
