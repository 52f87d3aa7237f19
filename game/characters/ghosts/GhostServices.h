#pragma once
// What the ghosts and their AI ask of the game around them: the glitch zone, the danger zones of
// the power-ups, the title characters they hunt, the power-down pellet they may carry, a sound and
// the input mapper. Each has a small default here (the running game's glitch zone, laser beams and
// electric fields, no air strike danger, the title characters searched among the running game's
// characters); the subsystems that own them install their own.

#include "engine/core/math/Vector2.h"

#include <cstdint>

namespace Kesto {
class Entity;
}

class GhostServices {
public:
    virtual ~GhostServices() = default;

    // The installed services (the defaults when none is installed).
    static GhostServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(GhostServices* services);

    // --- Glitch and power-up dangers ------------------------------------------------------------
    // The position lies inside a glitch zone (no ghost appears there): the running game's.
    virtual bool isInsideGlitch(const Kesto::Vector2& position);
    // A laser beam, an electric field (the running game's), an air strike's danger zone covers
    // the position.
    virtual bool isInLaserBeam(const Kesto::Vector2& position);
    virtual bool isInElectricField(const Kesto::Vector2& position);
    virtual bool isInAirStrikeDanger(const Kesto::Vector2& position) { return (void)position, false; }

    // --- Title characters -----------------------------------------------------------------------
    // Defaults walk the running game's characters (the character system's list) in their order.
    // The first title character holding a power-up / suffering a power-down, or null.
    virtual Kesto::Entity* findPoweredUpGulper();
    virtual Kesto::Entity* findPoweredDownGulper();
    // The living, active title character nearest to the seeker through wormholes, at most
    // maxDistance away, skipping the powered-up ones when asked and the excluded one; equally near
    // ones are drawn with the C generator. Null when none qualifies.
    virtual Kesto::Entity* findNearestGulper(Kesto::Entity* seeker, bool skipPoweredUp, float maxDistance,
                                             Kesto::Entity* excluded = nullptr);
    // The first powered-up title character scares the entity: it lies within the scaring radius
    // (battle powerUpScaringRadius) of it.
    virtual bool isThreatenedByPoweredUpGulper(Kesto::Entity* entity);
    // The character of a player (a local player's or a bot's) with the lowest player number, the
    // earlier one on a tie; null when there is none.
    virtual Kesto::Entity* findLowestPlayerCharacter();

    // --- Power-down pellets, sounds, players ----------------------------------------------------
    // A power-down pellet carried by the ghost is let go (the pellet system may spawn another).
    virtual void releasePowerDownPellet(Kesto::Entity* ghost) { (void)ghost; }
    virtual void playTurnIntoGhost(bool local) { (void)local; }
    // The player number (1 to 4) is a human player of the input mapper.
    virtual bool isPlayerHuman(int32_t playerNumber);
};
