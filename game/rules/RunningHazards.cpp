#include "game/rules/RunningHazards.h"

#include "game/rules/glitch/GlitchwaveSystem.h"
#include "game/rules/powers/AirStrikeSystem.h"
#include "game/rules/powers/ElectricFieldSystem.h"
#include "game/rules/powers/LaserSystem.h"
#include "game/world/GameEngine.h"
#include "game/root/GameWorld.h"

bool isInRunningGlitch(const Kesto::Vector2& position, float margin) {
    const GlitchwaveSystem* glitch = GameEngine::runningSystem(&GameWorld::m_glitchwaveSystem);
    return glitch && glitch->isInsideGlitchWithMargin(position, margin);
}

bool isInRunningBeam(const Kesto::Vector2& position) {
    const LaserSystem* lasers = GameEngine::runningSystem(&GameWorld::m_laserSystem);
    return lasers && lasers->isInAnyBeam(position);
}

bool isInRunningField(const Kesto::Vector2& position, float margin, float extraMargin) {
    const ElectricFieldSystem* fields = GameEngine::runningSystem(&GameWorld::m_electricFieldSystem);
    return fields && fields->isInAnyField(position, margin, extraMargin);
}

bool isInRunningAirStrikeDanger(const Kesto::Vector2& position, float margin) {
    const AirStrikeSystem* strikes = GameEngine::runningSystem(&GameWorld::m_airStrikeSystem);
    return strikes && strikes->isDangerAt(position, margin);
}
