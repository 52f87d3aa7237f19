/*
 * Tells whether a position is threatened by the glitch, a laser beam, an electric field or an air
 * strike, by asking the system that runs that hazard. The system is looked up again on each call,
 * so no pointer outlives a change of game. A missing system means false, and margins pass through
 * unchanged for the system to apply.
 */
#include "game/rules/RunningHazards.h"

#include "game/rules/glitch/GlitchwaveSystem.h"
#include "game/rules/powers/AirStrikeSystem.h"
#include "game/rules/powers/ElectricFieldSystem.h"
#include "game/rules/powers/LaserSystem.h"
#include "game/rules/RulesEngine.h"
#include "game/world/RunningWorld.h"

bool isInRunningGlitch(const Kesto::Vector2& position, float margin) {
    const GlitchwaveSystem* glitch = runningWorldSystem<GlitchwaveSystem>();
    return glitch && glitch->isInsideGlitchWithMargin(position, margin);
}

bool isInRunningBeam(const Kesto::Vector2& position) {
    const LaserSystem* lasers = runningWorldSystem<LaserSystem>();
    return lasers && lasers->isInAnyBeam(position);
}

bool isInRunningField(const Kesto::Vector2& position, float margin, float extraMargin) {
    const ElectricFieldSystem* fields = runningWorldSystem<ElectricFieldSystem>();
    return fields && fields->isInAnyField(position, margin, extraMargin);
}

bool isInRunningAirStrikeDanger(const Kesto::Vector2& position, float margin) {
    const AirStrikeSystem* strikes = runningWorldSystem<AirStrikeSystem>();
    return strikes && strikes->isDangerAt(position, margin);
}
