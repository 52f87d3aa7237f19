/*
 * Steps the battle's two clocks and turns them into events. A filter made on activation selects
 * the entities with BattleLevelCpt, and each update runs the glitch step and then the
 * last-standing step on them. The clocks and the posted flag live in the component, so the system
 * itself keeps only the filter. Neither step spawns the zone or ends the game directly: they post
 * SpawnGlitchEvent or EndGameEvent through the event hooks.
 */
#include "game/rules/battle/BattleLevelSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/RulesQueries.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/ActorFactory.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameParams.h"
#include "game/world/LifeCycleComponents.h"
#include "game/world/RunningWorld.h"

#include <vector>

using Kesto::Entity;

namespace {

template <class T>
void postGameEvent(const T& payload) {
    // The hooks get a type id, raw bytes and a length, so the id and kPostedSize must both come
    // from the payload's own type.
    GameEventHooks::get().postEvent(BaseEvent<T>::getTypeId(), &payload, T::kPostedSize);
}

// The player index of the one player ghost still standing, -1 when there is not exactly one.
int32_t findLonePlayerGhost() {
    CharacterSystem* characters = runningWorldSystem<CharacterSystem>();
    Kesto::EntityFilter* filter = characters ? characters->getCharacterFilter() : nullptr;
    if (!filter) return -1;
    int32_t found = -1;
    int32_t count = 0;
    for (Entity* e : filter->getEntities()) {
        const GhostCpt* ghost = e ? e->getComponent<GhostCpt>() : nullptr;
        if (!ghost || e->getComponent<DeadCpt>() || ghost->playerIndex >= 4) continue;
        found = ghost->playerIndex;
        ++count;
    }
    // With two or more ghosts found holds only the last one met, so it counts only when the count
    // is exactly 1.
    return count == 1 ? found : -1;
}

} // namespace

bool isGlitchActiveInWorld() { return GameModeServices::get().isGlitchActive(); }

bool BattleLevelSystem::userActivate() {
    m_levels = getWorld()->getFilterMgr().createFilter("Battle Level Filter", 0);
    m_levels->addRequiredComponent(Kesto::Component<BattleLevelCpt>::GetTypeId());
    return true;
}

bool BattleLevelSystem::userDeactivate() {
    if (m_levels) getWorld()->getFilterMgr().destroyFilter(m_levels);
    // update and isHurryUp test this pointer, so after deactivation they do nothing instead of
    // using the destroyed filter.
    m_levels = nullptr;
    return true;
}

void BattleLevelSystem::update(int64_t dt) {
    if (!m_levels) return;
    // The steps work on a copy, so a change to the filter's list while they run cannot upset the
    // loop.
    const std::vector<Entity*> levels(m_levels->getEntities().begin(), m_levels->getEntities().end());
    for (Entity* e : levels) {
        BattleLevelCpt* level = e ? e->getComponent<BattleLevelCpt>() : nullptr;
        if (!level) continue;
        updateGlitchStart(*level, dt);
        checkLastStanding(*level, dt);
    }
}

void BattleLevelSystem::updateGlitchStart(BattleLevelCpt& level, int64_t dt) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine) return;
    GameModeServices& services = GameModeServices::get();
    // The engine may have no glitch start (a duration it could not use); a start below 0 (a short
    // game) is a glitch that comes at once.
    const int64_t start = engine->getGlitchStartTime();
    // Published before the checks below, so the services get a value even while the clock stands
    // still; it is negative until the start time is reached.
    services.setGlitchClock(level.m_elapsed - start);
    if (!engine->isGameStarted() || engine->isGameOver() || !getBattleConfig().glitchEnabled) return;
    if (!engine->isHostOrOffline()) return;
    if (isGlitchActiveInWorld()) return;
    level.m_elapsed += dt;
    // The flag limits the post to one per level, since the zone need not be active by the next
    // update. With a start of 60000, a clock at 59990 and a dt of 16 give 60006, which posts; a
    // start of -5000 is passed on the first counted step.
    if (engine->hasGlitchStart() && level.m_elapsed > start && !level.m_glitchSpawned) {
        level.m_glitchSpawned = true;
        postGameEvent(SpawnGlitchEvent::make(ActorFactory::reserveActorGuid()));
    }
}

void BattleLevelSystem::checkLastStanding(BattleLevelCpt& level, int64_t dt) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine || engine->isGameOver() || !engine->isGameStarted() || !getBattleConfig().m_lastStandingEnabled) return;
    if (!engine->isHostOrOffline()) return;
    const int32_t players = GameModeServices::get().countPlayersInGame();
    if (players <= 0) {
        postGameEvent(EndGameEvent::make(1, -1, -1));
        return;
    }
    if (players >= 2) {
        level.m_lastStandingTime = 0;
        return;
    }
    // The time is tested before dt is added, so the first update with one player only counts. With
    // a dt of 16 the second update finds 16 and posts.
    if (level.m_lastStandingTime >= 2) {
        if (Entity* winner = findFirstLivingGulper()) {
            postGameEvent(EndGameEvent::make(0, -1, static_cast<int16_t>(getGulperPlayerIndex(winner))));
        } else if (engine->getSpawnedActors().empty()) {
            // The one player left is a ghost that still counts: no title character can ever be
            // eaten again, so the game ends with that player's ghost as the winner (no winner
            // when it cannot be told apart).
            const int32_t ghost = findLonePlayerGhost();
            postGameEvent(EndGameEvent::make(ghost >= 0 ? 0 : 1, -1, static_cast<int16_t>(ghost)));
        }
    }
    level.m_lastStandingTime += dt;
}

bool BattleLevelSystem::isHurryUp() const {
    if (!m_levels) return false;
    for (Entity* e : m_levels->getEntities()) {
        const BattleLevelCpt* level = e ? e->getComponent<BattleLevelCpt>() : nullptr;
        if (level && level->m_glitchSpawned) return true;
    }
    return false;
}
