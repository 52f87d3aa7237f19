/*
 * Runs the tutorial's result timer, where -1 means that no result is showing. showLessonResult
 * sets it to 0 and execute adds the frame time from then on. Both start and stop put it back to
 * -1, so an old result cannot carry over into the next run.
 */
#include "game/hud/GameUILearn.h"

#include "game/hud/GameUI.h"
#include "game/hud/GameUIHost.h"
#include "game/rules/GameMode.h"
#include "game/rules/LearnMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/world/GameEventHooks.h"

GameUILearn::GameUILearn(GameUI& hud) : m_hud(hud) {}

void GameUILearn::start() {
    GameElement::start();
    m_resultTimer = -1;
}

void GameUILearn::stop() {
    m_resultTimer = -1;
    GameElement::stop();
}

int32_t GameUILearn::execute(int64_t dt) {
    // Zero already counts as running, so a 16 ms frame after the result gives 16.
    if (m_resultTimer >= 0) m_resultTimer += dt;
    return 0;
}

void GameUILearn::startLessonStart() { m_hud.setGameRunning(true); }

void GameUILearn::showLessonResult() {
    if (PlayerSlots::get().draw) {
        // Lost: the lesson is played again once the result has been shown.
        const int32_t timeLeft = static_cast<int32_t>(LearnMode::get().levelValue);
        const EndGameEvent event = EndGameEvent::make(GameMode::kResultRestart, timeLeft, -1);
        GameEventHooks::get().postEvent(BaseEvent<EndGameEvent>::getTypeId(), &event, EndGameEvent::kPostedSize);
    } else {
        GameUIHost::get().startNextLesson();
    }
    m_resultTimer = 0;
}
