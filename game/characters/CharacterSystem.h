#pragma once
// The rules every character shares: setting up new characters, the per-frame bookkeeping (bump
// timers, speed bonuses from carried dots, the decay of speed boosts), the threat flags, bumps
// between two title characters, kills and the handling of their death events, a player leaving
// the game, gulp-dots carried and the boost of the hurry-up.

#include "engine/core/math/Vector2.h"
#include "game/characters/collisions/CollisionTypes.h"
#include "game/world/ActorFactory.h"
#include "game/world/GameComponent.h"

#include <cstdint>

namespace Kesto {
class Entity;
class EntityFilter;
} // namespace Kesto
class CharacterCpt;
struct CollisionContact;
struct GulperPushedEvent;
struct PlayerDeathEvent;

class CharacterSystem : public GameSystem<CharacterSystem> {
public:
    // Speed factors of a bump between two title characters.
    static constexpr float kHeadOnBumpFactor = 1.2f;
    static constexpr float kOtherBumpFactor = 0.8f;
    // A received push factor outside this range is refused.
    static constexpr float kMinPushFactor = 0.1f;
    static constexpr float kMaxPushFactor = 4.0f;
    // Stop of an eater and of its victim when two title characters meet.
    static constexpr int64_t kEaterStopMs = 1000;
    static constexpr int64_t kEatenStopMs = 10000;

    explicit CharacterSystem(Kesto::World* world) : GameSystem<CharacterSystem>(world, "CharacterSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;
    void onLevelStart() override;

    // The state component of a character: MoveStateCpt unless already chosen; the others go.
    void initCharacter(Kesto::Entity* entity);
    // Sets up the characters that joined since the last call.
    void initCharacters();
    // 2D animations, bump timers, then speed bonuses; dt in ms.
    void update(int64_t dt);
    // The wanted 2D animation of every character shown through a DrawableCpt: "DieAndBlink" when
    // dead, else "Idle_*" standing or "Walk_*" moving, by the wished direction.
    void updateDrawableAnims();
    void updateBumps(int64_t dt);
    void updateSpeedBonuses(int64_t dt);
    // Threat flags of this frame.
    void processThreats();
    // A powered-up title character threatens everyone; a ghost threatens title characters.
    bool threatens(Kesto::Entity* a, Kesto::Entity* b) const;

    // Two title characters touch; a's contact normal points from b towards a. Either may be the
    // eater: both role orders are handled here.
    void onGulpersMeet(const CollisionContact& contact, Kesto::Entity* a, Kesto::Entity* b, const Kesto::Vector2& posA,
                       const Kesto::Vector2& posB);
    // x can be eaten by y: y holds the Energizer or x the Bait, and x has no invincibility left.
    static bool isVulnerableTo(Kesto::Entity* x, Kesto::Entity* y);
    void bumpGulpers(const CollisionContact& contact, Kesto::Entity* a, Kesto::Entity* b, const Kesto::Vector2& posA,
                     const Kesto::Vector2& posB);
    // Pushes self away from other along push (or back along its own axis before a wall); a
    // character already bumped by someone is left alone.
    void bumpCharacter(Kesto::Entity* self, Kesto::Entity* other, const Kesto::Vector2& push, int32_t pusherId, float factor);

    // Announces the death of an active, living victim with a PlayerDeathEvent.
    void killCharacter(Kesto::Entity* victim, ActorGUID killer, DeathCause cause);
    // Handling of a death event: false when it is refused or changes nothing.
    bool onPlayerDeath(const PlayerDeathEvent& event);
    bool onGulperPushed(const GulperPushedEvent& event);
    // Whether a peer's payload may act: a cause of 0 to 7; a finite unit push along one axis or
    // not, a finite factor in [kMinPushFactor, kMaxPushFactor]. A refusal is logged.
    static bool isAcceptableDeathEvent(const PlayerDeathEvent& event);
    static bool isAcceptablePushEvent(const GulperPushedEvent& event);
    // The killer's stop after a kill (-1: none).
    static int64_t killStopDuration(DeathCause cause, bool victimCarriesPowerDown);
    void stopKillerAfterKill(Kesto::Entity* killer, Kesto::Entity* victim, DeathCause cause);

    // A player left: its powers end; with bots completing the game it becomes a bot with the same
    // identifier, else it dies.
    void onPlayerLeft(Kesto::Entity* entity, int16_t slot, int64_t time);
    void replaceLeaverWithBot(Kesto::Entity* entity, int16_t slot);

    // One more gulp-dot, capped at the battle configuration's maxGulpDots.
    void addCarriedDot(CharacterCpt& character);
    void onGlitchStart();
    void armPowerUpTimeBonus();
    static void setEjected(Kesto::Entity* entity);

    // Removes and destroys the children "ground_decal" and "imhere" (the markers of a player's
    // character).
    static void removePlayerMarkers(Kesto::Entity* entity);
    // Some title character or lethal ghost other than the entity holds it inside its scare radius.
    bool isFrightened(Kesto::Entity* entity) const;

    // A ghost may come back as a title character: comeBackEnabled, the game not over and no glitch.
    static bool isComeBackAllowed();

    // Characters take offsets 0, 0.05, 0.10 ... in creation order; a level starts again from 0.
    static float nextCharacterOffset();
    static void resetCharacterOffset();

    // "All characters": TransformCpt, CharacterCpt, DirectionCpt and Active, with its just lists.
    Kesto::EntityFilter* getCharacterFilter() const { return m_characters; }
    Kesto::EntityFilter* getBumpedFilter() const { return m_bumped; }

private:
    Kesto::EntityFilter* m_characters = nullptr;
    Kesto::EntityFilter* m_bumped = nullptr;
};
