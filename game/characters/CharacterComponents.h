#pragma once
// Component types of characters, movement and collisions.

#include "engine/core/math/AARectangle.h"
#include "game/characters/ai/GulperAIControllerCpt.h"
#include "game/characters/ai/PowerUpPelletAIControllerCpt.h"
#include "game/world/BoundingBoxComponents.h"
#include "game/characters/ai/GhostAIComponents.h"
#include "game/characters/collisions/CollisionComponents.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/ghosts/GhostComponents.h"
#include "game/characters/hooks/HeroInteractionCpt.h"
#include "game/characters/hooks/HookComponents.h"
#include "game/characters/input/LocalPlayerControllerCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/characters/paths/PathComponents.h"
#include "game/playerdata/SkinCostume.h"
#include "game/world/GameComponent.h"

#include <array>
#include <string>

struct CharacterState {
    // Type id of the state component (MoveStateCpt, StopStateCpt or BumpStateCpt); none until the
    // character is set up.
    uint32_t stateTypeId = Kesto::kNoComponentType;
    // Gulp-dots carried, always a whole number.
    float carriedDots = 0.0f;
    // Both added to the sum that scales the character's speed (0: no change). The dot bonus is
    // recomputed every frame from the carried dots; the boost decays every frame.
    float dotSpeedBonus = 0.0f;
    float speedBoost = 0.0f;
    // Set on every character when a power-up pellet is eaten: a power-up kill of this character
    // may extend the killer's power-up.
    bool grantsPowerUpTime = false;
    // This frame a threatening character closes in on it / it closes in on one it threatens.
    bool isThreatened = false;
    bool isThreatening = false;
    // It has just eaten a character (cleared when its eat animation ends).
    bool hasEaten = false;
    // Thrown out by the end-of-game outro.
    bool isEjected = false;
    // Online id of the character that bumped it last, and when (time manager ms); -1 none.
    int32_t lastBumperId = -1;
    int64_t lastBumpTime = -1;
    // Handed out by the character system in creation order (0, 0.05, 0.10 ...).
    float characterOffset = 0.0f;
};

// While active, collisions are also tested at offset (the far end of a wormhole's tunnel).
struct TeleportColliderState {
    bool active = false;
    Kesto::Vector2 offset;
};

GULPER_COMPONENT_WITH(TeleportColliderCpt, TeleportColliderState)
class CharacterCpt : public GameComponent<CharacterCpt, CharacterState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "CharacterCpt"; }

    // Makes MoveStateCpt the character's state component and returns it: the current one when
    // already moving; otherwise the old state component goes (filters told) and a MoveStateCpt
    // from the entity's definition comes. Null, with no state component left, when the definition
    // has no MoveStateCptGD.
    static MoveStateCpt* switchToMoveState(CharacterCpt& character);
    // The same for StopStateCpt and BumpStateCpt; a state component that is new comes reset.
    static StopStateCpt* switchToStopState(CharacterCpt& character);
    static BumpStateCpt* switchToBumpState(CharacterCpt& character);

    void reset() override { state() = CharacterState(); }
    // The definition's "frightenedScareRadius" (2 without a definition).
    float getFrightenedScareRadius() const;
};
class CharacterCptGD : public Kesto::ComponentGD<CharacterCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "frightenedScareRadius": the radius inside which this character frightens others.
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    float frightenedScareRadius = 2.0f;
};
