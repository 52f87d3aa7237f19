/*
 * Runs a state as a thin shell around an optional root element: calls are forwarded to the root if
 * there is one, and the state adds its own clock and the index of the state to go to next.
 */
#include "engine/app/GameState.h"

#include "engine/graphics/Graphic.h"

#include <cstdio>

namespace Kesto {

void GameState::load() {
    if (m_root) m_root->load();
}

void GameState::unload() {
    if (m_root) m_root->unload();
}

std::string GameState::getDebugName() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "GameState %p\n", static_cast<const void*>(this));
    return buffer;
}

void GameState::start() {
    setActive(true);
    setVisible(true);
    m_time = 0;
    if (m_root) m_root->start();
}

void GameState::stop() {
    setActive(false);
    setVisible(false);
    if (m_root) m_root->stop();
}

int32_t GameState::execute(int64_t dt) {
    if (!isActive()) return -1;
    // Advanced before update, so update already sees this step: at 100 with dt 16 it reads 116.
    m_time += dt;
    return update(dt);
}

int32_t GameState::update(int64_t dt) {
    // The root's result is dropped; only requestNextState decides what is returned.
    if (m_root) m_root->execute(dt);
    return m_nextState;
}

void GameState::render() {
    Graphic* graphic = Graphic::getCurrent();
    if (!graphic) return;
    graphic->beginPaint();
    paint(graphic);
    graphic->endPaint();
}

void GameState::paintState(Graphic* graphic) {
    if (isVisible() && m_root) m_root->paint(graphic);
}

} // namespace Kesto
