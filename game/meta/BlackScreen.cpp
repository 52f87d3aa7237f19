#include "game/meta/BlackScreen.h"

void BlackScreen::start() {
    MetaMenu::start();
    m_stopped = false;
}

void BlackScreen::stop() {
    MetaMenu::stop();
    m_stopped = true;
}
