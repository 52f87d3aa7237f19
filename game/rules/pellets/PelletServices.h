#pragma once
// What the pellet systems ask of the game around them: starting and ending the powers of the
// title characters, the hazards a pellet must not appear in, the effects, sounds, heads-up
// display and achievements that follow an eating, and which actors a peer may name for a pellet.
// The defaults work on the title characters' state directly (the power starts through the power
// services), ask the running game's hazards and know no effect or sound; their subsystems install
// their own.

#include "engine/core/math/Vector2.h"

#include <cstdint>

namespace Kesto {
class Entity;
}

class PelletServices {
public:
    virtual ~PelletServices() = default;

    // The installed services (the defaults when none is installed).
    static PelletServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(PelletServices* services);

    // --- Powers of the title characters ---
    // The title character holds the power of the type: the title-character system starts it.
    virtual void applyPowerUp(Kesto::Entity* gulper, int32_t type);
    virtual void applyPowerDown(Kesto::Entity* gulper, int32_t type);
    // The title character's power-up / power-down ends (type -1, power in play cleared).
    virtual void endPowerUp(Kesto::Entity* gulper);
    virtual void endPowerDown(Kesto::Entity* gulper);
    // The same for every title character of the running game that holds one.
    virtual void endAllPowerUps();
    virtual void endAllPowerDowns();
    // Every character may earn the kill-time bonus of a new power-up again (the running game's
    // character system).
    virtual void rearmKillBonuses();

    // --- Hazards (positions in world units, margins in tiles) ---
    // The running game's glitch zone, laser beams, electric fields and exploding air strikes (none
    // without a game).
    virtual bool isInsideGlitchWithMargin(const Kesto::Vector2& position, float margin);
    virtual bool isInAnyBeam(const Kesto::Vector2& position);
    virtual bool isInAnyField(const Kesto::Vector2& position, float margin, float extraMargin);
    virtual bool isAirStrikeDangerAt(const Kesto::Vector2& position, float margin);

    // --- Effects, sounds, heads-up display, achievements ---
    // Plays the level sound of the name ("PowerUpSpawn", "eatPowerup", "energizerLoop", "malusGeneric").
    virtual void playSound(const char* name) { (void)name; }
    // The eat effect in the eater's player colour at its position (the game's view services show it).
    virtual void spawnEatPowerUpFX(Kesto::Entity* eater);
    // The local player ate a power-up pellet.
    virtual void countEatenPowerUp();
    // The running engine's interface shows the power-down's card for the victim.
    virtual void showPowerDownDescription(int32_t playerIndex, int32_t type, bool bot);
    // The icon of the power-down type above the eater (the running game's heads-up display shows it).
    virtual void attachPowerDownIcon(Kesto::Entity* eater, int32_t type);

    // --- Peers ---
    // Whether a spawn event from a peer may name the layout: 0 (no pellet) or one of the pellet
    // layouts of the kind ("battle_powerup_..." or "battle_powerdown_...").
    virtual bool isPelletActor(bool powerUp, uint32_t layoutHash);
};
