#pragma once
// The game's local notifications, scheduled from the save game when the game goes to the background.

#include <cstdint>

class NotificationsManager {
public:
    NotificationsManager();
    virtual ~NotificationsManager();

    static NotificationsManager* getInstance() { return s_instance; }
    void init(uint32_t flags);
    void onEnterBackground();

    uint32_t getFlags() const { return m_flags; }
    int32_t getBackgroundCount() const { return m_backgroundCount; }

private:
    static NotificationsManager* s_instance;
    uint32_t m_flags = 0;
    int32_t m_backgroundCount = 0;
};
