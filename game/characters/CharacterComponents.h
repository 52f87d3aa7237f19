#pragma once
// Component types of characters, movement and collisions.

#include "engine/core/math/AARectangle.h"
#include "game/characters/BoundingBoxComponents.h"
#include "game/characters/input/LocalPlayerControllerCpt.h"
#include "game/world/GameComponent.h"

#include <array>
#include <string>

// Directions of the maze; NONE is also the value a fresh direction holds.
enum Direction : int32_t { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3, NONE = 4 };

struct HookableState {
    InlineArray<uint64_t, 20> triggersRef;
    InlineArray<uint64_t, 5> hooked;
};

struct DirectionState {
    int32_t direction = NONE;
    int32_t wishedDirection = 0;
    int32_t previousDirection = 0;
    int32_t lastTurnColumn = 0;
    int32_t lastTurnRow = 0;
};

struct GulperState {
    std::string skinName = "Default";
    int32_t collisionType = 2;
    // The player slot it plays for; 0xFFFF for none.
    uint16_t playerIndex = 0xFFFF;
    // Remaining invincibility in ms.
    float invincibilityTime = 0.0f;
    void* powerUp = nullptr;
    void* powerDown = nullptr;
};

struct CharacterState {
    uint32_t stateTypeId = 0; // set by reset
    int32_t slot = -1;
    int64_t stateStartTime = -1;
    // Handed out by the character system in creation order.
    int32_t characterOffset = 0;
};

// Collision type of each box side (left, right, up, down); type 1 is the wall of grid movement.
struct CollisionState {
    std::array<int32_t, 4> sideTypes{};
    bool isWall() const { return sideTypes[0] == 1 && sideTypes[1] == 1 && sideTypes[2] == 1 && sideTypes[3] == 1; }
};

struct GhostState {
    uint16_t playerIndex = 0xFFFF;
};

struct BumpStateState {
    int64_t bumpTime = 0;
    int32_t bumpDirection = -1;
};

// One behaviour of the bot AI: a range, sixteen switches and thirteen weights.
struct AIModeRecord {
    float range = 0.0f;
    std::array<uint8_t, 16> switches{};
    std::array<float, 13> weights{};
    bool operator==(const AIModeRecord&) const = default;
};

// The six modes in the order Aggressive, Defensive, Neutral, Kill, Fear, Bait.
const std::array<AIModeRecord, 6>& defaultAIModes();

struct GulperAIControllerState {
    std::array<int32_t, 3> percentages{75, 50, 25};
    std::array<AIModeRecord, 6> modes = defaultAIModes();
    int32_t aiModeBefore = 0; // set by reset
    int32_t aiModeIndex = 0;  // set by reset
    float chosenPercentage = 0.1f;
    int32_t decisionTimer = 0;
    int32_t targetGuid = 0;
    int32_t controllerNum = 0;
};

GULPER_COMPONENT_WITH(CollisionCpt, CollisionState)
GULPER_COMPONENT(HeroInteractionCpt)
GULPER_COMPONENT(TeleportColliderCpt)
GULPER_COMPONENT(HookCpt)
GULPER_COMPONENT_WITH(HookableCpt, HookableState)
GULPER_COMPONENT(LinearMoveCpt)
GULPER_COMPONENT(PathFollowerCpt)
GULPER_COMPONENT_WITH(DirectionCpt, DirectionState)
GULPER_COMPONENT_WITH(GhostCpt, GhostState)
GULPER_COMPONENT(CharParticlesCpt)
GULPER_COMPONENT_WITH(GulperCpt, GulperState)
GULPER_COMPONENT_WITH(CharacterCpt, CharacterState)
GULPER_COMPONENT(MoveStateCpt)
GULPER_COMPONENT_WITH(BumpStateCpt, BumpStateState)
GULPER_COMPONENT(StopStateCpt)
GULPER_COMPONENT(GhostControllerCpt)
GULPER_COMPONENT_WITH(GulperAIControllerCpt, GulperAIControllerState)
GULPER_COMPONENT(PowerUpPelletAIControllerCpt)
