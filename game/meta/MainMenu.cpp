#include "game/meta/MainMenu.h"

void MainMenu::start() {
    MetaMenu::start();
    m_action = kActionQuickPlay;
}
