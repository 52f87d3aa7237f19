/*
 * Holds the steps that the powers share whatever their type: finding the power in play, starting
 * its actor, judging when it is over and cleaning up after it. The PowerSystem template drives
 * them: spawnPower runs canApply, createPowerActor, attachToHolder and addSpawnedActor in that
 * order, and update then asks isPowerOver and postPowerEnd. The posted event comes back through
 * onEnd to endAllOfKind, destroyActor and releasePelletSystem. Phase and elapsed time are read
 * from the holder's GulperCpt and never stored here, so a power whose holder lacks one has no
 * progress to report.
 */
#include "game/rules/powers/PowerSystem.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterServices.h"
#include "game/rules/RulesSystems.h"
#include "game/world/FollowerCpt.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/WorldLinks.h"
#include "game/characters/DeadSystem.h"
#include "game/world/MatchServices.h"

#include <algorithm>

using namespace Kesto;

// The pointer is cleared even without a world, because onStart returns early while a filter is set
// and could not build a new one after a restart.
void PowerSystemBase::onStop(World* world) {
    if (m_filter && world) world->getFilterMgr().destroyFilter(m_filter);
    m_filter = nullptr;
}

PowerCptBase* PowerSystemBase::firstPower() const {
    if (!m_filter || m_filter->getEntities().empty()) return nullptr;
    return powerOf(m_filter->getEntities().front());
}

int32_t PowerSystemBase::getPhase() const {
    const PowerCptBase* power = firstPower();
    // A holder without a GulperCpt gives -1, which the clamp turns into 0, so a caller cannot tell
    // that case from phase 0.
    return power ? std::max(holderPhaseOf(*power), 0) : 0;
}

float PowerSystemBase::getPhaseProgress() const {
    const PowerCptBase* power = firstPower();
    return power ? holderProgressOf(*power) : 0.0f;
}

int32_t PowerSystemBase::holderPhaseOf(const PowerCptBase& power) {
    const GulperCpt* gulper = power.holder ? power.holder->getComponent<GulperCpt>() : nullptr;
    return gulper ? gulper->powerPhase : -1;
}

float PowerSystemBase::holderProgressOf(const PowerCptBase& power) {
    const GulperCpt* gulper = power.holder ? power.holder->getComponent<GulperCpt>() : nullptr;
    const PowerCptGDBase* gd = power.getPowerGD();
    const PowerCptGDBase defaults;
    if (!gulper) return 0.0f;
    // A power without a definition is timed by the default durations.
    if (!gd) gd = &defaults;
    int32_t length = 0;
    switch (gulper->powerPhase) {
    case 0: length = gd->animInDuration; break;
    case 1: length = gd->powerBaseDuration; break;
    case 2: length = gd->animOutDuration; break;
    default: return 0.0f;
    }
    // Prevents a division by zero: a phase without length counts as complete at once.
    if (length < 1) return 1.0f;
    // Elapsed 125 of a length of 500 gives 0.25. There is no upper clamp, so elapsed 600 would
    // give 1.2.
    return static_cast<float>(gulper->phaseElapsed) / static_cast<float>(length);
}

bool PowerSystemBase::canApply(const Entity* holder) {
    RulesEngine* engine = RulesEngine::getInstance();
    return engine && engine->isGameStarted() && !engine->isGameOver() && holder;
}

Entity* PowerSystemBase::createPowerActor(const char* layoutName) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine) return nullptr;
    Entity* actor = engine->getActorFactory().createActor(HashedName(layoutName).value);
    if (!actor) printText("[game] power actor \"%s\" could not be made; the power does not start\n", layoutName);
    return actor;
}

void PowerSystemBase::addSpawnedActor(Entity* actor) {
    if (RulesEngine* engine = RulesEngine::getInstance()) engine->addSpawnedActor(actor);
}

void PowerSystemBase::destroyActor(Entity* actor) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (engine && actor) engine->destroyActor(actor);
}

bool PowerSystemBase::isGulper(const Entity* entity) { return entity && entity->getComponent<GulperCpt>(); }

void PowerSystemBase::attachToHolder(Entity* actor, Entity* holder) {
    FollowerCpt* follower = actor ? actor->getComponent<FollowerCpt>() : nullptr;
    if (!follower) return;
    follower->m_target = holder;
    follower->m_ownerEnds = true;
    TransformCpt* transform = actor->getComponent<TransformCpt>();
    const TransformCpt* at = holder ? holder->getComponent<TransformCpt>() : nullptr;
    if (transform && at) {
        transform->position = at->position;
        // The previous position is copied too, so the actor takes over the holder's last movement
        // instead of appearing to jump from where the layout put it.
        transform->previousPosition = at->previousPosition;
    }
}

// The null test must come first, since the later ones read the holder. With the holder active and
// alive, a power of type 1 lasts while the holder's field for that kind is 1; when it becomes 3 or
// -1 the power is over.
bool PowerSystemBase::isPowerOver(const PowerCptBase& power, bool powerDown) {
    const Entity* holder = power.holder;
    if (!holder || !holder->hasTag(kTagActive) || DeadSystem::isDead(holder)) return true;
    const GulperCpt* gulper = holder->getComponent<GulperCpt>();
    if (!gulper) return true;
    const int32_t held = powerDown ? gulper->powerDownType : gulper->powerUpType;
    return held != power.getPowerType();
}

bool PowerSystemBase::postPowerEnd(uint16_t eventType) {
    RulesEngine* engine = RulesEngine::getInstance();
    // Online, a missing engine counts as not being the host, so nothing is posted; offline the
    // engine is not consulted.
    if (MatchServices::get().isOnlineGame() && !(engine && engine->isHostOrOffline())) return false;
    PowerEndPayload payload;
    initEventHeader(&payload);
    payload.playerId = static_cast<uint16_t>(localEventSender());
    GameEventHooks::get().postEvent(eventType, &payload, PowerEndPayload::kPostedSize);
    return true;
}

void PowerSystemBase::endAllOfKind(bool powerDown) {
    if (powerDown) {
        CharacterServices::get().endAllPowerDowns();
    } else {
        CharacterServices::get().endAllPowerUps();
    }
}

void PowerSystemBase::releasePelletSystem(World* world, bool powerDown) {
    // The two systems are different types, so both are cast to their common base to let one
    // conditional choose between them. A world without the system gives null and nothing is
    // released.
    PowerPelletSystemBase* pellets = powerDown ? static_cast<PowerPelletSystemBase*>(gameWorldSystem<PowerDownPelletSystem>(world))
                                               : static_cast<PowerPelletSystemBase*>(gameWorldSystem<PowerUpPelletSystem>(world));
    if (pellets) pellets->release();
}
