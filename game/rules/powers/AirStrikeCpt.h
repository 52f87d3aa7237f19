#pragma once
// The air strike power-up: missiles fall on the maze at the moments of a timing pattern. Each
// strike target marks a tile, its missile falls, then it explodes and spreads a cross-shaped wave
// along the corridors; title characters (but the holder) and ghosts caught in it are killed.

#include "engine/core/math/Vector2.h"
#include "engine/reflection/Reflective.h"
#include "game/rules/powers/PowerCpt.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {
class Entity;
}

// ---------------------------------------------------------------------------------------------
// Air strike

struct AirStrikeState {
    // The other players' title characters that may still be aimed at.
    std::vector<Kesto::Entity*> availableTargets;
    // Characters aimed at by a strike target now, oldest first.
    std::vector<Kesto::Entity*> targetedCharacters;
    // The strike-target entities of this air strike.
    std::vector<Kesto::Entity*> strikeTargets;
    // Seconds since the strikes began.
    float elapsed = 0.0f;
    int32_t patternIndex = 0;
    // Index of the next strike moment in timings.
    int32_t nextStrike = 0;
    // The chosen pattern: strike moments in seconds.
    std::vector<float> timings;
    // The holder's player index (-1 none).
    int16_t playerIndex = -1;
    // A copy aims at nothing and owns no strike target.
    void dropEntityLinks() {
        availableTargets.clear();
        targetedCharacters.clear();
        strikeTargets.clear();
    }
};

class AirStrikeCpt;
class AirStrikeCptGD : public PowerUpCptGD<AirStrikeCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "distanceToTheTarget", "howManyPattern", the patterns "airStrikesTiming01" ..., then the
    // kill bonuses and the timing record. Reading stops at the first pattern missing or empty.
    void reflect(::Kesto::ReflectiveFunctor& functor) override;
    // A definition without a pattern cannot choose one: it is reported here, and the air strike
    // refuses to start with it.
    void onLoaded(Kesto::Dependency* library, const uint32_t* gdHash) override;
    // The key of pattern n (1, 2, ...): "airStrikesTiming0" followed by n in decimal.
    static std::string patternKey(size_t n);

    float distanceToTheTarget = 4.5f;
    // The timing patterns: strike moments in seconds, counted from the start of the strikes.
    std::vector<std::vector<float>> patterns;
    // Set at load when the definition holds no pattern.
    bool refused = false;
};

class AirStrikeCpt : public PowerUpCpt<AirStrikeCpt, AirStrikeState> {
public:
    static constexpr int32_t kPowerType = 3;
    using PowerUpCpt::PowerUpCpt;
    static const char* GetName() { return "AirStrikeCpt"; }

    // The definition, or null without one.
    const AirStrikeCptGD* airStrikeGD() const { return dynamic_cast<const AirStrikeCptGD*>(getGD()); }
    // No holder, nextStrike, elapsed and patternIndex 0, no timings, player index -1; the lists
    // emptied.
    void reset() override {
        holder = nullptr;
        state() = AirStrikeState();
    }
};

// ---------------------------------------------------------------------------------------------
// Strike target

class StrikeTargetCpt;
class StrikeTargetCptGD : public Kesto::ComponentGD<StrikeTargetCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override;

    // Wave steps: radiusExplosion / distanceBetweenExplosion.
    float steps() const;
    // The integer part of steps - 1.
    int32_t lastStep() const;
    // animOutDuration + animInDuration x steps.
    float tail() const;
    // The part of the fall's easing curve used: fallEaseCurveCutAt, the whole curve (1) for 0 or for
    // a value outside [0, 1], where some curves have no value.
    float fallCut() const;

    // Seconds of the missile's fall.
    float timingOfEachStrike = 2.0f;
    // Seconds the explosion lasts after the impact.
    float durationOfExplosion = 2.0f;
    // Reach of the explosion in tiles.
    float radiusExplosion = 4.5f;
    // Seconds between two steps of the wave, and tiles between them.
    float timingBetweenExplosion = 0.1f;
    float distanceBetweenExplosion = 0.75f;
    float screenshakeIntensity = 0.24f;
    // Largest ring radius (tiles) of the maze-cube bounce wave and seconds per ring.
    float radiusCubeWave = 2.0f;
    float timingCubeWave = 2.0f;
    float missileHeightStart = 24.0f;
    // Easing type of the fall and the part of its curve used (0 counts as 1; a value read outside
    // [0, 1] is reported and replaced by 1).
    int32_t fallEaseCurve = 0;
    float fallEaseCurveCutAt = 1.0f;
    // Height of the smoke puff above the missile.
    float missilePuffOffset = 1.0f;
    // Phases 1 and 3 of every explosion piece, seconds.
    float animInDuration = 0.5f;
    float animOutDuration = 1.25f;
    // Scales the extra active time of inner explosion pieces.
    float multiplierForActivePart = 0.0f;
};

class StrikeExplosionCpt;

struct StrikeTargetState {
    // The target is in use.
    uint8_t active = 0;
    // The tile centre aimed at.
    Kesto::Vector2 position;
    // The position was taken ahead of a character.
    uint8_t aimsAtCharacter = 0;
    // The explosion pieces spawned by this target (entities carrying a StrikeExplosionCpt).
    std::vector<Kesto::Entity*> explosions;
    // Every effect entity spawned by this target.
    std::vector<Kesto::Entity*> effects;
    // The falling missile and its smoke puff.
    Kesto::Entity* missile = nullptr;
    Kesto::Entity* puff = nullptr;
    // Wave steps done (0 before the impact) and the current cube-wave ring.
    int32_t waveStep = 0;
    int32_t cubeStep = 0;
    // The wave's step vectors up, right, down, left; (0, 0) once a direction met a wall.
    std::array<Kesto::Vector2, 4> waveOffsets{};
    uint8_t soundPlayed = 0;
    // Seconds to the impact, negative afterwards.
    float timeLeft = 0.0f;
    // This device decides the kills (the holder was simulated here when the target was made).
    uint8_t simulatedHere = 0;
    uint8_t missileClipStarted = 0;
    // Effect entities whose drawable view waits to exist to take the colour.
    std::vector<Kesto::Entity*> pendingColourViews;
    // animOutDuration + animInDuration x steps.
    float tail = 0.0f;
    // The holder's player index: the coloured assets.
    int32_t colour = 0;
    // A copy has spawned nothing.
    void dropEntityLinks() {
        explosions.clear();
        effects.clear();
        missile = puff = nullptr;
        pendingColourViews.clear();
    }
};

class StrikeTargetCpt : public GameComponent<StrikeTargetCpt, StrikeTargetState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "StrikeTargetCpt"; }

    // The definition, or the defaults without one.
    const StrikeTargetCptGD& targetGD() const;
    // Clears active, simulatedHere and soundPlayed.
    void reset() override {
        active = 0;
        simulatedHere = 0;
        soundPlayed = 0;
    }
    // 1 - timeLeft / timingOfEachStrike within [0, 1].
    float getFallProgress() const;
};

// ---------------------------------------------------------------------------------------------
// Explosion piece

struct StrikeExplosionState {
    // Seconds, advanced by the strike target.
    float elapsed = 0.0f;
    // Phase lengths in seconds: appearing, active, disappearing.
    float phase1 = 0.0f;
    float phase2 = 0.0f;
    float phase3 = 0.0f;
};

class StrikeExplosionCpt : public GameComponent<StrikeExplosionCpt, StrikeExplosionState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "StrikeExplosionCpt"; }

    // The sine in-out curve of the clamped progress through each phase.
    float getPhase1Progress() const;
    float getPhase2Progress() const;
    float getPhase3Progress() const;
};

class StrikeExplosionCptGD : public Kesto::ComponentGD<StrikeExplosionCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    void reflect(Kesto::ReflectiveFunctor& functor) override { (void)functor; }
};
