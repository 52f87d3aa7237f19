/*
 * Runs a tutorial lesson frame by frame on the entity that carries LearnLevelCpt. The step counts
 * the lesson time down, then advances the glitch clock, then decides whether the lesson is lost or
 * won, so the end check judges the time already reduced in this frame. The time left and the timer
 * state live in LearnRules, while the glitch progress and the record of the missing player live in
 * the component. Results leave as posted events: one to spawn the glitch and one to end the game.
 */
#include "game/rules/learn/LearnLevelSystem.h"

#include "engine/ecs/Entity.h"
#include "engine/ecs/EntityFilter.h"
#include "engine/ecs/World.h"
#include "game/characters/CharacterComponents.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/LearnMode.h"
#include "game/rules/RulesQueries.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/rules/learn/LearnRules.h"
#include "game/world/ActorFactory.h"
#include "game/rules/RulesEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/GameParams.h"
#include "game/world/MatchServices.h"
#include "game/world/WorldComponents.h"

#include <vector>

using Kesto::Entity;

namespace {

// The size sent along is the event type's own kPostedSize, not sizeof(T), so a payload type must
// declare it.
template <class T>
void postGameEvent(const T& payload) {
    GameEventHooks::get().postEvent(BaseEvent<T>::getTypeId(), &payload, T::kPostedSize);
}

// The tutorial rules in use: the installed ones when they are the tutorial's, else the process's.
LearnRules& rules() {
    // The cast gives null when the installed mode is not the tutorial; the fallback keeps the
    // callers free of null checks.
    LearnRules* installed = dynamic_cast<LearnRules*>(&LearnMode::get());
    return installed ? *installed : LearnRules::instance();
}

// False before the start and after the end, which freezes the lesson time and the glitch time
// there.
bool isPlaying(const RulesEngine& engine) { return engine.isGameStarted() && !engine.isGameOver(); }

} // namespace

bool LearnLevelSystem::userActivate() {
    m_levels = getWorld()->getFilterMgr().createFilter("Coop Level Filter", 0);
    m_levels->addRequiredComponent(Kesto::Component<LearnLevelCpt>::GetTypeId());
    return true;
}

bool LearnLevelSystem::userDeactivate() {
    if (m_levels) getWorld()->getFilterMgr().destroyFilter(m_levels);
    // Cleared so that a later update returns at once instead of reading a destroyed filter.
    m_levels = nullptr;
    return true;
}

bool LearnLevelSystem::isHurryUp() { return GameModeServices::get().isGlitchActive(); }

void LearnLevelSystem::update(int64_t dt) {
    if (!m_levels) return;
    // A copy of the entity list, so a change to the filter during the steps cannot invalidate the
    // loop.
    const std::vector<Entity*> levels(m_levels->getEntities().begin(), m_levels->getEntities().end());
    for (Entity* e : levels) {
        LearnLevelCpt* level = e ? e->getComponent<LearnLevelCpt>() : nullptr;
        if (!level) continue;
        // The countdown belongs to the rules and not to the level, so a second level entity would
        // make the time run twice as fast.
        updateTimer(dt);
        updateGlitch(*level, dt);
        checkLessonEnd(*level, dt);
    }
}

void LearnLevelSystem::updateTimer(int64_t dt) {
    RulesEngine* engine = RulesEngine::getInstance();
    LearnRules& learn = rules();
    // A lesson without a limit starts at -1 and goes on falling. That has no effect on its course:
    // its timer state matches neither branch below, and checkLessonEnd looks at timeLimit first.
    if (engine && isPlaying(*engine)) learn.setMsLeft(learn.getMsLeft() - dt);
    const int32_t msLeft = static_cast<int32_t>(learn.getMsLeft());
    const int32_t warning = getLearnConfig().timeLeftWarning;
    // The state is set only when the threshold is crossed, in either direction. With a warning
    // time of 10000, 10000 ms left still counts as running and 9999 as warning.
    if (learn.getTimerState() == LearnRules::kTimerWarning && warning <= msLeft) {
        learn.setLessonTimerState(LearnRules::kTimerRunning);
    } else if (learn.getTimerState() == LearnRules::kTimerRunning && warning > msLeft) {
        learn.setLessonTimerState(LearnRules::kTimerWarning);
    }
}

void LearnLevelSystem::updateGlitch(LearnLevelCpt& level, int64_t dt) {
    RulesEngine* engine = RulesEngine::getInstance();
    const LearnLesson* lesson = rules().getCurrentLesson();
    const int64_t start = lesson ? static_cast<int64_t>(lesson->glitchStartTime) * 1000 : -1000;
    GameModeServices& services = GameModeServices::get();
    // Set before the early return, so the clock is also refreshed while play is stopped. It is
    // negative ahead of the start: 400 ms into a lesson whose glitch comes at 1 s gives 400 - 1000
    // = -600.
    services.setGlitchClock(level.m_elapsed - start);
    if (!engine || !isPlaying(*engine) || !lesson || lesson->glitchStartTime < 0) return;
    level.m_elapsed += dt;
    if (level.m_elapsed <= start) return;
    if (!level.m_glitchSpawned) {
        // Marked as handled even when a glitch is already active, so this level posts the spawn
        // event at most once.
        level.m_glitchSpawned = true;
        if (!isHurryUp()) postGameEvent(SpawnGlitchEvent::make(ActorFactory::reserveActorGuid()));
    }
    // On a music beat the effect goes to the player's character, or to the middle of the maze when
    // there is none to place it on.
    if (services.hasMusicBeatElapsed()) {
        const Entity* player = findLowestPlayerGulper();
        const TransformCpt* transform = player ? player->getComponent<TransformCpt>() : nullptr;
        if (transform) {
            services.spawnHeartBeatFX(transform->position.x, transform->position.y);
        } else {
            const TiledWorld* tiles = engine->getTiledWorld();
            const float x = tiles ? static_cast<float>(tiles->getWidth() / 2) : 0.0f;
            const float y = tiles ? static_cast<float>(tiles->getHeight() / 2) : 0.0f;
            services.spawnHeartBeatFX(x, y);
        }
    }
}

void LearnLevelSystem::checkLessonEnd(LearnLevelCpt& level, int64_t dt) {
    RulesEngine* engine = RulesEngine::getInstance();
    if (!engine || engine->isGameOver()) return;
    // In an online game the host alone decides the end; the other machines post nothing from here.
    if (MatchServices::get().isOnlineGame() && !engine->isHostOrOffline()) return;
    LearnRules& learn = rules();
    const LearnLesson* lesson = learn.getCurrentLesson();
    GameModeServices& services = GameModeServices::get();
    const int32_t alive = services.countAliveGulpers();
    const int32_t inGame = services.countPlayersInGame();
    const Entity* player = findLowestPlayerGulper();

    // A character that is not there yet (it spawns after the first update) loses nothing; one
    // that has been seen and is gone does. A player that never comes is lost after a while of play.
    if (player) level.m_playerSeen = true;
    else if (!level.m_playerSeen && isPlaying(*engine)) level.m_playerMissingTime += dt;
    const bool judged = level.m_playerSeen || level.m_playerMissingTime >= kPlayerMissingLimitMs;

    // Lost without a character, as a ghost with fewer than two players in the game, or with no
    // gulper alive. A ghost with company plays on, since it can still come back.
    bool failed = judged && (!player || (!player->getComponent<GulperCpt>() && inGame < 2) || alive == 0);
    // This does not wait for judged. Seconds are rounded up, so 1 ms left still counts as 1 and
    // the lesson is lost at 0 ms.
    if (lesson && lesson->timeLimit >= 1 && getSecondsLeft(learn.getMsLeft()) < 1) failed = true;
    const int32_t timeLeft = static_cast<int32_t>(learn.getMsLeft());
    // Losing is tested first and returns, so a goal reached in the same frame as a loss does not
    // win. The first argument of the event is 1 for lost and 0 for won.
    if (failed) {
        postGameEvent(EndGameEvent::make(1, timeLeft, 0));
        return;
    }
    const LearnGoal* goal = learn.getCurrentGoal();
    if (goal && goal->isAchieved()) postGameEvent(EndGameEvent::make(0, timeLeft, 0));
}
