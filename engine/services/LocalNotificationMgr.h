#pragma once
// The platform's local notifications. The base schedules nothing and reports no permission, so a
// system without a notification service neither schedules nor asks.

#include <cstdint>

namespace Kesto {

class LocalNotificationMgr {
public:
    // Publishes this manager; a later one replaces it.
    LocalNotificationMgr();
    virtual ~LocalNotificationMgr();

    static LocalNotificationMgr* getSingleton() { return s_singleton; } // process-wide by nature: the device's notifications

    virtual void addNotification(const char* identifier, const char* title, const char* body, double delaySeconds) {
        (void)identifier;
        (void)title;
        (void)body;
        (void)delaySeconds;
    }
    virtual void removeAllPending() {}
    virtual void removeAllDelivered() {}
    virtual void removePending(const char* identifier) { (void)identifier; }
    virtual void removeDelivered(const char* identifier) { (void)identifier; }
    virtual void requestAuthorization() {}
    virtual void refreshSettings() {}
    virtual bool isAuthorized() { return false; }
    virtual bool isDenied() { return false; }

private:
    static LocalNotificationMgr* s_singleton;
};

} // namespace Kesto
