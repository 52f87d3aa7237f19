#pragma once
// What the bot AI and the fleeing pellet AI ask of the game around them: which ghosts are lethal,
// the reach of the glitch, lasers, electric fields and air strikes, who holds a power, the title
// characters alive, the match's wins and first-to target, the difficulty and the players' names.
// Each has a small default here, read from the components and records that exist; the subsystems
// that own these answers install their own services.

#include "engine/core/math/Vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kesto {
class Entity;
}

class BotServices {
public:
    virtual ~BotServices() = default;

    // The installed services (the defaults when none is installed).
    static BotServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(BotServices* services);

    // --- Title characters -----------------------------------------------------------------------
    // The first of the title characters (in the order given) holding a power-up, or null. Default:
    // the first whose GulperCpt has a power-up type other than -1.
    virtual Kesto::Entity* findPoweredUpGulper(const std::vector<Kesto::Entity*>& gulpers);
    // How many of them are alive (no DeadCpt).
    virtual int32_t countAliveGulpers(const std::vector<Kesto::Entity*>& gulpers);

    // --- Hazards ------------------------------------------------------------------------------------
    // Whether the ghost may kill (default: every ghost but a power-down pellet's).
    virtual bool isLethalGhost(const Kesto::Entity* ghost);
    // The glitch zone's safe radius: everything farther than it from the centre is glitched.
    // Default: the zone's current radius (its GlitchwaveCpt); the battle configuration's
    // "glitchwaveInitialRadius" for an entity without one.
    virtual float getGlitchSafeRadius(const Kesto::Entity* glitch);
    // The distance from the point to the laser's nearest beam. Default: to the nearest centre of
    // its beam cells; the largest float without beam cells.
    virtual float getLaserBeamDistance(const Kesto::Entity* laser, const Kesto::Vector2& point);
    // Whether the laser has finished charging. Default: its holder's power is active.
    virtual bool isLaserCharged(const Kesto::Entity* laser);
    // The electric field's current radius (default: its ElectricFieldCpt's, 0 without one) and
    // whether it is in its active phase (default: its holder's power is active).
    virtual float getElectricFieldRadius(const Kesto::Entity* field);
    virtual bool isElectricFieldActive(const Kesto::Entity* field);
    // The air strike's danger at the point within the radius (default 0: no strike is aimed).
    virtual float getAirStrikeDanger(const Kesto::Entity* strike, const Kesto::Vector2& point, float radius);
    // The title character holding the power entity (a power component's holder), or null.
    virtual Kesto::Entity* getPowerHolder(const Kesto::Entity* power);

    // --- Match ------------------------------------------------------------------------------------
    // The wins of the player slot in the current match (0 for a slot outside 0 to 3).
    virtual int32_t getPlayerWins(int32_t slot);
    // The battle setup's number of wins needed.
    virtual int32_t getFirstTo();
    // The battle setup's difficulty (0 easy, 1 medium, 2 hard).
    virtual int32_t getBattleDifficulty();
    // The display name of the player slot in the game engine's player table ("" for a slot
    // outside 0 to 3).
    virtual std::string getPlayerName(int32_t slot);
};
