#pragma once
// Component types of characters, movement and collisions.

#include "engine/core/math/AARectangle.h"
#include "game/characters/BoundingBoxComponents.h"
#include "game/characters/collisions/CollisionComponents.h"
#include "game/characters/hooks/HeroInteractionCpt.h"
#include "game/characters/hooks/HookComponents.h"
#include "game/characters/input/LocalPlayerControllerCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/characters/paths/PathComponents.h"
#include "game/world/GameComponent.h"

#include <array>
#include <string>

struct GulperState {
    std::string skinName = "Default";
    int32_t collisionType = 2;
    // The player slot it plays for; 0xFFFF for none.
    uint16_t playerIndex = 0xFFFF;
    // Remaining invincibility in ms.
    float invincibilityTime = 0.0f;
    void* powerUp = nullptr;
    void* powerDown = nullptr;
    // Added to the character's speed sum while a power changes its speed.
    float speedMultiplier = 0.0f;
};

struct CharacterState {
    // Type id of the state component (MoveStateCpt, StopStateCpt or BumpStateCpt); none at creation.
    uint32_t stateTypeId = Kesto::kNoComponentType;
    // Both added to the sum that scales the character's speed (0: no change).
    float dotSpeedBonus = 0.0f;
    float speedBoost = 0.0f;
    int32_t slot = -1;
    int64_t stateStartTime = -1;
    // Handed out by the character system in creation order.
    int32_t characterOffset = 0;
};

struct GhostState {
    uint16_t playerIndex = 0xFFFF;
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

// While active, collisions are also tested at offset (the far end of a wormhole's tunnel).
struct TeleportColliderState {
    bool active = false;
    Kesto::Vector2 offset;
};

GULPER_COMPONENT_WITH(TeleportColliderCpt, TeleportColliderState)
GULPER_COMPONENT_WITH(GhostCpt, GhostState)
GULPER_COMPONENT(CharParticlesCpt)
GULPER_COMPONENT_WITH(GulperCpt, GulperState)
class CharacterCpt : public GameComponent<CharacterCpt, CharacterState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "CharacterCpt"; }

    // Makes MoveStateCpt the character's state component and returns it: the current one when
    // already moving; otherwise the old state component goes (filters told) and a MoveStateCpt
    // from the entity's definition comes. Null, with no state component left, when the definition
    // has no MoveStateCptGD.
    static MoveStateCpt* switchToMoveState(CharacterCpt& character);
};
GULPER_COMPONENT_GD(CharacterCpt, ::Kesto::ComponentGD<CharacterCpt>)
GULPER_COMPONENT(GhostControllerCpt)
GULPER_COMPONENT_WITH(GulperAIControllerCpt, GulperAIControllerState)
GULPER_COMPONENT(PowerUpPelletAIControllerCpt)
