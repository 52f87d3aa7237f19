/*
 * Fills in what the shared pellet cycle leaves open, here for power-ups: the delays and the layout
 * come from GameMode, the glitch margin from the battle config, and whether a power is held from
 * the GulperCpt of the filtered characters. A chosen spawn goes out as a posted event. On an eaten
 * event the pellet is closed first and the eater handled second, so a repeated event stops at the
 * pellet's taken flag before it reaches the eater.
 */
#include "game/rules/pellets/PowerUpPelletSystem.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "game/characters/CharacterComponents.h"
#include "game/rules/GameMode.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/rules/pellets/PelletServices.h"
#include "game/rules/pellets/PowerDownPelletSystem.h"
#include "game/world/ActorFactory.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameParams.h"
#include "game/characters/DeadSystem.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldComponents.h"
#include "game/world/WorldLinks.h"

using Kesto::Entity;

bool PowerUpPelletSystem::canSpawn() { return GameMode::arePowerUpsEnabled() && !m_pelletActive; }

// While m_spawnCount is 0 the initial time applies; from the first counted spawn on it is the
// respawn time.
int32_t PowerUpPelletSystem::getSpawnDelay() {
    return m_spawnCount == 0 ? GameMode::getInitialPowerUpTime() : GameMode::getRespawnPowerUpTime();
}

uint32_t PowerUpPelletSystem::getSpawnActor() { return GameMode::getPowerUpActor(); }

float PowerUpPelletSystem::getGlitchMargin() const { return getBattleConfig().energizerSpawnGlitchBuffer; }

PowerPelletSystemBase* PowerUpPelletSystem::getOtherPelletSystem() const {
    return gameWorldSystem<PowerDownPelletSystem>(getWorld());
}

void PowerUpPelletSystem::postSpawnEvent(int64_t gameClock, uint64_t location, int32_t guid, uint32_t actor) {
    using Event = SpawnPowerPelletEvent<PowerUpPelletSystem>;
    const Event event = Event::make(gameClock, location, guid, static_cast<int32_t>(actor));
    GameEventHooks::get().postEvent(BaseEvent<Event>::getTypeId(), &event, Event::kPostedSize);
}

// A powerUpType of 0 or more means a power-up is held, a negative one means none. Without the
// filter nobody counts as a holder.
bool PowerUpPelletSystem::isPowerOfKindHeld() const {
    if (!m_gulpers) return false;
    for (Entity* gulper : m_gulpers->getEntities()) {
        const GulperCpt* g = gulper->getComponent<GulperCpt>();
        if (g && g->powerUpType >= 0) return true;
    }
    return false;
}

void PowerUpPelletSystem::onPelletCreated(Entity* pellet) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (pellet && engine && MatchServices::get().isOnlineGame() && !engine->isHostOrOffline())
        pellet->removeComponent<PowerUpPelletAIControllerCpt>();
}

void PowerUpPelletSystem::onEatenEvent(const PowerPelletEatenPayload& event) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine) return;
    PelletServices& services = PelletServices::get();
    // When the id finds no pellet this block is skipped and the eater is still handled.
    if (Entity* pellet = findByNetworkId(event.pellet)) {
        if (PowerUpPelletCpt* cpt = pellet->getComponent<PowerUpPelletCpt>()) {
            if (cpt->taken) return;
            cpt->taken = true;
            if (const TransformCpt* t = pellet->getComponent<TransformCpt>())
                engine->getActorFactory().createActorAt(Kesto::HashedName("fx_powerup_out").value, t->position);
            DeadSystem::setDead(pellet, true);
        }
    }
    Entity* eater = findByNetworkId(event.eater);
    if (GulperCpt* gulper = eater ? eater->getComponent<GulperCpt>() : nullptr) {
        // Power-downs end even if the next line then refuses the new power because a power-up is
        // already held.
        if (gulper->powerDownType >= 0) services.endAllPowerDowns();
        if (gulper->powerUpType >= 0) return;
        services.spawnEatPowerUpFX(eater);
        services.applyPowerUp(eater, event.powerType);
        services.playSound("eatPowerup");
        services.playSound("energizerLoop");
        if (eater->getComponent<LocalPlayerControllerCpt>()) services.countEatenPowerUp();
    }
    // Also reached when the eater is missing or has no GulperCpt; only the early returns above
    // skip it.
    services.rearmKillBonuses();
}
