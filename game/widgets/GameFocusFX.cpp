/*
 * Lays a separately created view over the wrapped content and drives the two together. The
 * lifecycle calls go to the overlay alone, while execute and paint reach both.
 */
#include "game/widgets/GameFocusFX.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"

using namespace Kesto;

// The lambda registers the name while the constant is initialised, so the hash can be turned back
// into its text.
const uint32_t focusOverlayHash = [] {
    constexpr uint32_t hash = djb2Hash("controler_set");
    registerHashedName(hash, "controler_set");
    return hash;
}();

GameFocusFX::GameFocusFX() : m_overlay(createDrawableView(focusOverlayHash, nullptr)) {}

GameFocusFX::~GameFocusFX() { delete m_overlay; }

void GameFocusFX::load() {
    if (m_overlay) m_overlay->load();
}

void GameFocusFX::unload() {
    if (m_overlay) m_overlay->unload();
}

void GameFocusFX::start() {
    setActive(true);
    setVisible(true);
    if (m_overlay) m_overlay->start();
}

void GameFocusFX::stop() {
    setActive(false);
    if (m_overlay) m_overlay->stop();
}

void GameFocusFX::stopNow() {
    setActive(false);
    if (m_overlay) m_overlay->stopNow();
}

bool GameFocusFX::isFinished() { return m_overlay ? m_overlay->isFinished() : !isActive(); }

int32_t GameFocusFX::execute(int64_t dt) {
    if (isFinished()) return 0;
    if (m_overlay) m_overlay->execute(dt);
    return GameElementWrapper::execute(dt);
}

void GameFocusFX::paint(Graphic* graphic) {
    // The content is painted first because the overlay has to land on top of it.
    GameElementWrapper::paint(graphic);
    if (m_overlay) m_overlay->paint(graphic);
}
