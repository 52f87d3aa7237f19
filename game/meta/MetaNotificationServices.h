#pragma once
// The notification rules' and popups' answers from the meta state: its network clock, its current
// state, and the pre-permission popup of the main menus. Installed while it lives; when it goes it
// takes the popup back from the notifications manager, while the drawables it uses still exist.

#include "game/playerdata/NotificationServices.h"

class MetaStateMgr;

class MetaNotificationServices : public NotificationServices {
public:
    explicit MetaNotificationServices(MetaStateMgr& meta);
    ~MetaNotificationServices() override;
    MetaNotificationServices(const MetaNotificationServices&) = delete;
    MetaNotificationServices& operator=(const MetaNotificationServices&) = delete;

    bool isNetworkDateValid() override;
    int32_t getMetaState() override;
    Kesto::GameElement* createPrePermissionPopup() override;

private:
    MetaStateMgr& m_meta;
};
