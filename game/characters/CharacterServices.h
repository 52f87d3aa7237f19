#pragma once
// What the character system asks of the game around it: the title-character and ghost systems
// that follow a death or a leaving player, the powers, the glitch, sounds, achievements, the
// tutorial counters and the match setup. Each has a small default here (no power held,
// no bots to fill a leaver's place, nothing counted or played); their subsystems install their own.

#include "engine/core/math/Vector2.h"
#include "game/characters/collisions/CollisionTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {
class Entity;
}
class PowerCptBase;

class CharacterServices {
public:
    virtual ~CharacterServices() = default;

    // The installed services (the defaults when none is installed).
    static CharacterServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(CharacterServices* services);

    // --- Powers of the title characters ---
    // The defaults below ask the running game's title-character system (GulperSystem) and answer
    // "none" without a running game.
    // The title character's power-up (-1 none, 0 Energized ...) and power-down (-1 none, 2 Bait ...)
    // types, read from its GulperCpt.
    virtual int32_t getPowerUpType(Kesto::Entity* gulper);
    virtual int32_t getPowerDownType(Kesto::Entity* gulper);
    // Remaining invincibility (its GulperCpt's).
    virtual float getInvincibility(Kesto::Entity* gulper);
    // The first title character holding any power-up, or null.
    virtual Kesto::Entity* findPoweredUpGulper();
    virtual void endAllPowerUps();
    virtual void endAllPowerDowns();
    // Starts (or with -1 ends) a power-up / power-down of the type on a title character; a type
    // outside -1..3 is ignored. The power's component, or null when none runs.
    virtual PowerCptBase* applyPowerUp(Kesto::Entity* gulper, int32_t type);
    virtual PowerCptBase* applyPowerDown(Kesto::Entity* gulper, int32_t type);
    // The electric field's current radius around its holder: the running game's field (0 while
    // none is up).
    virtual float getElectricFieldRadius();

    // --- Follow-ups of a death and of a leaving player ---
    virtual void refreshPowerUpTimer(Kesto::Entity* killer, Kesto::Entity* victim, DeathCause cause);
    virtual void onGulperKilled(Kesto::Entity* victim, Kesto::Entity* killer, DeathCause cause);
    // The ghost side of a death (default: the running game's ghost system).
    virtual void onGhostCharacterDeath(Kesto::Entity* victim, Kesto::Entity* killer, DeathCause cause);
    // The battle setup fills a leaver's slot with a bot (the game mode's setup).
    virtual bool completeWithBots();
    // Re-creates a ghost or a title character as its player's title character (same place, same
    // identifier, dots and offset; invincible and respawning) and ends the old one.
    virtual void comeBackAsGulper(Kesto::Entity* gulper);
    // Creates the successor of a ghost at the position (now the bot's ghost): the running game's
    // ghost system makes it; null without a running game.
    virtual Kesto::Entity* spawnSuccessorGhost(Kesto::Entity* ghost, const Kesto::Vector2& position);
    // Whether the running game's glitch zone is live (false without a game).
    virtual bool isGlitchActive();
    // The ghost that ate a title character will come back as one (its GhostCpt's flag).
    virtual void markGhostWillComeBack(Kesto::Entity* ghost);
    // The text of a label effect (its TextLabelCpt's view).
    virtual void setLabelText(Kesto::Entity* label, const std::string& text) { (void)label, (void)text; }
    // Ghosts of players that will come back as title characters.
    virtual int32_t countComeBackGhosts();
    // The death particles of a title character (the "charparticles" of its definition).
    virtual void createCharParticles(Kesto::Entity* victim, uint32_t particlesHash) { (void)victim, (void)particlesHash; }
    // The bots' title characters (the bot controllers' filter); default: the title characters of
    // the running game that carry a bot controller.
    virtual std::vector<Kesto::Entity*> getBotCharacters();

    // --- Presentation, sounds, achievements, tutorial ---
    virtual void onLocalCharacterEvent() {}
    virtual void playPowerUpKill(bool local) { (void)local; }
    virtual void playGulperDeath(bool local) { (void)local; }
    // The achievements of a death (AchievementHooks): the local player's own death; a ghost or an
    // opponent eaten by a local player; otherwise whether the glitch killed, and a kill by bump
    // for each local character that bumped the victim within the bump window.
    virtual void countDeathAchievements(Kesto::Entity* victim, Kesto::Entity* killer, DeathCause cause);
    // The game statistics the tutorial's goals read.
    virtual void countTutorialGhostKill();
    virtual void countTutorialDot();
    // A local player ate a dot (fedUp: its dot load is now full): the hunger series, and the full load.
    virtual void countHunger(bool fedUp);
    // Title-character sounds and the power-down panel.
    virtual void playEnergized3Sec() {}
    virtual void stopPowerLoops() {}
    // The running engine's interface hides the power-down's card.
    virtual void hidePowerDownDescription();
    virtual void playEatByGhost(bool local) { (void)local; }
    virtual void playGlitchKill(bool local) { (void)local; }
    virtual void playGulperRevive() {}
    // The skin-choice screen's saved toggle: bots wear bot skins.
    virtual bool botSkinsToggle() { return false; }
};
