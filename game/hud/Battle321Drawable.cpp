/*
 * GameUI puts the countdown in state 1 or 7, the next execute moves it to 6, and watchState
 * reports that change to GameUI once.
 */
#include "game/hud/Battle321Drawable.h"

#include "game/hud/GameUI.h"

Battle321Drawable::Battle321Drawable(GameUI& hud, uint32_t layoutHash) : m_hud(hud), m_layoutHash(layoutHash) {}

void Battle321Drawable::start() { GameElement::start(); }

void Battle321Drawable::reset() {
    // Both fields are set, so watchState sees no change; a later setState(1) followed by execute
    // gives the change from 1 to 6.
    m_state = kStateGameRunning;
    m_lastState = kStateGameRunning;
    GameElement::stop();
}

int32_t Battle321Drawable::execute(int64_t dt) {
    (void)dt;
    const bool counting = (m_state >= 1 && m_state < kStateGameRunning) || m_state == 7;
    if (counting) m_state = kStateGameRunning;
    watchState();
    return -1;
}

void Battle321Drawable::setState(int32_t state) {
    m_state = state;
    watchState();
}

void Battle321Drawable::watchState() {
    if (m_state == m_lastState) return;
    if (m_state == kStateGameRunning) m_hud.setGameRunning(true);
    m_lastState = m_state;
}
