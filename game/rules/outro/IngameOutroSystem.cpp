/*
 * Stages the end of a game in one call and then lets two independent millisecond counters trigger
 * what follows. startOutro loads both counters and update drains them. A counter at 0 or less is
 * idle, so its action comes at most once per start.
 */
#include "game/rules/outro/IngameOutroSystem.h"

#include "engine/ecs/Entity.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/movement/Direction.h"
#include "game/rules/GameModeServices.h"
#include "game/rules/RulesQueries.h"
#include "game/rules/RulesEngine.h"
#include "game/world/WorldComponents.h"
#include "game/world/RunningWorld.h"

using Kesto::Entity;

void IngameOutroSystem::startOutro(int32_t playerIndex) {
    GameModeServices& services = GameModeServices::get();
    if (Entity* winner = findGulperOfPlayer(playerIndex)) {
        if (DirectionCpt* direction = winner->getComponent<DirectionCpt>()) {
            direction->motion = directionToVector(DOWN);
            direction->wishedDirection = directionToVector(DOWN);
        }
        const TransformCpt* transform = winner->getComponent<TransformCpt>();
        services.playWinnerSound();
        if (transform) services.focusCameraOn(transform->position.x, transform->position.y);
    }
    // From here on the steps do not depend on a winner: the game ends and the counters start even
    // when no title character was found.
    if (RulesEngine* engine = RulesEngine::getInstance()) engine->endGame();
    m_uiTimer = kUIDelayMs;
    m_freezeTimer = kFreezeDelayMs;
    services.stopMusic();
}

void IngameOutroSystem::update(int64_t dt) {
    // With steps of 500 ms the freeze comes in the fourth update and the interface call in the
    // sixth. A step that overshoots leaves the counter negative, which also counts as idle.
    if (m_uiTimer >= 1) {
        m_uiTimer -= dt;
        GameModeServices& services = GameModeServices::get();
        if (m_uiTimer <= 0 && services.isWinScreenStopped()) services.onLessonOver();
    }
    if (m_freezeTimer >= 1) {
        m_freezeTimer -= dt;
        if (m_freezeTimer <= 0) {
            // Ghosts first, then the title characters.
            CharacterSystem* characters = runningWorldSystem<CharacterSystem>();
            // Without a character system the ghosts are skipped, but the title characters below
            // are still handled.
            Kesto::EntityFilter* filter = characters ? characters->getCharacterFilter() : nullptr;
            if (filter) {
                for (Entity* e : filter->getEntities()) {
                    if (e && e->getComponent<GhostCpt>()) CharacterSystem::setEjected(e);
                }
            }
            forEachTitleCharacter([](Entity* e) { CharacterSystem::setEjected(e); });
        }
    }
}
