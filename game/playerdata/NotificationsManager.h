#pragma once
// The game's local notifications, scheduled from the save game when the game goes to the background.

#include "engine/services/PlayersDataMgr.h"
#include "platform/AppleLocalNotificationMgr.h"

#include <cstdint>

class NotificationsManager : public Kesto::AppleLocalNotificationMgr, public Kesto::PlayersConnectionListener {
public:
    NotificationsManager();
    ~NotificationsManager() override;

    static NotificationsManager* getInstance() { return s_instance; } // process-wide by nature: the device's notices
    // Adds the flags and listens to the players-data manager's connections.
    void init(uint32_t flags);
    void onEnterBackground();
    void onPlayerConnected(Kesto::Player* player) override { (void)player; }

    uint32_t getFlags() const { return m_flags; }
    int32_t getBackgroundCount() const { return m_backgroundCount; }

private:
    static NotificationsManager* s_instance;
    uint32_t m_flags = 0;
    int32_t m_backgroundCount = 0;
};
