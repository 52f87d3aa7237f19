/*
 * Decides which local notifications are pending while the game is in the background. Two rule
 * tables are built once, holding functions that look at the save game only when a selection runs.
 * Entering the background selects the rules that apply, resolves their text keys and hands each
 * one to the platform layer with its delay. The rules reach the network date and the achievements
 * through replaceable services, which also make the pre-permission popup that the manager shares
 * by counting its holders.
 */
#include "game/playerdata/NotificationsManager.h"

#include "engine/core/hash/HashedName.h"
#include "engine/services/AchievementsMgr.h"
#include "engine/text/TextMgr.h"
#include "game/playerdata/League.h"
#include "game/playerdata/LeagueMgr.h"
#include "game/playerdata/NotificationServices.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/SkinMgr.h"

#include <cstdlib>

namespace {

NotificationServices g_defaultNotificationServices;
// Not owned: whoever installs services must install null or others before destroying them, or
// get() would return a dangling reference.
NotificationServices* g_notificationServices = nullptr;

using Notifications::Rule;

// The identifier and body are copied into strings, so a caller may pass the c_str() of a
// short-lived string. The title key stays empty.
Rule makeTimedRule(const char* id, const char* body, std::function<bool(SaveGame&)> condition, std::function<int64_t(SaveGame&)> delay) {
    Rule r;
    r.identifier = id;
    r.bodyKey = body;
    r.condition = std::move(condition);
    r.delayFunction = std::move(delay);
    return r;
}

bool networkDateKnown(SaveGame&) { return NotificationServices::get().isNetworkDateValid(); }

// The order of the pushes is the order in which the selection tests and returns the timed rules.
struct RuleTables {
    std::vector<Rule> timed;
    std::vector<Rule> spaced;

    RuleTables() {
        constexpr const char* kNewWeek = "STR_PUSHNOTIF_NOSEE_WEEKLY_CHALLENGE";
        timed.push_back(makeTimedRule(
            "LeagueDailyBonus", "STR_PUSHNOTIF_LEAGUE_DAILYBONUS",
            [](SaveGame& s) { return s.getLeagueMgr().isDailyBonusInProgress(); },
            [](SaveGame& s) { return s.getLeagueMgr().getDailyBonusReminderDelay(); }));
        timed.push_back(makeTimedRule(
            "WeeklyGiftUnclaimed1DayAfterUnlock", "STR_PUSHNOTIF_WEEKLY_CHALLENGE_ENDS_1DAY",
            [](SaveGame& s) { return s.getSkinMgr().isWeeklyGiftWaiting(); },
            [](SaveGame& s) { return s.getSkinMgr().getWeeklyGiftReminderDelay(); }));
        timed.push_back(makeTimedRule(
            "WeekEnds2Days", "STR_PUSHNOTIF_WEEKLY_CHALLENGE_ENDS_2DAYS",
            [](SaveGame& s) { return s.getSkinMgr().isWeeklyGiftWaitingBeforeWeekEnd(); },
            [](SaveGame& s) { return s.getSkinMgr().getSecondsUntilTwoDaysBeforeWeekEnd(); }));
        // Makes WeekNewStart0 to WeekNewStart3, which share one body text but have separate
        // identifiers and delays. The lambda captures n by value because it runs long after the
        // loop has ended.
        for (int32_t n = 0; n < 4; ++n) {
            const std::string id = "WeekNewStart" + std::to_string(n);
            timed.push_back(makeTimedRule(id.c_str(), kNewWeek, &networkDateKnown,
                                          [n](SaveGame& s) { return s.getSkinMgr().getSecondsUntilWeekStart(n); }));
        }
        timed.push_back(makeTimedRule(
            "LeagueEnds1Day", "STR_PUSHNOTIF_LEAGUE_ENDS_1DAY",
            [](SaveGame& s) { return s.getLeagueMgr().isMoreThanOneDayLeft(); },
            [](SaveGame& s) { return s.getLeagueMgr().getSecondsUntilOneDayLeft(); }));
        timed.push_back(makeTimedRule(
            "LeagueEnds2Days", "STR_PUSHNOTIF_LEAGUE_ENDS_2DAYS",
            [](SaveGame& s) { return s.getLeagueMgr().isMoreThanTwoDaysLeft(); },
            [](SaveGame& s) { return s.getLeagueMgr().getSecondsUntilTwoDaysLeft(); }));
        timed.push_back(makeTimedRule(
            "LeagueEnds7Days", "STR_PUSHNOTIF_LEAGUE_ENDS_7DAYS",
            [](SaveGame& s) { return s.getLeagueMgr().isMoreThanSevenDaysLeft(); },
            [](SaveGame& s) { return s.getLeagueMgr().getSecondsUntilSevenDaysLeft(); }));
        // The current league's end serves as the moment to announce the new one.
        timed.push_back(makeTimedRule("LeagueNewStart", "STR_PUSHNOTIF_LEAGUE_STARTS", &networkDateKnown,
                                      [](SaveGame& s) { return s.getLeagueMgr().getSecondsUntilLeagueEnd(); }));

        // The spaced rules leave delayFunction empty, and calling an empty std::function throws,
        // so they must stay out of the timed table. Their delay is set by selectNotifications()
        // from the position drawn.
        Rule learn;
        learn.identifier = "Learn";
        learn.bodyKey = "STR_PUSHNOTIF_NOSEE_LEARN";
        learn.condition = [](SaveGame& s) { return !s.getProgression().m_hasCompletedTutorial; };
        spaced.push_back(learn);
        Rule achievement;
        achievement.identifier = "Achievement";
        achievement.bodyKey = "STR_PUSHNOTIF_NOSEE_ACHIEVEMENT";
        achievement.condition = [](SaveGame&) { return !NotificationServices::get().areAllAchievementsCompleted(); };
        spaced.push_back(achievement);

        // The popups' layouts, so that their hashes print as names.
        for (const char* layout : {"Notif_Popup", "Ask_Popup"}) Kesto::registerHashedName(Kesto::djb2Hash(layout), layout);
    }
};

// The tables are built on the first call and stay constant afterwards, so references and pointers
// to their rules remain good while the game runs.
const RuleTables& tables() {
    static const RuleTables t;
    return t;
}

// Built at start-up, like the layouts' names.
[[maybe_unused]] const RuleTables& g_tablesAtStartUp = tables();

// A key left unset gives an empty text without a look-up, as happens with the title of each rule
// in these tables.
std::string textOf(Kesto::TextMgr& texts, const std::string& key) {
    if (key.empty()) return std::string();
    return texts.getStringAt(0, key.c_str());
}

} // namespace

NotificationServices& NotificationServices::get() {
    return g_notificationServices ? *g_notificationServices : g_defaultNotificationServices;
}

void NotificationServices::install(NotificationServices* services) { g_notificationServices = services; }

bool NotificationServices::isNetworkDateValid() { return LeagueServices::get().getNetworkDate().isValid(); }

bool NotificationServices::areAllAchievementsCompleted() {
    Kesto::AchievementsMgr* achievements = Kesto::AchievementsMgr::getSingleton();
    return achievements && achievements->areAllAchieved();
}

const std::vector<Rule>& Notifications::timedRules() { return tables().timed; }

const std::vector<Rule>& Notifications::spacedReminders() { return tables().spaced; }

NotificationsManager* NotificationsManager::s_instance = nullptr;

NotificationsManager::NotificationsManager() { s_instance = this; }

NotificationsManager::~NotificationsManager() {
    // The listener is taken off first, so that the players-data manager holds no pointer to a
    // destroyed object.
    if (Kesto::PlayersDataMgr* players = Kesto::PlayersDataMgr::getSingleton()) players->removeConnectionListener(this);
    discardPrePermissionPopup();
    // Cleared only when it still points here, so destroying an older manager does not drop a newer
    // one.
    if (s_instance == this) s_instance = nullptr;
}

void NotificationsManager::init(bool allowPopup) {
    // A later init(false) does not withdraw a permission given earlier; setPopupAllowed(false)
    // does.
    m_popupAllowed = m_popupAllowed || allowPopup;
    if (Kesto::PlayersDataMgr* players = Kesto::PlayersDataMgr::getSingleton()) players->addConnectionListener(this);
}

void NotificationsManager::onPlayerConnected(Kesto::Player* player) {
    (void)player;
    refreshSettings();
}

std::vector<Rule> NotificationsManager::selectNotifications(SaveGame& save) {
    std::vector<Rule> selected;
    for (const Rule& rule : Notifications::timedRules()) {
        // The condition is tested first, so a delay is asked for only when its rule applies.
        if (!rule.condition(save)) continue;
        // The table is shared and constant, so the delay goes into a copy.
        Rule r = rule;
        r.delay = static_cast<double>(rule.delayFunction(save));
        selected.push_back(std::move(r));
    }
    std::vector<const Rule*> open;
    for (const Rule& rule : Notifications::spacedReminders())
        if (rule.condition(save)) open.push_back(&rule);
    // From the last position down, each takes one of the reminders not placed yet at random.
    std::vector<Rule> reminders(open.size());
    // The test before the decrement lets the unsigned position reach 0 without wrapping. With
    // nothing open the body never runs, so the modulo below never divides by zero.
    for (size_t position = open.size(); position-- > 0;) {
        const size_t drawn = static_cast<size_t>(std::rand()) % open.size();
        reminders[position] = *open[drawn];
        // With two reminders open, position 1 is filled first and gets 345600 seconds, then
        // position 0 gets 172800.
        reminders[position].delay = kReminderSpacing * static_cast<double>(position + 1);
        // Removing the drawn entry keeps a reminder from being placed twice and leaves as many
        // entries as there are free positions.
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(drawn));
    }
    for (Rule& r : reminders) selected.push_back(std::move(r));
    return selected;
}

void NotificationsManager::onEnterBackground() {
    // Counted ahead of the checks, so this includes the times when nothing is scheduled.
    ++m_backgroundCount;
    SaveGame& save = SaveGame::get();
    if (!save.getProgression().m_isLoaded || !isAuthorized() || save.getSettings().m_isNotificationsDisabled ||
        NotificationServices::get().getMetaState() == kSaveSlotsState)
        return;
    // Placed after the checks, so an early return above leaves the earlier requests pending.
    removeAllPending();
    Kesto::TextMgr* texts = Kesto::TextMgr::getSingleton();
    if (!texts) return;
    for (const Rule& rule : selectNotifications(save)) {
        // The platform keeps at most 100 bytes of the title and 1000 of the body.
        const std::string title = textOf(*texts, rule.titleKey);
        const std::string body = textOf(*texts, rule.bodyKey);
        addNotification(rule.identifier.c_str(), title.c_str(), body.c_str(), rule.delay);
    }
}

// When the services make no popup the count stays as it was and the next call asks them again.
// Each call that returns a popup needs one matching release.
Kesto::GameElement* NotificationsManager::acquirePrePermissionPopup() {
    if (!m_prePermissionPopup) m_prePermissionPopup.reset(NotificationServices::get().createPrePermissionPopup());
    if (!m_prePermissionPopup) return nullptr;
    // Only the first holder loads the popup: two acquires load it once, and the second of the two
    // releases unloads it.
    if (m_prePermissionUses == 0) m_prePermissionPopup->load();
    ++m_prePermissionUses;
    return m_prePermissionPopup.get();
}

void NotificationsManager::releasePrePermissionPopup() {
    // A release with no holder is ignored, so the count cannot fall below 0.
    if (!m_prePermissionPopup || m_prePermissionUses <= 0) return;
    // The unloaded popup is kept, so the next acquire loads the same object again.
    if (--m_prePermissionUses == 0) m_prePermissionPopup->unload();
}

void NotificationsManager::discardPrePermissionPopup() {
    // Unloading has to come before the reset deletes the popup, and is skipped when the last
    // release has already done it. With the count at 0, releases that arrive later do nothing.
    if (m_prePermissionPopup && m_prePermissionUses > 0) m_prePermissionPopup->unload();
    m_prePermissionUses = 0;
    m_prePermissionPopup.reset();
}

// The popup-allowed flag is not part of this answer; a caller that needs both also asks
// isPopupAllowed().
bool NotificationsManager::shouldShowNotificationPopup() const {
    SaveGame& save = SaveGame::get();
    const SaveProgressionData& progression = save.getProgression();
    return progression.m_isLoaded && progression.m_hadOneMeaningfulGame && !save.getSettings().m_hasSeenCustomNotificationPrompt;
}
