#pragma once
// The platform's local notifications on the desktop. The desktop has no scheduler a game may use,
// so the requests go into the store of scheduled notifications in the documents folder
// (NotificationStore); the program delivers the due ones at its next start and once a minute while
// it runs (update), each once, shown through the desktop's notification service or the log
// (DesktopNotice). The permission request is answered on a later frame by the permission setting
// (granted unless set otherwise) and the answer is kept in the store; the authorized and denied
// flags change on the main thread only, in update and refreshSettings.

#include "engine/services/LocalNotificationMgr.h"
#include "platform/NotificationStore.h"

#include <atomic>
#include <functional>
#include <string>

namespace Kesto {

class AppleLocalNotificationMgr : public LocalNotificationMgr {
public:
    // Due requests are looked for this often while the program runs (wall-clock seconds).
    static constexpr int64_t kDeliveryPeriodSeconds = 60;
    // The longest title and body kept, in bytes (cut at a UTF-8 boundary).
    static constexpr size_t kTitleBytes = 100;
    static constexpr size_t kBodyBytes = 1000;
    // Delays beyond this (about ten years) are taken as this.
    static constexpr double kLongestDelaySeconds = 315360000.0;

    // Wall-clock seconds.
    using Clock = std::function<int64_t()>;
    // Shows one delivered notification (DesktopNotice::show by default).
    using Presenter = std::function<void(const NotificationStore::Entry&)>;

    AppleLocalNotificationMgr();
    ~AppleLocalNotificationMgr() override;

    // The folder whose store is used; by default the documents folder at the first use.
    void setStoreFolder(const std::string& folder);
    // The answer the next permission requests get (true: granted).
    void setPermissionAnswer(bool granted) { m_permissionAnswer = granted; }
    // The wall clock (the time manager's Unix time by default, else the system clock).
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }

    // A negative delay schedules nothing; NaN and infinite delays are skipped with a log line; a
    // delay under one second fires after one second. A request with the identifier of a pending
    // one replaces it.
    void addNotification(const char* identifier, const char* title, const char* body, double delaySeconds) override;
    void removeAllPending() override;
    void removeAllDelivered() override;
    void removePending(const char* identifier) override;
    void removeDelivered(const char* identifier) override;
    // Asks for permission; the answer comes with the next update.
    void requestAuthorization() override;
    // Reads the store again: authorized for the statuses authorized, provisional and ephemeral,
    // denied for the status denied only.
    void refreshSettings() override;
    bool isAuthorized() override { return m_authorized.load(); }
    bool isDenied() override { return m_denied.load(); }

    // Main thread, every frame: answers a permission request made before, then delivers the due
    // requests at the first call and once every kDeliveryPeriodSeconds after it.
    void update();
    // Delivers every pending request whose fire time has come, each once; the number delivered.
    int32_t deliverDue();
    bool isAuthorizationRequestPending() const { return m_requestPending; }
    // The store as it stands (read at the first use).
    const NotificationStore& getStore() { return store(); }

protected:
    NotificationStore& store();
    int64_t now() const;

private:
    std::string m_folder;
    NotificationStore m_store;
    bool m_storeRead = false;
    bool m_permissionAnswer = true;
    bool m_requestPending = false;
    std::atomic<bool> m_authorized{false};
    std::atomic<bool> m_denied{false};
    Clock m_clock;
    Presenter m_presenter;
    bool m_delivered = false;
    int64_t m_lastDelivery = 0;
};

} // namespace Kesto
