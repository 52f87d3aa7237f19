/*
 * Answers the notification rules from the meta state, installing itself when constructed and
 * withdrawing when destroyed.
 */
#include "game/meta/MetaNotificationServices.h"

#include "game/meta/MetaStateMgr.h"
#include "game/meta/NotificationPrePermissionPopup.h"
#include "game/playerdata/NotificationsManager.h"

MetaNotificationServices::MetaNotificationServices(MetaStateMgr& meta) : m_meta(meta) { install(this); }

MetaNotificationServices::~MetaNotificationServices() {
    if (NotificationsManager* notifications = NotificationsManager::getInstance()) notifications->discardPrePermissionPopup();
    // Services installed since then stay in place: only this object's own registration is cleared.
    if (&get() == this) install(nullptr);
}

bool MetaNotificationServices::isNetworkDateValid() { return m_meta.isNetworkDateValid(); }

int32_t MetaNotificationServices::getMetaState() { return m_meta.getMetaState(); }

// Each call allocates a new popup and keeps no pointer to it here.
Kesto::GameElement* MetaNotificationServices::createPrePermissionPopup() { return new NotificationPrePermissionPopup(); }
