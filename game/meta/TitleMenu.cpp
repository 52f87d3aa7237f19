#include "game/meta/TitleMenu.h"

void TitleMenu::start() {
    MetaMenu::start();
    m_startRequested = true;
}
