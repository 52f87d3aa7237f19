#pragma once
// What the collision manager asks of the characters, pellets, missiles, players, sounds and
// achievements around it. Each has a small default here (nothing happens, nobody is spawning or
// powered, every controller is a human's); the subsystems that own them install their own.

#include "engine/core/math/Vector2.h"
#include "game/characters/collisions/CollisionTypes.h"
#include "game/world/ActorFactory.h"

#include <cstdint>

namespace Kesto {
class Entity;
}
struct CollisionContact;

class CollisionHooks {
public:
    virtual ~CollisionHooks() = default;

    // The installed hooks (the defaults when none is installed).
    static CollisionHooks& get();
    // Installs hooks (not owned); null restores the defaults.
    static void install(CollisionHooks* hooks);

    // --- Characters ---------------------------------------------------------------------------
    // Two title characters touch: a is the one that stays (the eater when one is eaten), b the
    // other; the contact is seen from a (its normal points from b towards a); the positions are
    // where the solver left each at the end of the step.
    // Default: the character system of the running game (nothing without one).
    virtual void onGulpersMeet(const CollisionContact& contact, Kesto::Entity* a, Kesto::Entity* b, const Kesto::Vector2& posA,
                               const Kesto::Vector2& posB);
    virtual void killCharacter(Kesto::Entity* victim, ActorGUID killer, DeathCause cause);
    // A ghost still appearing neither kills nor dies. Default: its GhostCpt says it still spawns.
    virtual bool isGhostSpawning(Kesto::Entity* ghost);
    // The title character's power-up type (-1 none, 0 Energized, 1 to 3 the others); default:
    // its GulperCpt's (-1 without one).
    virtual int32_t getPowerUpType(Kesto::Entity* gulper);
    // The title character's remaining invincibility; default: its GulperCpt's (0 without one).
    virtual float getInvincibility(Kesto::Entity* gulper);
    // The second body of a character crossing a teleporter: true with the offset added to its
    // positions while it crosses one. Default: the character's TeleportColliderCpt, as the
    // movement rules set it (false without one or while it is not active).
    virtual bool getTeleportOffset(Kesto::Entity* character, Kesto::Vector2& offset);

    // --- Pellets and missiles -----------------------------------------------------------------
    // The power a power pellet's definition gives (power-up or power-down type); -1 for no pellet.
    virtual int32_t getPelletPower(Kesto::Entity* pellet);
    // The tutorial counts the power-up pellets eaten.
    virtual void onTutorialPowerUpPelletEaten() {}
    // A missile explodes at the position (cause 1: it met another entity). Default: the missile
    // rules post the explosion while the game runs.
    virtual void postMissileExplosion(Kesto::Entity* missile, const Kesto::Vector2& position, int32_t cause);

    // --- Players ------------------------------------------------------------------------------
    // Whether a person plays the player number (1 to 4). Default: the player's device, as the
    // game's input mapper (or the player services without one) has it, is neither none nor a bot.
    virtual bool isPlayerHuman(int32_t controllerNum);
    virtual int32_t countActivePlayers() { return 1; }

    // --- Sounds and achievements --------------------------------------------------------------
    // The local variant when either character is a local player's.
    virtual void playGulperBump(bool local) { (void)local; }
    virtual void playDotEatenLocal() {}
    virtual void playDotEaten() {}
    // The achievement manager's contact flag.
    virtual void setContactFlag();
};
