/*
 * Starts the base menu first, then raises m_readyRequested, on each start.
 */
#include "game/meta/TutorialMenu.h"

void TutorialMenu::start() {
    MetaMenu::start();
    m_readyRequested = true;
}
