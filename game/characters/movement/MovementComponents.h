#pragma once
// A character's direction and its three movement states: moving along the grid (MoveStateCpt),
// standing still for a while (StopStateCpt) and being pushed after a collision (BumpStateCpt).
// A character carries exactly one of the three; its CharacterCpt records which.

#include "engine/core/math/Vector2.h"
#include "game/characters/movement/Direction.h"
#include "game/world/GameComponent.h"

#include <cstdint>

struct DirectionState {
    // The initial direction, placed in the level or the entity definition.
    Direction direction = NONE;
    // A unit axis vector, (0, 0) when standing.
    Kesto::Vector2 motion;
    // Asked for by the controller; the movement turns into it at the next tile centre where it is free.
    Kesto::Vector2 wishedDirection;
};

class DirectionCpt : public GameComponent<DirectionCpt, DirectionState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "DirectionCpt"; }

    void reset() override { state() = DirectionState(); }
    // "direction", a 32-bit integer.
    void reflect(Kesto::JReflect& visitor) override;
    // "Initial direction": a choice of LEFT, RIGHT, UP, DOWN, NONE stored back into direction;
    // nonzero when the choice changed it.
    int32_t drawDebug(uint32_t options) override;
};
GULPER_COMPONENT_GD(DirectionCpt, Kesto::ComponentGD<DirectionCpt>)

struct MoveStateState {
    // The mover ran into a wall during this frame's step.
    bool hitWall = false;
    // The mover went through a wormhole during this frame's step.
    bool teleported = false;
};

class MoveStateCpt : public GameComponent<MoveStateCpt, MoveStateState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "MoveStateCpt"; }

    // Base speed in tiles per second at the speed level (0 to 2; others are clamped): the level's
    // "speedsByDifficulty" entry when the definition read all three, else "speed". 0.5 without a
    // definition.
    float getSpeed(int32_t speedLevel) const;
    // What follows a wall bump: 1 death, 3 a missile explosion, 0 and 2 nothing more.
    int32_t getWallEffect() const;
    bool isSpeedAffectedByHurryUp() const;
};

class MoveStateCptGD : public Kesto::ComponentGD<MoveStateCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "speed", "wallEffect", "speedAffectedByHurryUp" and "speedsByDifficulty" (at most three read).
    void reflect(Kesto::ReflectiveFunctor& functor) override;
    // Keeps the first min(count, 3) values; they are used only when exactly three were kept.
    void setSpeedsByDifficulty(const float* values, size_t count);

    float speed = 0.5f;
    int32_t wallEffect = 0;
    bool speedAffectedByHurryUp = true;
    float speedsByDifficulty[3] = {0.0f, 0.0f, 0.0f};
    // Not a key: whether three speeds by difficulty were read.
    bool hasSpeedsByDifficulty = false;
};

struct BumpStateState {
    // Multiplies "bumpSpeed" while bumped.
    float speedFactor = 1.0f;
    // Milliseconds spent in the bump.
    int64_t elapsed = 0;
    // Where the bump started.
    Kesto::Vector2 origin;
    // Online id of the character that caused the bump; -1 none.
    int32_t bumperId = -1;
};

class BumpStateCpt : public GameComponent<BumpStateCpt, BumpStateState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "BumpStateCpt"; }

    // speedFactor 1, elapsed 0, no bumper (origin kept); tells the view of a local player's bump.
    void reset() override;

    // The definition's values (its defaults without one).
    float getBumpSpeed() const;
    float getBumpLength() const;
    int32_t getBumpDuration() const;
};

class BumpStateCptGD : public Kesto::ComponentGD<BumpStateCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "bumpDuration", "bumpSpeed", "bumpLength".
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    int32_t bumpDuration = 200;
    float bumpSpeed = 1.0f;
    float bumpLength = 3.0f * 1.0f; // three tile widths
};

struct StopStateState {
    // Milliseconds spent stopped.
    int64_t elapsed = 0;
    // How long to stay; 0 or less means the battle configuration's "energizerShockwaveStopDuration".
    int64_t duration = -1;
};

class StopStateCpt : public GameComponent<StopStateCpt, StopStateState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "StopStateCpt"; }

    void reset() override { state() = StopStateState(); }
};
GULPER_COMPONENT_GD(StopStateCpt, Kesto::ComponentGD<StopStateCpt>)
