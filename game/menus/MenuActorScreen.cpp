/*
 * Joins a menu's navigation and input with a separate drawable that supplies the layout and
 * buttons. The screen registers the drawable's buttons in its own navigator, listens for
 * controllers itself and drives the drawable each frame. Every start and stop also resets the
 * launch delay and the flags.
 */
#include "game/menus/MenuActorScreen.h"

#include "engine/ui/Button.h"
#include "game/menus/MenuInput.h"
#include "game/menus/MenuScreenDrawable.h"

using namespace Kesto;

MenuActorScreen::~MenuActorScreen() {
    // Listening ends first, so the input manager does not keep a pointer to a destroyed screen.
    stopListening();
    m_drawable.reset();
}

void MenuActorScreen::setDrawable(MenuScreenDrawable* drawable) {
    m_drawable.reset(drawable);
    if (!drawable) return;
    for (Button* button : drawable->getButtons()) getNavigator()->addButton(button);
}

void MenuActorScreen::load() {
    if (!m_loadState.beginLoad()) return;
    Menu::load();
    if (m_drawable) m_drawable->load();
}

void MenuActorScreen::unload() {
    if (!m_loadState.beginUnload()) return;
    if (m_drawable) m_drawable->unload();
    Menu::unload();
}

void MenuActorScreen::start() {
    // Makes up for a load asked for off the main thread; load asks beginLoad again, so it still
    // does nothing if this start is off that thread too.
    if (m_loadState.isDeferred()) load();
    m_launch.reset();
    resetFlags();
    Menu::start();
    if (m_drawable) {
        m_drawable->setButtonsEnabled(true);
        // Only the layout: the drawable's own navigator and controller listening stay off.
        m_drawable->GameElementWrapper::start();
    }
    if (InputMgr* input = InputMgr::getSingleton()) {
        // Removed before being added, so that a second start without a stop does not register the
        // screen twice.
        input->removeListener(this);
        input->addListener(this);
        m_listening = true;
    }
    refreshFocus();
}

void MenuActorScreen::stopListening() {
    if (!m_listening) return;
    if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
    m_listening = false;
}

void MenuActorScreen::stop() {
    // Drops a running delay and also a launch already requested, so the request has to be read
    // before the screen stops.
    m_launch.reset();
    resetFlags();
    stopListening();
    if (m_drawable) m_drawable->GameElementWrapper::stop();
    Menu::stop();
}

void MenuActorScreen::stopNow() {
    m_launch.reset();
    resetFlags();
    stopListening();
    if (m_drawable) m_drawable->GameElementWrapper::stopNow();
    Menu::stopNow();
}

int32_t MenuActorScreen::execute(int64_t dt) {
    Menu::execute(dt);
    if (m_drawable) {
        m_drawable->executeDrawable(dt);
        if (MenuUtils::takeBackInput(m_drawable->getBackButton())) onBack();
    }
    // Runs after the menu and the drawable, so a launch requested during their work already counts
    // this frame's time.
    m_launch.execute(dt);
    return -1;
}

void MenuActorScreen::paint(Graphic* graphic) {
    Menu::paint(graphic);
    if (m_drawable) m_drawable->paintDrawable(graphic);
}

void MenuActorScreen::onControllerConnection(int32_t device, bool connected) {
    (void)device, (void)connected;
    refreshFocus();
}

void MenuActorScreen::refreshFocus() {
    ButtonsNavigator* navigator = getNavigator();
    const bool connected = m_drawable ? m_drawable->isControllerConnected() : isAnyDeviceConnected();
    if (!connected) {
        navigator->setFocus(nullptr);
        return;
    }
    Button* focus = navigator->getFocus();
    // A usable focus is kept; a disabled or stopped button loses it to the drawable's default
    // button, if there is one.
    if (focus && focus->isEnabled() && !focus->isStopped()) return;
    if (m_drawable)
        if (Button* button = m_drawable->getDefaultButton()) navigator->setFocus(button);
}
