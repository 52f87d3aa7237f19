/*
 * Stores two text keys, null becoming empty, and reports itself finished once started.
 */
#include "game/meta/GenericErrorMenu.h"

void GenericErrorMenu::start() {
    MetaMenu::start();
    m_finished = true;
}

void GenericErrorMenu::setMessage(const char* titleKey, const char* textKey) {
    m_titleKey = titleKey ? titleKey : "";
    m_textKey = textKey ? textKey : "";
}
