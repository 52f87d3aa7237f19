#include "game/playerdata/NotificationsManager.h"

NotificationsManager* NotificationsManager::s_instance = nullptr;

NotificationsManager::NotificationsManager() { s_instance = this; }

NotificationsManager::~NotificationsManager() {
    if (Kesto::PlayersDataMgr* players = Kesto::PlayersDataMgr::getSingleton()) players->removeConnectionListener(this);
    if (s_instance == this) s_instance = nullptr;
}

void NotificationsManager::init(uint32_t flags) {
    m_flags |= flags;
    if (Kesto::PlayersDataMgr* players = Kesto::PlayersDataMgr::getSingleton()) players->addConnectionListener(this);
}

void NotificationsManager::onEnterBackground() { ++m_backgroundCount; }
