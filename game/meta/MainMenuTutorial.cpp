/*
 * Sets the learn action after the base class's start, on every start.
 */
#include "game/meta/MainMenuTutorial.h"

void MainMenuTutorial::start() {
    MetaMenu::start();
    m_action = kActionLearn;
}
