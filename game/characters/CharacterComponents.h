#pragma once
// Component types of characters, movement and collisions.

#include "engine/core/math/AARectangle.h"
#include "game/characters/ai/GulperAIControllerCpt.h"
#include "game/characters/ai/PowerUpPelletAIControllerCpt.h"
#include "game/characters/BoundingBoxComponents.h"
#include "game/characters/collisions/CollisionComponents.h"
#include "game/characters/hooks/HeroInteractionCpt.h"
#include "game/characters/hooks/HookComponents.h"
#include "game/characters/input/LocalPlayerControllerCpt.h"
#include "game/characters/movement/MovementComponents.h"
#include "game/characters/paths/PathComponents.h"
#include "game/playerdata/SkinCostume.h"
#include "game/world/GameComponent.h"

#include <array>
#include <string>

class PowerCptBase;
class FollowerCpt;

// A title character's power timeline, player, invincibility, hat and animation state. Fields
// marked "kept" keep their value through a reset.
struct GulperState {
    // The component of the power now running on it; null when none.
    PowerCptBase* power = nullptr;
    // -1 none; power-ups 0 Energized, 1 ElectricField, 2 Laser, 3 AirStrike; power-downs
    // 0 OppositeControls, 1 SlowDown, 2 Bait, 3 Muzzle.
    int32_t powerUpType = -1;
    int32_t powerDownType = -1;
    // 0 in, 1 active, 2 out; ms spent in the current phase.
    int32_t powerPhase = 0;
    int32_t phaseElapsed = 0;
    // Kept: phase-1 time from which the ending beeps run, ms to the next beep, ms accumulated.
    int32_t endingFeedbackStart = 0;
    int32_t feedbackPeriod = 0;
    int32_t feedbackTimer = 0;
    // Added to the character's speed sum while a power changes its speed.
    float speedMultiplier = 0.0f;
    // Kept: the player slot 0..3 it plays for; -1 for none.
    int16_t playerIndex = -1;
    // Animation state last chosen, and the DeathCause of its last death.
    int32_t animState = 0;
    int32_t deathCause = 0;
    // The come-in clip / the respawn clip is to be played.
    bool comeIn = true;
    bool respawning = false;
    // Kept: remaining invincibility in ms; above 0 the character is invincible.
    float invincibility = 0.0f;
    // Kept: the hat it wears.
    SkinElement hat{"Default", 2};
    // Followers shown during a power ("timer" or "timerdark") and a power-down's rain cloud.
    FollowerCpt* powerFx = nullptr;
    FollowerCpt* cloudFx = nullptr;
    bool cloudTinted = false;
};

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

struct GhostControllerState {
    // The player slot + 1 of a bot's or player's ghost steered by the AI; -1 for a plain ghost.
    int32_t playerIndex = -1;
};

struct GhostState {
    uint16_t playerIndex = 0xFFFF;
};

// While active, collisions are also tested at offset (the far end of a wormhole's tunnel).
struct TeleportColliderState {
    bool active = false;
    Kesto::Vector2 offset;
};

GULPER_COMPONENT_WITH(TeleportColliderCpt, TeleportColliderState)
GULPER_COMPONENT_WITH(GhostCpt, GhostState)
GULPER_COMPONENT(CharParticlesCpt)
GULPER_COMPONENT_CLASS(GulperCpt, GameComponent<GulperCpt, GulperState>)
class GulperCptGD : public Kesto::ComponentGD<GulperCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "ghostEntityName": the layout a title character of no player turns into.
    void reflect(Kesto::ReflectiveFunctor& functor) override;
    void setGhostEntityName(const char* name);

    std::string ghostEntityName;
    // djb2 hash of ghostEntityName (0 when empty), kept with it.
    uint32_t ghostEntityHash = 0;
};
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
GULPER_COMPONENT_WITH(GhostControllerCpt, GhostControllerState)
