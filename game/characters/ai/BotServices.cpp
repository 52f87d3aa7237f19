/*
 * Answers the bot AI's questions from entity components, from the function links of the running
 * characters, and from the match, setup and movement services. The instance is looked up in the
 * current GameServices on each get(), so callers need not keep a pointer. Answers that depend on a
 * link test it first and fall back to a neutral value when it is not set. Laser charge and field
 * activity share one test on the power's holder.
 */
#include "game/characters/ai/BotServices.h"
#include "game/world/GameServices.h"

#include "engine/ecs/Entity.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterLinks.h"
#include "game/characters/movement/MovementServices.h"
#include "game/playerdata/UserData.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/MatchServices.h"
#include "game/world/GameParams.h"
#include "game/world/GlitchwaveCpt.h"
#include "game/world/PowerDownPelletCpt.h"
#include "game/world/WorldComponents.h"

#include <cfloat>
#include <algorithm>
#include <cmath>

using namespace Kesto;

namespace {


// The power's holder is in the active phase of its power.
bool holderPowerActive(const Entity* power) {
    // Asked through the installed services and not through the link, so a replaced getPowerHolder
    // also decides whether a laser is charged or a field is active.
    const Entity* holder = BotServices::get().getPowerHolder(power);
    const GulperCpt* gulper = holder ? holder->getComponent<GulperCpt>() : nullptr;
    return gulper && gulper->powerPhase == 1;
}

} // namespace

BotServices& BotServices::get() { return GameServices::current().serviceOf<BotServices>(); }

void BotServices::install(BotServices* services) { GameServices::current().install(services); }

Entity* BotServices::findPoweredUpGulper(const std::vector<Entity*>& gulpers) {
    for (Entity* entity : gulpers) {
        const GulperCpt* gulper = entity->getComponent<GulperCpt>();
        // With several holders the order of the list decides. The entries are read unchecked, so
        // the list must hold no null.
        if (gulper && gulper->powerUpType != -1) return entity;
    }
    return nullptr;
}

int32_t BotServices::countAliveGulpers(const std::vector<Entity*>& gulpers) {
    int32_t alive = 0;
    for (const Entity* entity : gulpers) {
        if (!entity->getComponent<DeadCpt>()) ++alive;
    }
    return alive;
}

bool BotServices::isLethalGhost(const Entity* ghost) {
    // Null, an entity without GhostCpt and a dead ghost count as harmless too.
    return ghost && ghost->getComponent<GhostCpt>() && !ghost->getComponent<PowerDownPelletCpt>() && !ghost->getComponent<DeadCpt>();
}

float BotServices::getGlitchSafeRadius(const Entity* glitch) {
    const GlitchwaveCpt* zone = glitch ? glitch->getComponent<GlitchwaveCpt>() : nullptr;
    return zone ? zone->m_radius : getBattleConfig().glitchwaveInitialRadius;
}

float BotServices::getLaserBeamDistance(const Entity* laser, const Vector2& point) {
    const auto& distance = runningCharacterLinks().laserBeamDistance;
    // The largest float lies beyond any bot's influence radius, so a laser without this link adds
    // nothing to a direction's cost.
    return distance ? distance(laser, point) : FLT_MAX;
}

bool BotServices::isLaserCharged(const Entity* laser) { return holderPowerActive(laser); }

float BotServices::getElectricFieldRadius(const Entity* field) {
    const auto& radius = runningCharacterLinks().electricFieldRadiusOf;
    return radius ? radius(field) : 0.0f;
}

bool BotServices::isElectricFieldActive(const Entity* field) { return holderPowerActive(field); }

float BotServices::getAirStrikeDanger(const Entity* strike, const Vector2& point, float radius) {
    const auto& danger = runningCharacterLinks().airStrikeDanger;
    return danger ? danger(strike, point, radius) : 0.0f;
}

Entity* BotServices::getPowerHolder(const Entity* power) {
    const auto& holder = runningCharacterLinks().powerHolder;
    return holder ? holder(power) : nullptr;
}

int32_t BotServices::getPlayerWins(int32_t slot) {
    return MatchServices::get().getRoundsWon(slot);
}

int32_t BotServices::getFirstTo() { return UserData::get().currentSetup.rules.firstTo; }

int32_t BotServices::getBattleDifficulty() { return MovementServices::get().getBattleDifficulty(); }

std::string BotServices::getPlayerName(int32_t slot) { return CharacterEngine::getPlayerName(slot); }
