#pragma once
// The game's local notifications. When the game goes to the background the pending requests are
// replaced by a set chosen from the rule tables over the save game: timed rules (the league's daily
// bonus and end, the weekly gift, new weeks and leagues) with delays from the league and skin
// managers, then the spaced reminders (the tutorial, the achievements) two days apart in a random
// order. The manager also keeps the flag that lets the main menus' reminder popup open, and lends
// its pre-permission popup to the main menus. Main thread.

#include "engine/graphics/GameElement.h"
#include "engine/services/PlayersDataMgr.h"
#include "platform/AppleLocalNotificationMgr.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SaveGame;

namespace Notifications {

// One rule: its identifier (the request's), its title and body text keys, when it applies and,
// for the timed rules, the seconds until it fires (-1: none). The delay is that of the last
// selection.
struct Rule {
    std::string identifier;
    std::string titleKey;
    std::string bodyKey;
    std::function<bool(SaveGame&)> condition;
    std::function<int64_t(SaveGame&)> delayFunction;
    double delay = 0.0;
};

// The timed rules, in the order they are scheduled.
const std::vector<Rule>& timedRules();
// The spaced reminders: "Learn", then "Achievement".
const std::vector<Rule>& spacedReminders();

} // namespace Notifications

class NotificationsManager : public Kesto::AppleLocalNotificationMgr, public Kesto::PlayersConnectionListener {
public:
    // The spaced reminders fire this far apart (two days), the first that long after the background.
    static constexpr double kReminderSpacing = 172800.0;
    // The meta state's save-slot screen: no change of the pending requests from there.
    static constexpr int32_t kSaveSlotsState = 19;

    NotificationsManager();
    ~NotificationsManager() override;

    static NotificationsManager* getInstance() { return s_instance; } // process-wide by nature: the device's notices
    // ORs the flag into the popup-allowed flag and listens to the players-data manager's connections.
    void init(bool allowPopup);
    // Replaces the pending requests with the selected ones, when the progression is loaded, the
    // notifications are authorized and switched on, and the save-slot screen is not showing.
    void onEnterBackground();
    // Reads the authorization again.
    void refresh() { refreshSettings(); }
    void onPlayerConnected(Kesto::Player* player) override;

    // The rules that apply to the save game now, with their delays: the timed rules in table
    // order, then the spaced reminders at 172800 s, 345600 s... in a random order.
    std::vector<Notifications::Rule> selectNotifications(SaveGame& save);

    // The pre-permission popup, made at the first use and loaded while held.
    Kesto::GameElement* acquirePrePermissionPopup();
    void releasePrePermissionPopup();
    // Unloads (when held) and deletes the popup: its maker goes away.
    void discardPrePermissionPopup();
    Kesto::GameElement* getPrePermissionPopup() const { return m_prePermissionPopup.get(); }
    int32_t getPrePermissionUses() const { return m_prePermissionUses; }
    // The progression is loaded, one meaningful game was played and the game's own question was
    // never answered in this slot.
    bool shouldShowNotificationPopup() const;

    bool isPopupAllowed() const { return m_popupAllowed; }
    void setPopupAllowed(bool allowed) { m_popupAllowed = allowed; }
    int32_t getBackgroundCount() const { return m_backgroundCount; }

private:
    static NotificationsManager* s_instance;
    std::unique_ptr<Kesto::GameElement> m_prePermissionPopup;
    int32_t m_prePermissionUses = 0;
    bool m_popupAllowed = false;
    int32_t m_backgroundCount = 0;
};
