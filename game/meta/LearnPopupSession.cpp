/*
 * Keeps a popup's two keys, null ones as empty strings, and closes on start.
 */
#include "game/meta/LearnPopupSession.h"

LearnPopupSession::LearnPopupSession(const char* titleKey, const char* textKey)
    : MetaMenu(titleKey), m_titleKey(titleKey ? titleKey : ""), m_textKey(textKey ? textKey : "") {}

void LearnPopupSession::start() {
    MetaMenu::start();
    m_closed = true;
}
