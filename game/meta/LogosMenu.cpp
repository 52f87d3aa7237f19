#include "game/meta/LogosMenu.h"

#include "engine/core/hash/HashedName.h"

LogosMenu::LogosMenu() : MetaMenu("LogosMenu", Kesto::djb2Hash("logos")) {}

void LogosMenu::start() {
    MetaMenu::start();
    m_finished = true;
}
