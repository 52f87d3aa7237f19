#pragma once
// A title character's own state: the player it plays for, the power-up it holds or the power-down
// it suffers with that power's timeline (in, active, out), the speed bonus the power gives, the
// invincibility left after a (re)spawn, its hat, the followers shown during a power and the
// animation state last chosen.

#include "game/playerdata/SkinCostume.h"
#include "game/world/GameComponent.h"

#include <cstdint>
#include <string>

class PowerCptBase;
class PowerCptGDBase;
class FollowerCpt;
class GulperCptGD;

// Power-up types (-1 none) and power-down types (-1 none) a title character holds.
namespace PowerType {
inline constexpr int32_t kNone = -1;
inline constexpr int32_t kEnergized = 0;
inline constexpr int32_t kElectricField = 1;
inline constexpr int32_t kLaser = 2;
inline constexpr int32_t kAirStrike = 3;
inline constexpr int32_t kOppositeControls = 0;
inline constexpr int32_t kSlowDown = 1;
inline constexpr int32_t kBait = 2;
inline constexpr int32_t kMuzzle = 3;
// Types are -1 or 0 to kLast.
inline constexpr int32_t kLast = 3;
inline constexpr bool isValid(int32_t type) { return type >= kNone && type <= kLast; }
} // namespace PowerType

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
    // Phase-1 time from which the ending beeps run, ms to the next beep, ms accumulated.
    int32_t endingFeedbackStart = 0;
    int32_t feedbackPeriod = 0;
    int32_t feedbackTimer = 0;
    // Added to the character's speed sum while a power changes its speed.
    float speedMultiplier = 0.0f;
    // The player slot 0..3 it plays for; -1 for none.
    int16_t playerIndex = -1;
    // Animation state last chosen, and the DeathCause of its last death.
    int32_t animState = 0;
    int32_t deathCause = 0;
    // The come-in clip / the respawn clip is to be played.
    bool comeIn = true;
    bool respawning = false;
    // Remaining invincibility in ms; above 0 the character is invincible.
    float invincibility = 0.0f;
    // The hat it wears.
    SkinElement hat{"Default", 2};
    // Followers shown during a power ("timer" or "timerdark") and a power-down's rain cloud.
    FollowerCpt* powerFx = nullptr;
    FollowerCpt* cloudFx = nullptr;
    bool cloudTinted = false;
};

class GulperCpt : public GameComponent<GulperCpt, GulperState> {
public:
    using GameComponent::GameComponent;
    static const char* GetName() { return "GulperCpt"; }

    // Every field to its starting value, so a component taken from a reused slot carries nothing
    // of its previous owner (no invincibility, no player, no beep timers).
    void reset() override { state() = GulperState(); }

    const GulperCptGD* getGD() const;
    // The definition's ghostEntityName hash (0 without a definition).
    uint32_t getGhostEntityName() const;

    // The timing record of the running power; null without one.
    const PowerCptGDBase* getPowerTiming() const;
    bool holdsPowerUp() const { return powerUpType != PowerType::kNone; }
    bool holdsPowerDown() const { return powerDownType != PowerType::kNone; }

    // phaseElapsed over the current phase's length (1 for a length below 1, 0 for an unknown
    // phase or without a running power); not clamped.
    float getPowerPhaseProgress() const;
    // A power-up in phase 2, or in phase 1 past the start of its ending window.
    bool isPowerEnding() const;
    // 0 before the ending window (and in phase 0), rising to 1 across it, 1 in phase 2.
    float getPowerUpEndingProgress() const;
    float getPowerDownEndingProgress() const;
    // 1 - invincibility / the battle configuration's invincibility time, in [0, 1].
    float getInvincibilityProgress() const;
    // other holds the Energizer or this one the Bait, and this one has no invincibility left.
    bool isVulnerableTo(const GulperCpt& other) const;
    // Setting it also clears comeIn.
    void setRespawning(bool value);

    // The start step of a power once its type is stored: the power's component from the powers,
    // then the timeline at phase 0. False (power null) when none starts.
    bool startPower(bool powerUp);
    // One frame of the power timeline; dt in ms, already scaled by the game's speed.
    void updatePower(int32_t dt);

    void destroyPowerFx();
    void destroyPowerDownCloudFx();
    void tintPowerDownCloud();

private:
    float endingProgress() const;
    // Hands a follower back to the powers that made it.
    void destroyFollower(FollowerCpt* follower) const;
};

// "yellow", "green", "purple", "blue" for player index 0 to 3; empty for any other index.
const char* getPlayerColorName(const GulperCpt& gulper);
// The same for a player index.
const char* getPlayerColorName(int32_t playerIndex);

// A title character's definition.
class GulperCptGD : public Kesto::ComponentGD<GulperCpt> {
    KESTO_VIRTUAL_REFLECTIVE_CLASS();

public:
    // "ghostEntityName" and "charparticles" (read only: their hashes are kept) and "color"
    // ({r, g, b} in 0..255, kept as 0..1).
    void reflect(Kesto::ReflectiveFunctor& functor) override;
    void setGhostEntityName(const char* name);
    void setCharParticlesName(const char* name);
    // With bit 1 of the options: the resources of the ghost and particle templates too.
    void loadResources(const int32_t* options) override;
    void unloadResources(const int32_t* options) override;

    std::string ghostEntityName;
    // djb2 hash of ghostEntityName (0 when empty), kept with it.
    uint32_t ghostEntityHash = 0;
    std::string charParticlesName;
    uint32_t charParticlesHash = 0;
    // r, g, b, a in 0..1; alpha is not reflected.
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
