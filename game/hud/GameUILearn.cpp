#include "game/hud/GameUILearn.h"

#include "game/hud/GameUI.h"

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
    if (m_resultTimer >= 0) m_resultTimer += dt;
    return 0;
}

void GameUILearn::startLessonStart() { m_hud.setGameRunning(true); }

void GameUILearn::showLessonResult() { m_resultTimer = 0; }
