/*
 * Runs a set of child elements and a button navigator along with the actor's own life cycle, tying
 * visibility and activity to start and stop.
 */
#include "engine/ui/Menu.h"

namespace Kesto {

Menu::Menu() : m_navigator(std::make_unique<ButtonsNavigator>()) {
    setVisible(false);
    setActive(false);
    setBackgroundElement(&m_children);
}

Menu::~Menu() {
    // The base outlives m_children during destruction, so its pointer to them is cleared first.
    setBackgroundElement(nullptr);
    m_navigator.reset();
}

void Menu::load() {
    m_children.load();
    Actor::load();
}

void Menu::unload() {
    Actor::unload();
    m_children.unload();
}

void Menu::start() {
    setVisible(true);
    setActive(true);
    Actor::start();
}

void Menu::stop() {
    setVisible(false);
    setActive(false);
    Actor::stop();
}

void Menu::stopNow() {
    setVisible(false);
    setActive(false);
    ViewMgr::stopNow();
}

int32_t Menu::execute(int64_t dt) {
    m_navigator->execute(dt);
    return Actor::execute(dt);
}

} // namespace Kesto
