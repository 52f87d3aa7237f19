/*
 * Runs a layout with its navigator, or a popup in their place. Each frame, execute gives the time
 * to the popup if there is one, otherwise to the navigator and the layout; paint draws the layout
 * first and the popup over it. Controller events and popup changes both end in the navigator's
 * enabled flag, which combines m_navigationActive with the absence of a popup.
 */
#include "engine/ui/DynamicDrawableMenu.h"

#include "engine/ui/Button.h"

#include <algorithm>

namespace Kesto {

DynamicDrawableMenu::DynamicDrawableMenu() : m_navigator(std::make_unique<ButtonsNavigator>()) {}

DynamicDrawableMenu::~DynamicDrawableMenu() {
    // A menu destroyed while started must not be called by the next controller change.
    if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
}

void DynamicDrawableMenu::start() {
    GameElementWrapper::start();
    if (InputMgr* input = InputMgr::getSingleton()) {
        // Removing first keeps a second start from registering the menu twice.
        input->removeListener(this);
        input->addListener(this);
        m_listening = true;
    }
}

void DynamicDrawableMenu::stop() {
    if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
    m_listening = false;
    GameElementWrapper::stop();
}

void DynamicDrawableMenu::stopNow() {
    if (InputMgr* input = InputMgr::getSingleton()) input->removeListener(this);
    m_listening = false;
    GameElementWrapper::stopNow();
}

int32_t DynamicDrawableMenu::execute(int64_t dt) {
    if (m_popup) {
        m_popup->execute(dt);
        if (m_popup->isFinished()) {
            // The pointer is cleared before navigation is applied, since the flag depends on it.
            // The menu itself runs again from the next call.
            m_popup = nullptr;
            applyNavigationActive();
        }
        return -1;
    }
    m_navigator->execute(dt);
    return executeDrawable(dt);
}

void DynamicDrawableMenu::paint(Graphic* graphic) {
    paintDrawable(graphic);
    if (m_popup) paintPopup(graphic);
}

int32_t DynamicDrawableMenu::executeDrawable(int64_t dt) { return GameElementWrapper::execute(dt); }

void DynamicDrawableMenu::paintDrawable(Graphic* graphic) { GameElementWrapper::paint(graphic); }

void DynamicDrawableMenu::paintPopup(Graphic* graphic) {
    if (m_popup) m_popup->paint(graphic);
}

bool DynamicDrawableMenu::isControllerConnected() { return isAnyDeviceConnected(); }

void DynamicDrawableMenu::refreshNavigation() { setNavigationActive(isControllerConnected()); }

void DynamicDrawableMenu::onControllerConnection() { refreshNavigation(); }

void DynamicDrawableMenu::onControllerConnection(int32_t device, bool connected) {
    (void)device, (void)connected;
    // The arguments are ignored and the overall state is asked for again: if one of two pads
    // disconnects, navigation stays on.
    onControllerConnection();
}

void DynamicDrawableMenu::setNavigationActive(bool active) {
    // The wish is stored even under a popup, so a controller that connects meanwhile takes effect
    // when the popup finishes.
    m_navigationActive = active;
    m_navigator->setEnabled(active && !m_popup);
}

void DynamicDrawableMenu::applyNavigationActive() { m_navigator->setEnabled(m_navigationActive && !m_popup); }

void DynamicDrawableMenu::showPopup(GameElement* popup) {
    if (!popup || popup == m_popup) return;
    m_popup = popup;
    popup->start();
    // Must follow the assignment of m_popup, which is what turns the navigator off.
    applyNavigationActive();
}

bool DynamicDrawableMenu::isFocusedButtonUsable() {
    Button* focus = m_navigator->getFocus();
    return focus && focus->isEnabled() && !focus->isStopped();
}

void DynamicDrawableMenu::addButton(Button* button, bool registerWithNavigator) {
    if (!button) return;
    if (std::find(m_buttons.begin(), m_buttons.end(), button) == m_buttons.end()) m_buttons.push_back(button);
    // Done even for a button already listed, so a button first added without the navigator can be
    // registered later.
    if (registerWithNavigator) m_navigator->addButton(button);
}

void DynamicDrawableMenu::setButtonsEnabled(bool enabled) {
    for (Button* button : m_buttons) button->setEnabled(enabled);
}

} // namespace Kesto
