/*
 * Runs a front-end screen by passing its life cycle on to one drawable, and does without that
 * drawable where none was set. Loading goes through m_loadState, which tells whether the work may
 * be done now, and start picks up a load that had to wait. Starting and both ways of stopping
 * clear the launch delay and the derived flags before the drawable is touched.
 */
#include "game/menus/MenuScreen.h"

#include "game/menus/MenuInput.h"
#include "game/menus/MenuScreenDrawable.h"

using namespace Kesto;

MenuScreen::~MenuScreen() {
    // Only raw pointers are kept, so a transport still listened to must outlive the screen.
    if (m_transport && m_transportListener) m_transport->removeListener(m_transportListener);
    m_drawable.reset();
}

void MenuScreen::setDrawable(MenuScreenDrawable* drawable) { m_drawable.reset(drawable); }

void MenuScreen::listenToTransport(ComMgr* transport, ComMgr::ComMgrListener* listener) {
    if (!transport || !listener) return;
    // Dropping the earlier registration first leaves the destructor a single one to undo.
    if (m_transport && m_transportListener) m_transport->removeListener(m_transportListener);
    m_transport = transport;
    m_transportListener = listener;
    transport->addListener(listener);
}

void MenuScreen::load() {
    if (!m_loadState.beginLoad()) return;
    if (m_drawable) m_drawable->load();
}

void MenuScreen::loadIfDeferred() {
    if (m_loadState.isDeferred()) load();
}

void MenuScreen::unload() {
    if (!m_loadState.beginUnload()) return;
    if (m_drawable) m_drawable->unload();
}

void MenuScreen::clearFlags() {
    m_launch.reset();
    resetFlags();
}

void MenuScreen::start() {
    // Has to precede the drawable's start, which would otherwise run before its texts and images
    // are loaded.
    loadIfDeferred();
    clearFlags();
    GameElement::start();
    if (m_drawable) m_drawable->start();
}

void MenuScreen::stop() {
    clearFlags();
    GameElement::stop();
    if (m_drawable) m_drawable->stop();
}

void MenuScreen::stopNow() {
    clearFlags();
    // Only the drawable is stopped at once; the screen's own part stops as in stop.
    GameElement::stop();
    if (m_drawable) m_drawable->stopNow();
}

bool MenuScreen::isStopped() { return m_drawable ? m_drawable->isStopped() : GameElement::isStopped(); }

bool MenuScreen::isFinished() { return m_drawable ? m_drawable->isFinished() : GameElement::isFinished(); }

int32_t MenuScreen::execute(int64_t dt) {
    if (!m_drawable) return -1;
    m_drawable->execute(dt);
    if (!m_drawable->getPopup() && MenuUtils::takeBackInput(m_drawable->getBackButton())) onBack();
    // Runs last, so a launch asked for by a click or by onBack in this frame already gets this
    // frame's dt.
    m_launch.execute(dt);
    return -1;
}

void MenuScreen::paint(Graphic* graphic) {
    if (m_drawable) m_drawable->paint(graphic);
}
