// The notification rules over the save game, what a background does with the pending requests, the
// pre-permission popup's loan and the question's gate.

#include "game/playerdata/League.h"
#include "game/playerdata/LeagueMgr.h"
#include "game/playerdata/NotificationServices.h"
#include "game/playerdata/NotificationsManager.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/SkinMgr.h"
#include "game/playerdata/SkinServices.h"

#include "engine/text/TextMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using Kesto::Date;
namespace fs = std::filesystem;

namespace {

// Every text is its key with a prefix.
class KeyTexts : public Kesto::TextMgr {
public:
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
    // The position argument is ignored. A key such as STR_PUSHNOTIF_NOSEE_LEARN comes back as
    // "text of STR_PUSHNOTIF_NOSEE_LEARN", so a body that was passed on as a bare key, without the
    // text lookup, fails the comparison.
    std::string getStringAt(int32_t, const char* key) override { return std::string("text of ") + key; }
};

// Counts loads and unloads separately from creations, which TestServices counts, so the loan test
// can tell a popup that is loaded again from one that is made again.
class CountingPopup : public Kesto::GameElement {
public:
    void load() override { ++loads; }
    void unload() override { ++unloads; }
    int loads = 0, unloads = 0;
};

// One object answers for three service interfaces. The constructor installs it in each of them,
// and the destructor puts nullptr back so that no interface keeps a pointer to a destroyed
// fixture. The answers are plain public members that a test changes between calls.
class TestServices : public NotificationServices, public LeagueServices, public SkinServices {
public:
    TestServices() {
        NotificationServices::install(this);
        LeagueServices::install(this);
        SkinServices::install(this);
    }
    ~TestServices() override {
        NotificationServices::install(nullptr);
        LeagueServices::install(nullptr);
        SkinServices::install(nullptr);
    }
    // Validity follows the date member, so a test takes the network date away by assigning a
    // default Date.
    bool isNetworkDateValid() override { return date.isValid(); }
    int32_t getMetaState() override { return state; }
    bool areAllAchievementsCompleted() override { return allAchievements; }
    Kesto::GameElement* createPrePermissionPopup() override {
        ++popupsMade;
        // lastPopup only observes. This class never deletes the popup, and the test reads the
        // counts through this pointer after the manager has released its loan.
        lastPopup = new CountingPopup();
        return lastPopup;
    }
    Date getNetworkDate() override { return date; }
    int64_t secondsUntilWeekEnd() override { return weekEnd; }
    int64_t getSecondsUntilLeagueEnd() override { return leagueEnd; }

    Date date;
    // The defaults describe a quiet game: no week or league end given, achievements complete, and
    // a state other than the save slots one. A test then sets just what its rule needs.
    int64_t weekEnd = -1;
    int64_t leagueEnd = -1;
    int32_t state = 9;
    bool allAchievements = true;
    int popupsMade = 0;
    CountingPopup* lastPopup = nullptr;
};

// Gives an empty folder under GULPER_BINARY_ROOT, or under /tmp when that variable is unset. The
// folder is deleted first because requests stored by an earlier run would otherwise show up as
// pending. Two users of the same name would wipe each other's store, so names must differ.
std::string freshFolder(const std::string& name) {
    const char* root = std::getenv("GULPER_BINARY_ROOT");
    const fs::path folder = fs::path(root ? root : "/tmp") / "test-data" / ("notify-rules-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

// Drops the order and keeps the last delay when an identifier repeats. Reading a missing
// identifier from the result with [] yields 0 and inserts it, so absence has to be tested with
// count() before any such read.
std::map<std::string, double> delaysOf(const std::vector<Notifications::Rule>& rules) {
    std::map<std::string, double> out;
    for (const Notifications::Rule& r : rules) out[r.identifier] = r.delay;
    return out;
}

// The rules read the one shared SaveGame, so the fixture copies the four parts it touches in SetUp
// and writes them back in TearDown. Without that, a flag set here would change the outcome of
// tests that run later in the same process.
class NotificationRules : public testing::Test {
protected:
    void SetUp() override {
        SaveGame& save = SaveGame::get();
        saved = save.getProgression();
        savedSettings = save.getSettings();
        savedLeague = save.getLeagueMgr().getCurrentLeague();
        savedGift = save.getSkinMgr().getCurrentGift();
        // Starting point for each test: a loaded save with the tutorial done and notifications on.
        // Together with the completed achievements from TestServices, neither spaced reminder
        // applies until a test asks for one.
        save.getProgression().m_isLoaded = true;
        save.getProgression().m_hasCompletedTutorial = true;
        save.getSettings().m_isNotificationsDisabled = false;
        save.getLeagueMgr().setCurrentLeague(League());
        save.getSkinMgr().getCurrentGift() = SkinPlayerInProgress();
        // The running test's name goes into the folder name, so no two tests of this fixture share
        // stored requests.
        mgr.setStoreFolder(freshFolder(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The lambda reads the member at each call, so adding to clock later moves the manager's
        // time without installing a new clock.
        mgr.setClock([this] { return clock; });
    }
    void TearDown() override {
        SaveGame& save = SaveGame::get();
        save.getProgression() = saved;
        save.getSettings() = savedSettings;
        save.getLeagueMgr().setCurrentLeague(savedLeague);
        save.getSkinMgr().getCurrentGift() = savedGift;
    }
    // The request is followed by an update before a test relies on the permission. The gate test
    // repeats the same pair for its own managers.
    void authorize() {
        mgr.requestAuthorization();
        mgr.update();
    }
    // Keeps the order of the store, so a comparison with a vector also checks the order.
    std::vector<std::string> pendingIds() {
        std::vector<std::string> ids;
        for (const auto& e : mgr.getStore().pending) ids.push_back(e.identifier);
        return ids;
    }

    // The order of declaration matters: services and texts are built before mgr and destroyed
    // after it, so they are in place for the manager's whole life.
    TestServices services;
    KeyTexts texts;
    NotificationsManager mgr;
    // Seconds, the unit of the delays: a pending time is this value plus the rule's delay. Being
    // fixed, it makes those times exact.
    int64_t clock = 2000000000;
    SaveProgressionData saved;
    SaveSettings savedSettings;
    League savedLeague;
    SkinPlayerInProgress savedGift;
};

// The delay belongs to the position in the list and not to the reminder. With both due, the first
// gets 172800 (2 * 86400) and the second 345600, whichever of the two is drawn first.
TEST_F(NotificationRules, TheSpacedRemindersComeTwoDaysApartInEitherOrder) {
    struct Case {
        bool tutorialDone, achievementsDone;
        std::vector<std::string> wanted;
    };
    // The tutorial brings in Learn while it is not done, and the achievements bring in Achievement
    // while they are incomplete. The last case, with both done, expects an empty list.
    const Case cases[] = {{false, true, {"Learn"}}, {true, false, {"Achievement"}}, {false, false, {"Learn", "Achievement"}}, {true, true, {}}};
    SaveGame& save = SaveGame::get();
    for (const Case& c : cases) {
        save.getProgression().m_hasCompletedTutorial = c.tutorialDone;
        services.allAchievements = c.achievementsDone;
        std::vector<std::string> seen;
        std::vector<double> delays;
        // Several draws: whichever order comes, the delays are 172800 and 345600 by position.
        for (int draw = 0; draw < 8; ++draw) {
            // Cleared for each draw, so the delays are checked eight times while the identifiers
            // compared after the loop are those of the last draw.
            seen.clear();
            delays.clear();
            for (const Notifications::Rule& r : mgr.selectNotifications(save)) {
                seen.push_back(r.identifier);
                delays.push_back(r.delay);
            }
            for (size_t i = 0; i < delays.size(); ++i) EXPECT_EQ(delays[i], 172800.0 * double(i + 1));
        }
        // The draw decides the order, so both sides are sorted and only the set of identifiers
        // counts.
        std::sort(seen.begin(), seen.end());
        std::vector<std::string> wanted = c.wanted;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(seen, wanted) << c.tutorialDone << c.achievementsDone;
    }
}

TEST_F(NotificationRules, NewWeeksFollowTheWeekEndAndNeedTheNetworkDate) {
    SaveGame& save = SaveGame::get();
    services.date = Date(2026, 12, 16, 12, 0, 0);
    services.weekEnd = 300000;
    std::map<std::string, double> delays = delaysOf(mgr.selectNotifications(save));
    // Four weeks ahead, each 604800 seconds (7 * 86400) after the one before: 300000, 904800,
    // 1509600 and 2114400.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(delays["WeekNewStart" + std::to_string(k)], 300000.0 + k * 604800.0) << k;
    EXPECT_EQ(delays.count("LeagueNewStart"), 1u);

    // Takes away both the network date and the week end. The loop below names a leftover week rule
    // in its failure message, and the last check demands that no rule at all is left.
    services.date = Date();
    services.weekEnd = -1;
    delays = delaysOf(mgr.selectNotifications(save));
    for (const auto& [id, delay] : delays) EXPECT_EQ(id.rfind("WeekNewStart", 0), std::string::npos) << id;
    EXPECT_EQ(delays.count("LeagueNewStart"), 0u);
    EXPECT_TRUE(delays.empty()) << "nothing applies without a network date";
}

// Combines a league in progress, one counted game and an unlocked gift, so that the rules of both
// managers appear in one list. The spaced reminders stay out because the fixture has the tutorial
// and the achievements done.
TEST_F(NotificationRules, TheGiftAndTheLeagueRulesTakeTheirManagersDelays) {
    SaveGame& save = SaveGame::get();
    services.date = Date(2026, 12, 16, 9, 0, 0);
    services.weekEnd = 5 * 86400;
    // The league delays are worked out from this value: 15 days less 1, 2 and 7 give 14, 13 and 8,
    // and the next league starts after the full 15.
    services.leagueEnd = 15 * 86400;
    League league;
    league.m_startDate = Date(2026, 12, 1);
    league.m_endDate = Date(2027, 1, 1);
    save.getLeagueMgr().setCurrentLeague(league);
    save.getLeagueMgr().countDailyBonusGame();
    // Puts the gift exactly on the unlock threshold, the state in which the unclaimed gift
    // reminder is expected one day (86400 seconds) later.
    save.getSkinMgr().getCurrentGift().m_progression = SkinMgr::kGamesToUnlock;

    const std::vector<Notifications::Rule> rules = mgr.selectNotifications(save);
    std::vector<std::string> order;
    for (const Notifications::Rule& r : rules) order.push_back(r.identifier);
    // Compares whole vectors, so a change in the order in which the rules are added fails here
    // even when each delay is still right.
    EXPECT_EQ(order, (std::vector<std::string>{"LeagueDailyBonus", "WeeklyGiftUnclaimed1DayAfterUnlock", "WeekEnds2Days",
                                               "WeekNewStart0", "WeekNewStart1", "WeekNewStart2", "WeekNewStart3",
                                               "LeagueEnds1Day", "LeagueEnds2Days", "LeagueEnds7Days", "LeagueNewStart"}));
    std::map<std::string, double> delays = delaysOf(rules);
    const LeagueMgr& leagues = save.getLeagueMgr();
    EXPECT_EQ(delays["WeeklyGiftUnclaimed1DayAfterUnlock"], 86400.0);
    // The week ends in 5 days and the reminder comes 2 days before that, hence 3 days.
    EXPECT_EQ(delays["WeekEnds2Days"], 3.0 * 86400);
    // Checked twice: against the league manager's own answer, to show that the rule passes it on,
    // and against 3 * 3600 = 10800, to fix the value itself.
    EXPECT_EQ(delays["LeagueDailyBonus"], double(leagues.getDailyBonusReminderDelay()));
    EXPECT_EQ(delays["LeagueDailyBonus"], 3.0 * 3600) << "at 9:00 it waits until noon";
    EXPECT_EQ(delays["LeagueEnds1Day"], 14.0 * 86400);
    EXPECT_EQ(delays["LeagueEnds2Days"], 13.0 * 86400);
    EXPECT_EQ(delays["LeagueEnds7Days"], 8.0 * 86400);
    EXPECT_EQ(delays["LeagueNewStart"], 15.0 * 86400);
    for (const Notifications::Rule& r : rules) EXPECT_TRUE(r.titleKey.empty()) << r.identifier;
}

// Each case gets its own manager and folder, so a request left by one cannot be mistaken for the
// next one's. The fixture's mgr plays no part here.
TEST_F(NotificationRules, ABackgroundSchedulesOnlyWhenLoadedAuthorizedSwitchedOnAndNotOnTheSlotScreen) {
    SaveGame& save = SaveGame::get();
    // With the achievements left complete, this makes Learn the one rule that applies, so a
    // successful background leaves exactly one request.
    save.getProgression().m_hasCompletedTutorial = false;
    struct Case {
        const char* name;
        bool loaded, authorized, disabled;
        int32_t state;
        bool schedules;
    };
    // The first case passes each gate, and each of the others changes a single field of it, so a
    // failure points at one condition.
    const Case cases[] = {{"all set", true, true, false, 9, true},
                          {"not loaded", false, true, false, 9, false},
                          {"not authorized", true, false, false, 9, false},
                          {"switched off", true, true, true, 9, false},
                          {"save slots", true, true, false, NotificationsManager::kSaveSlotsState, false}};
    for (const Case& c : cases) {
        NotificationsManager m;
        m.setStoreFolder(freshFolder(std::string("gate-") + c.name));
        m.setClock([this] { return clock; });
        if (c.authorized) {
            m.requestAuthorization();
            m.update();
        }
        // A marker already in the store. It tells a background that replaces the requests from one
        // that returns early without touching them.
        m.addNotification("earlier", "", "earlier", 50.0);
        save.getProgression().m_isLoaded = c.loaded;
        save.getSettings().m_isNotificationsDisabled = c.disabled;
        services.state = c.state;
        m.onEnterBackground();
        std::vector<std::string> ids;
        for (const auto& e : m.getStore().pending) ids.push_back(e.identifier);
        if (c.schedules) EXPECT_EQ(ids, std::vector<std::string>{"Learn"}) << c.name << ": the earlier request is gone";
        else EXPECT_EQ(ids, std::vector<std::string>{"earlier"}) << c.name << ": earlier requests stay";
    }
}

// The first background leaves two requests. The second replaces them instead of adding to them, so
// the Learn request disappears once the tutorial is done.
TEST_F(NotificationRules, ASecondBackgroundReplacesTheSetWithEmptyTitlesAndTheBodiesTexts) {
    SaveGame& save = SaveGame::get();
    save.getProgression().m_hasCompletedTutorial = false;
    services.allAchievements = false;
    authorize();
    mgr.onEnterBackground();
    ASSERT_EQ(pendingIds().size(), 2u);
    for (const auto& e : mgr.getStore().pending) {
        EXPECT_EQ(e.title, "");
        EXPECT_EQ(e.body, e.identifier == "Learn" ? "text of STR_PUSHNOTIF_NOSEE_LEARN" : "text of STR_PUSHNOTIF_NOSEE_ACHIEVEMENT");
    }
    save.getProgression().m_hasCompletedTutorial = true;
    // Moves time between the two backgrounds, so a request kept from the first one would carry an
    // older time than the one expected below.
    clock += 100;
    mgr.onEnterBackground();
    ASSERT_EQ(pendingIds(), std::vector<std::string>{"Achievement"});
    // Achievement is now alone in first position, so it gets 172800 whichever place it had before:
    // 2000000100 + 172800 = 2000172900.
    EXPECT_EQ(mgr.getStore().pending[0].time, clock + 172800);
    EXPECT_EQ(mgr.getBackgroundCount(), 2);
}

// Traces the loan count through 0, 1, 2, 1, 0, 0, 1, 0. The popup is created on the first acquire
// and kept afterwards. It is loaded when the count leaves 0 and unloaded when it returns to 0.
TEST_F(NotificationRules, ThePrePermissionPopupIsMadeOnceLoadedWhileHeld) {
    mgr.releasePrePermissionPopup(); // nothing to release
    Kesto::GameElement* first = mgr.acquirePrePermissionPopup();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mgr.acquirePrePermissionPopup(), first);
    EXPECT_EQ(services.popupsMade, 1);
    EXPECT_EQ(services.lastPopup->loads, 1);
    mgr.releasePrePermissionPopup();
    EXPECT_EQ(services.lastPopup->unloads, 0);
    mgr.releasePrePermissionPopup();
    EXPECT_EQ(services.lastPopup->unloads, 1) << "unloaded when the count reaches 0";
    // One release too many. It must neither unload again nor push the count below 0, since the
    // next acquire is expected to load the popup.
    mgr.releasePrePermissionPopup();
    EXPECT_EQ(services.lastPopup->unloads, 1);
    EXPECT_EQ(mgr.acquirePrePermissionPopup(), first);
    EXPECT_EQ(services.lastPopup->loads, 2);
    mgr.releasePrePermissionPopup();
}

// Three conditions have to hold at once: the save is loaded, a meaningful game was played, and the
// prompt has not been seen. The first case meets them and each other case breaks one.
TEST_F(NotificationRules, TheQuestionIsDueAfterAMeaningfulGameUntilAnswered) {
    struct Case {
        bool loaded, meaningful, answered, due;
    };
    const Case cases[] = {{true, true, false, true}, {false, true, false, false}, {true, false, false, false}, {true, true, true, false}};
    SaveGame& save = SaveGame::get();
    for (const Case& c : cases) {
        save.getProgression().m_isLoaded = c.loaded;
        save.getProgression().m_hadOneMeaningfulGame = c.meaningful;
        save.getSettings().m_hasSeenCustomNotificationPrompt = c.answered;
        EXPECT_EQ(mgr.shouldShowNotificationPopup(), c.due) << c.loaded << c.meaningful << c.answered;
    }
}

// The flag only goes up: init(true) sets it, and a later init(false) does not take it back.
TEST_F(NotificationRules, TheLaunchLeavesThePopupFlagOffUnlessAsked) {
    mgr.init(false);
    EXPECT_FALSE(mgr.isPopupAllowed());
    mgr.init(true);
    mgr.init(false);
    EXPECT_TRUE(mgr.isPopupAllowed());
}

} // namespace
