/*
 * Supplies the power-down side of the shared pellet logic: when a pellet may spawn, after which
 * delay, as which actor, which places are dangerous, and what follows its eating or death. The
 * base class runs the timers and chooses the tile, then calls postSpawnEvent to announce it.
 * Afterwards onEatenEvent and onPelletKilled choose between rearm, which just restarts the timer,
 * and release, which also clears m_pelletActive so that canSpawn can be true again. The pellet's
 * taken flag and the eater's powerDownType keep an eating from being applied twice.
 */
#include "game/rules/pellets/PowerDownPelletSystem.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/ghosts/GhostComponents.h"
#include "game/characters/collisions/CollisionTypes.h"
#include "game/rules/GameMode.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/rules/pellets/PelletServices.h"
#include "game/rules/pellets/PowerUpPelletSystem.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameParams.h"
#include "game/characters/DeadSystem.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldLinks.h"

using Kesto::Entity;
using Kesto::Vector2;

bool PowerDownPelletSystem::canSpawn() { return GameMode::arePowerDownsEnabled() && !m_pelletActive; }

int32_t PowerDownPelletSystem::getSpawnDelay() {
    // The count is 0 from a restart until the first spawn event, so the initial time applies to
    // the first pellet and the respawn time to the later ones.
    return m_spawnCount == 0 ? GameMode::getInitialPowerDownTime() : GameMode::getRespawnPowerDownTime();
}

uint32_t PowerDownPelletSystem::getSpawnActor() { return GameMode::getPowerDownActor(); }

float PowerDownPelletSystem::getGlitchMargin() const { return getBattleConfig().powerDownSpawnGlitchBuffer; }

bool PowerDownPelletSystem::isInDanger(const Vector2& centre) {
    PelletServices& services = PelletServices::get();
    const float margin = getBattleConfig().powerDownNoSpawnRadiusAroundDanger;
    // The beam test takes no margin; the configured radius widens only the fields and the air
    // strikes.
    return services.isInAnyBeam(centre) || services.isInAnyField(centre, margin, 0.0f) || services.isAirStrikeDangerAt(centre, margin);
}

PowerPelletSystemBase* PowerDownPelletSystem::getOtherPelletSystem() const {
    return gameWorldSystem<PowerUpPelletSystem>(getWorld());
}

void PowerDownPelletSystem::postSpawnEvent(int64_t gameClock, uint64_t location, int32_t guid, uint32_t actor) {
    using Event = SpawnPowerPelletEvent<PowerDownPelletSystem>;
    // The layout hash travels as a signed number and canAcceptSpawn casts it back, so its bits
    // survive: 0x90000000 is carried as -1879048192.
    const Event event = Event::make(gameClock, location, guid, static_cast<int32_t>(actor));
    GameEventHooks::get().postEvent(BaseEvent<Event>::getTypeId(), &event, Event::kPostedSize);
}

bool PowerDownPelletSystem::isPowerOfKindHeld() const {
    if (!m_gulpers) return false;
    for (Entity* gulper : m_gulpers->getEntities()) {
        const GulperCpt* g = gulper->getComponent<GulperCpt>();
        // Type 0 is a real power, so held means 0 or more and a negative type means none.
        if (g && g->powerDownType >= 0) return true;
    }
    return false;
}

void PowerDownPelletSystem::spawnPowerDownExplosion(const Vector2& position) {
    if (RulesEngine* engine = RulesEngine::getInstance()) engine->spawnActor(Kesto::HashedName("powerdown1_explosion").value, position);
}

void PowerDownPelletSystem::onEatenEvent(const PowerPelletEatenPayload& event) {
    // rearm leaves m_pelletActive set, and canSpawn is false while it is, so the reloaded timer
    // does not count down until the pellet is released.
    if (!event.taken) {
        // An invincible eater: the pellet stays where it is.
        rearm();
        return;
    }
    if (Entity* pellet = findByNetworkId(event.pellet)) {
        if (PowerDownPelletCpt* cpt = pellet->getComponent<PowerDownPelletCpt>()) {
            // A repeated event for the same pellet ends here, before the eater is touched. An
            // event whose pellet can't be found still goes on to the eater.
            if (cpt->taken) return;
            cpt->taken = true;
        }
        // A pellet with a ghost state leaves through the death of the ghost that the touch
        // reports; any other eaten pellet leaves the board here.
        if (!pellet->getComponent<GhostCpt>()) DeadSystem::setDead(pellet, true);
    }
    Entity* eater = findByNetworkId(event.eater);
    GulperCpt* gulper = eater ? eater->getComponent<GulperCpt>() : nullptr;
    if (!gulper || gulper->powerDownType >= 0) return;
    PelletServices& services = PelletServices::get();
    if (gulper->powerUpType >= 0) {
        if (gulper->powerUpType == 0) {
            // The Energizer protects from power-downs: the next pellet comes after the respawn delay.
            release();
            return;
        }
        // Any other power-up gives way to the power-down, and not just the eater's: the power-ups
        // of all title characters end before the new power starts.
        services.endAllPowerUps();
    }
    services.showPowerDownDescription(gulper->playerIndex, event.powerType, eater->getComponent<GulperAIControllerCpt>() != nullptr);
    if (const TransformCpt* t = eater->getComponent<TransformCpt>()) spawnPowerDownExplosion(t->position);
    services.attachPowerDownIcon(eater, event.powerType);
    services.applyPowerDown(eater, event.powerType);
    services.playSound("malusGeneric");
}

void PowerDownPelletSystem::onPelletKilled(Entity* pellet, int32_t cause) {
    if (!pellet || !pellet->getComponent<PowerDownPelletCpt>()) return;
    const auto c = static_cast<DeathCause>(cause);
    // Eating is the business of onEatenEvent, which spawns the explosion at the eater when the
    // power-down strikes. The rest of this method is for pellets lost in other ways.
    if (c == DeathCause::EatenByGhost || c == DeathCause::EatenByGulper || c == DeathCause::EatenByEnergizer) return;
    release();
    if (const TransformCpt* t = pellet->getComponent<TransformCpt>()) spawnPowerDownExplosion(t->position);
}
