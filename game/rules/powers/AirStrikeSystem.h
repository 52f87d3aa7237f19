#pragma once
// Applies, steps and ends the air strike: the choice of a timing pattern, the strike targets it
// needs, the aim (ahead of the other players' characters, else random far tiles), the fall, the
// explosion wave and its kills; and answers where a strike is a danger.

#include "engine/core/math/Vector2.h"
#include "game/level/LevelPath.h"
#include "game/rules/powers/AirStrikeCpt.h"
#include "game/rules/powers/PowerSystem.h"

#include <cstdint>
#include <vector>

class AirStrikeSystem : public PowerUpSystem<AirStrikeCpt, AirStrikeSystem> {
public:
    explicit AirStrikeSystem(Kesto::World* world) : PowerUpSystem(world, "AirStrike System") {}

    // Layout names.
    static constexpr const char* kActorName = "AirStrike";
    static constexpr const char* kTargetName = "target";
    static constexpr const char* kPuffName = "fx_missile_puff";
    static constexpr const char* kSmokeBackName = "smokeplaneback";
    static constexpr const char* kSmokeFrontName = "smokeplanefront";
    // The coloured actors of player index 0..3 (yellow, green, pink, blue); null outside.
    static const char* missileName(int32_t colour);
    static const char* centreExplosionName(int32_t colour);
    static const char* waveExplosionName(int32_t colour);

    // While a game runs: the "AirStrike" actor for the holder, its pattern drawn from the game's
    // random state and the strike targets the pattern needs. Null otherwise, and for a definition
    // without a pattern (reported).
    AirStrikeCpt* apply(Kesto::Entity* holder);
    // The holder lost its power-up: no further strike starts; the launched ones finish.
    void onPowerUpEnded();

    // Every strike target's update (finished ones released), then the due strikes.
    void tick(AirStrikeCpt& strike, int64_t ms) override;
    // Not over while a strike target is active; over without an active holder still holding the
    // air strike; else over once every strike of the pattern was launched.
    bool isOver(const AirStrikeCpt& strike) const override;
    // Every strike target (with what it spawned), then the air strike's actor.
    void destroyPowerEntities(AirStrikeCpt& strike) override;
    // The holder's phase and progress of the first air strike (0 without one).
    int32_t getPhase() const override;
    float getPhaseProgress() const override;

    // An exploding strike target of some air strike threatens the position: closer than its
    // radius, or than radius + margin in straight sight. Falling missiles are no danger.
    bool isDangerAt(const Kesto::Vector2& position, float margin) const;
    bool isDangerAtEntity(const Kesto::Entity* entity, float margin) const;
    // The threat of one air strike's targets (finished ones at their last place) at the position,
    // from those whose distance through wormholes minus their radius is at most maxDistance.
    static float getDangerScore(const AirStrikeCpt& strike, const Kesto::Vector2& position, float maxDistance);
    // The running game's air-strike system, or null.
    static AirStrikeSystem* running();

    // Strike targets a pattern needs: each strike occupies one from its moment t until
    // t + occupied; a target frees strictly before the next moment.
    static int32_t countTargetsNeeded(const std::vector<float>& timings, float occupied);
    // The holder of the air strike, or (once it lost the power) its player's title character,
    // else that player's ghost; null for none.
    Kesto::Entity* findHolder(const AirStrikeCpt& strike) const;
    // The random candidate tiles (emptied after each launch step).
    const std::vector<Vector2i>& getCandidateTiles() const { return m_candidates; }
    // The tile a strike aims at ahead of the character (its centre).
    Kesto::Vector2 aimAhead(const Kesto::Entity* character, float distanceToTheTarget);

private:
    Kesto::Entity* createTarget(AirStrikeCpt& strike, Kesto::Entity* holder);
    void launchDueStrikes(AirStrikeCpt& strike, float seconds);
    void startStrike(AirStrikeCpt& strike, StrikeTargetCpt& target, bool nearEnd);
    void buildCandidates();
    void spawnMissile(StrikeTargetCpt& target);
    // True when the target finished.
    bool updateTarget(StrikeTargetCpt& target, Kesto::Entity* holder, float seconds);
    void releaseTarget(AirStrikeCpt& strike, StrikeTargetCpt& target);
    void setFallHeights(StrikeTargetCpt& target);
    void advanceWave(StrikeTargetCpt& target);
    void explodeCentre(StrikeTargetCpt& target);
    void spreadWave(StrikeTargetCpt& target);
    void spawnExplosionPiece(StrikeTargetCpt& target, const Kesto::Vector2& at);
    void applyKills(StrikeTargetCpt& target, Kesto::Entity* holder);
    // An effect actor of the layout at the position, kept in the target's effects.
    Kesto::Entity* spawnEffect(StrikeTargetCpt& target, const char* layout, const Kesto::Vector2& at);
    uint32_t nextRandom();

    std::vector<Vector2i> m_candidates;
};
