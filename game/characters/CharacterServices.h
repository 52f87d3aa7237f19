#pragma once
// What the character system asks of the game around it: the title-character and ghost systems
// that follow a death or a leaving player, the powers, the glitch, sounds, achievements, the
// tutorial counters and the match setup. Each has a small default here (no power held, no glitch,
// no bots to fill a leaver's place, nothing counted or played); their subsystems install their own.

#include "engine/core/math/Vector2.h"
#include "game/characters/collisions/CollisionTypes.h"

#include <cstdint>

namespace Kesto {
class Entity;
}

class CharacterServices {
public:
    virtual ~CharacterServices() = default;

    // The installed services (the defaults when none is installed).
    static CharacterServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(CharacterServices* services);

    // --- Powers of the title characters ---
    // The title character's power-up (-1 none, 0 Energized ...) and power-down (-1 none, 2 Bait ...)
    // types; the power-up defaults to the collision hooks' answer.
    virtual int32_t getPowerUpType(Kesto::Entity* gulper);
    virtual int32_t getPowerDownType(Kesto::Entity* gulper) { return (void)gulper, -1; }
    // Remaining invincibility (the collision hooks' answer by default).
    virtual float getInvincibility(Kesto::Entity* gulper);
    // The first title character holding any power-up, or null.
    virtual Kesto::Entity* findPoweredUpGulper() { return nullptr; }
    virtual void endAllPowerUps() {}
    virtual void endAllPowerDowns() {}

    // --- Follow-ups of a death and of a leaving player ---
    virtual void refreshPowerUpTimer(Kesto::Entity* killer, Kesto::Entity* victim, DeathCause cause) {
        (void)killer, (void)victim, (void)cause;
    }
    virtual void onGulperKilled(Kesto::Entity* victim, Kesto::Entity* killer, DeathCause cause) { (void)victim, (void)killer, (void)cause; }
    virtual void onGhostCharacterDeath(Kesto::Entity* victim, Kesto::Entity* killer, DeathCause cause) {
        (void)victim, (void)killer, (void)cause;
    }
    // The battle setup fills a leaver's slot with a bot.
    virtual bool completeWithBots() { return false; }
    // Re-creates a title character that just got a bot controller as the bot's title character
    // (same place, same identifier) and ends the old one. Default: the entity stays and keeps its
    // new controller.
    virtual void comeBackAsGulper(Kesto::Entity* gulper) { (void)gulper; }
    // Creates the successor of a ghost at the position (now the bot's ghost); null by default.
    virtual Kesto::Entity* spawnSuccessorGhost(Kesto::Entity* ghost, const Kesto::Vector2& position) {
        return (void)ghost, (void)position, nullptr;
    }
    virtual bool isGlitchActive() { return false; }

    // --- Presentation, sounds, achievements, tutorial ---
    virtual void onLocalCharacterEvent() {}
    virtual void playPowerUpKill(bool local) { (void)local; }
    virtual void playGulperDeath(bool local) { (void)local; }
    virtual void countDeathAchievements(Kesto::Entity* victim, Kesto::Entity* killer, DeathCause cause) {
        (void)victim, (void)killer, (void)cause;
    }
    // The game statistics the tutorial's goals read.
    virtual void countTutorialGhostKill();
    virtual void countTutorialDot();
    virtual void countHunger(bool fedUp) { (void)fedUp; }
};
