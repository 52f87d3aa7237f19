/*
 * Keeps notification requests in a stored list and moves each one from pending to delivered once
 * its fire time is reached. Access to the list goes through store(), which loads the file on first
 * use, and the methods that change it write it back. update() first answers an outstanding
 * permission request, then calls deliverDue() at most once per delivery period. Both it and
 * addNotification() take the time from now(), so a replaced clock governs scheduling and delivery
 * alike.
 */
#include "platform/AppleLocalNotificationMgr.h"

#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"
#include "engine/time/TimeMgr.h"
#include "platform/DesktopNotice.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Kesto {

namespace {

using Entries = std::vector<NotificationStore::Entry>;

// Removes every entry with the identifier, keeps the others in order and tells whether any was
// found, so the remove methods can skip writing an unchanged store.
bool eraseIdentifier(Entries& entries, const std::string& identifier) {
    const auto end = std::remove_if(entries.begin(), entries.end(),
                                    [&](const NotificationStore::Entry& e) { return e.identifier == identifier; });
    // Must be worked out before the erase, which invalidates both iterators.
    const bool found = end != entries.end();
    entries.erase(end, entries.end());
    return found;
}

} // namespace

AppleLocalNotificationMgr::AppleLocalNotificationMgr() = default;

AppleLocalNotificationMgr::~AppleLocalNotificationMgr() = default;

void AppleLocalNotificationMgr::setStoreFolder(const std::string& folder) {
    m_folder = folder;
    // Only the flag is dropped here; the next store() call opens the file of the new folder.
    m_storeRead = false;
}

NotificationStore& AppleLocalNotificationMgr::store() {
    if (m_storeRead) return m_store;
    std::string folder = m_folder.empty() ? FileMgr::getDocumentsPath() : m_folder;
    m_store = folder.empty() ? NotificationStore() : NotificationStore(folder + "/" + NotificationStore::kFileName);
    m_store.load();
    m_storeRead = true;
    return m_store;
}

int64_t AppleLocalNotificationMgr::now() const {
    if (m_clock) return m_clock();
    if (TimeMgr* time = TimeMgr::getSingleton()) {
        // A negative reading from the time manager counts as no time, and the system clock is used
        // instead.
        const int64_t seconds = time->getUnixTime();
        if (seconds >= 0) return seconds;
    }
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void AppleLocalNotificationMgr::addNotification(const char* identifier, const char* title, const char* body, double delaySeconds) {
    const std::string id = identifier ? identifier : "";
    if (std::isnan(delaySeconds) || std::isinf(delaySeconds)) {
        printText("Fail to add notification %s : the delay is not a number of seconds\n", id.c_str());
        return;
    }
    // NaN compares false here, so it has to be caught by the check above before it can reach the
    // integer conversion below.
    if (delaySeconds < 0.0) return;
    logMessage("Adding notification %s\n", id.c_str());
    // A request fires after one second at the soonest: a delay of 0 s included.
    const double delay = std::min(std::max(std::ceil(delaySeconds), 1.0), kLongestDelaySeconds);
    NotificationStore::Entry entry;
    entry.identifier = id;
    entry.title = DesktopNotice::cutUtf8(title ? title : "", kTitleBytes);
    entry.body = DesktopNotice::cutUtf8(body ? body : "", kBodyBytes);
    // The delay was rounded up to whole seconds: 2.2 s asked for at time 1000 is due at 1003.
    entry.time = now() + static_cast<int64_t>(delay);
    NotificationStore& s = store();
    // Taking out the old request first keeps one pending entry per identifier. A delivered entry
    // with that identifier stays until the new request is delivered.
    eraseIdentifier(s.pending, id);
    s.pending.push_back(std::move(entry));
    if (!s.save()) printText("Fail to add notification %s : the store cannot be written\n", id.c_str());
}

void AppleLocalNotificationMgr::removeAllPending() {
    NotificationStore& s = store();
    if (s.pending.empty()) return;
    s.pending.clear();
    s.save();
}

void AppleLocalNotificationMgr::removeAllDelivered() {
    NotificationStore& s = store();
    if (s.delivered.empty()) return;
    s.delivered.clear();
    s.save();
}

void AppleLocalNotificationMgr::removePending(const char* identifier) {
    NotificationStore& s = store();
    if (eraseIdentifier(s.pending, identifier ? identifier : "")) s.save();
}

void AppleLocalNotificationMgr::removeDelivered(const char* identifier) {
    NotificationStore& s = store();
    if (eraseIdentifier(s.delivered, identifier ? identifier : "")) s.save();
}

void AppleLocalNotificationMgr::requestAuthorization() { m_requestPending = true; }

void AppleLocalNotificationMgr::refreshSettings() {
    // Forces a fresh load, so a status changed in the file since the last read is seen.
    m_storeRead = false;
    const NotificationStore::Status status = store().status;
    using Status = NotificationStore::Status;
    m_authorized = status == Status::Authorized || status == Status::Provisional || status == Status::Ephemeral;
    m_denied = status == Status::Denied;
}

void AppleLocalNotificationMgr::update() {
    if (m_requestPending) {
        // Several requests made before one update share a single answer.
        m_requestPending = false;
        const bool granted = m_permissionAnswer;
        NotificationStore& s = store();
        s.status = granted ? NotificationStore::Status::Authorized : NotificationStore::Status::Denied;
        s.save();
        m_authorized = granted;
        m_denied = !granted;
        if (!granted) printText("Notification refused\n");
    }
    const int64_t t = now();
    // With the last look at 1000, a call at 1059 returns and one at 1060 goes on. If the wall
    // clock is set back to 400, the middle test fails and delivery runs at once instead of waiting
    // for the clock to catch up.
    if (m_delivered && t >= m_lastDelivery && t - m_lastDelivery < kDeliveryPeriodSeconds) return;
    m_delivered = true;
    m_lastDelivery = t;
    deliverDue();
}

int32_t AppleLocalNotificationMgr::deliverDue() {
    NotificationStore& s = store();
    const int64_t t = now();
    Entries due;
    for (auto it = s.pending.begin(); it != s.pending.end();) {
        if (it->time <= t) {
            // The entry is moved out before erase destroys it; erase then returns the next
            // position, so the loop advances only in the other branch.
            due.push_back(std::move(*it));
            it = s.pending.erase(it);
        } else {
            ++it;
        }
    }
    if (due.empty()) return 0;
    for (NotificationStore::Entry& e : due) {
        eraseIdentifier(s.delivered, e.identifier);
        NotificationStore::Entry delivered = e;
        // The delivered copy records the moment of delivery, while the entry in due keeps its
        // scheduled time for the presenter.
        delivered.time = t;
        s.delivered.push_back(std::move(delivered));
    }
    // Written before anything is shown: a request is delivered once even if the program stops now.
    s.save();
    // Iterates over the local list, so a presenter that adds or removes requests does not disturb
    // this loop.
    for (const NotificationStore::Entry& e : due) {
        if (m_presenter) m_presenter(e);
        else DesktopNotice::show(e.identifier, e.title, e.body);
    }
    return static_cast<int32_t>(due.size());
}

} // namespace Kesto
