// The league over the online layer: its daily bonus and the league manager's questions read the
// network clock's date and countdown, its promotions go to the achievement manager.
#include "game/online/LeagueNetworkServices.h"

#include "game/online/AchievementManager.h"
#include "game/online/NetworkClock.h"
#include "game/playerdata/League.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/world/MatchServices.h"
#include "platform/GameCenterPlayersDataMgr.h"
#include "support/FakeManagers.h"
#include "support/MemorySaveStores.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// Stands for an offline couch battle with no duration; the fixture installs it so that league code
// asking about the current match gets these fixed answers.
class Match : public MatchServices {
public:
    int32_t getGameMode() override { return kModeBattle; }
    bool isOnlineGame() override { return false; }
    int32_t getGameKind() override { return UserData::kKindCouch; }
    int32_t getGameDurationTimer() override { return 0; }
};

// Records the achievements reported, by index.
class Recording : public AchievementManager {
public:
    void report(const std::string& identifier) override {
        // Reverses the identifier to its index by rebuilding each known identifier as prefix plus
        // name; one that matches none leaves no entry. The base class still handles the report
        // afterwards.
        for (int32_t i = 0; i < kAchievementCount; ++i)
            if (identifier == std::string(kIdentifierPrefix) + getAchievementName(i)) reports.push_back(i);
        AchievementManager::report(identifier);
    }
    std::vector<int32_t> reports;
};

// A device clock whose network answer is the date the test sets.
class DatedClock : public KestoTest::FakeTimeMgr {
public:
    // The seconds are ignored, so the server time given in synchronise() only marks the clock as
    // fetched and the tests choose the day through the date field. The local date is in 1999 so
    // that a result taken from the device's date could not pass for the network's.
    Kesto::Date dateFromUnixTime(int64_t) override { return date; }
    Kesto::Date getLocalDate() override { return Kesto::Date(1999, 1, 1); }
    Kesto::Date date{2027, 3, 14, 10, 30, 0};
};

class OnlinePlayers : public Kesto::GameCenterPlayersDataMgr {
public:
    bool isOnline() override { return true; }
};

class LeagueOnline : public testing::Test {
protected:
    void SetUp() override {
        // The fixture's members, services included, are already built here. The save game and user
        // data are shared by the whole process, so both are reset before and after each test.
        MatchServices::install(&match);
        SaveGame::get().resetProfiles();
        UserData::get().reset();
        manager.init();
    }
    void TearDown() override {
        MatchServices::install(nullptr);
        UserData::get().reset();
        SaveGame::get().resetProfiles();
    }
    // The clock takes the fetched time on the next frame.
    void synchronise() {
        time.setSynchronised(true);
        time.setServerTime(1'800'000'000u);
        // The fetched time alone is not enough: the clock becomes synchronised in update(), so a
        // test needing the date calls this before it touches a league.
        clock.update(16);
        ASSERT_TRUE(clock.isSynchronised());
    }

    KestoTest::MemoryPersistentMgr store;
    Match match;
    Recording manager;
    DatedClock time;
    OnlinePlayers players;
    // Declared before services, which is built on it: members are destroyed in reverse order, so
    // the clock outlives the services.
    NetworkClock clock;
    LeagueNetworkServices services{clock};
};

TEST_F(LeagueOnline, ThePromotionOfAVictoryReachesTheAchievements) {
    // Building the services is what makes them current; the fixture never installs them by hand.
    EXPECT_EQ(&LeagueServices::get(), &services);
    League league;
    league.addVictories(12); // SILVER 1
    // Victories added in bulk report nothing; the reports below come from the seven single
    // victories, which lead from SILVER 1 to SILVER 2.
    EXPECT_TRUE(manager.reports.empty());
    for (int i = 0; i < 7; ++i) league.addVictory();
    EXPECT_EQ(league.m_ranking, LeagueRanking(LeagueRanking::SILVER, 2));
    EXPECT_EQ(manager.reports, (std::vector<int32_t>{42, 43, 44, 45}));
}

TEST_F(LeagueOnline, UnsynchronisedTheDateIsUnknownAndTheBonusIsNotStamped) {
    EXPECT_FALSE(clock.isSynchronised());
    EXPECT_TRUE(League::isUnset(services.getNetworkDate()));
    League league;
    // The third game completes the bonus and earns its one victory even without a date; only the
    // completion stamp stays unset.
    for (int i = 0; i < 3; ++i) league.countDailyBonusGame();
    EXPECT_EQ(league.m_totalVictories, 1u);
    EXPECT_TRUE(League::isUnset(league.m_lastCompletedDailyBonus));
}

TEST_F(LeagueOnline, SynchronisedTheBonusIsStampedWithTheNetworkDate) {
    synchronise();
    League league;
    for (int i = 0; i < 3; ++i) league.countDailyBonusGame();
    EXPECT_EQ(league.m_totalVictories, 1u);
    EXPECT_EQ(league.m_lastCompletedDailyBonus, Kesto::Date(2027, 3, 14, 10, 30, 0));
    time.date = Kesto::Date(2027, 3, 15, 8, 0, 0);
    // The first game on the following date is counted as 1, the start of another day's bonus.
    league.countDailyBonusGame();
    EXPECT_EQ(league.m_currentDailyBonusGamesNumber, 1u);
}

TEST_F(LeagueOnline, ANewLeagueReportsTheMonthsInARow) {
    synchronise(); // 14 March 2027
    LeagueMgr& leagues = SaveGame::get().getLeagueMgr();
    League january, february;
    january.m_startDate = Kesto::Date(2027, 1, 1);
    // A league's end is the first day of the next month, the same date as its successor's start,
    // so January and February join without a gap.
    january.m_endDate = february.m_startDate = Kesto::Date(2027, 2, 1);
    february.m_endDate = Kesto::Date(2027, 3, 1);
    leagues.archiveLeague(january);
    leagues.setCurrentLeague(february);
    leagues.startNewLeagueIfEnded();
    // The new league starts on the first of the month, although the clock says 14 March.
    EXPECT_EQ(leagues.getCurrentLeagueStartDate(), Kesto::Date(2027, 3, 1));
    EXPECT_EQ(manager.reports, (std::vector<int32_t>{60})); // March, February and January
    EXPECT_TRUE(store.has("LeagueMgr.xml"));
}

TEST(LeagueOnlineServices, RestoreTheDefaultsWhenTheyGo) {
    NetworkClock clock;
    {
        LeagueNetworkServices services(clock);
        EXPECT_EQ(&LeagueServices::get(), &services);
    }
    // With the services destroyed at the end of the block, the defaults answer again and know no
    // date.
    EXPECT_TRUE(League::isUnset(LeagueServices::get().getNetworkDate()));
}

// A device clock whose fetched network time is read in UTC.
class UtcClock : public KestoTest::FakeTimeMgr {
public:
    // gmtime_r here and timegm below are inverses in UTC, so the machine's time zone cannot shift
    // the expected delays. Both count years from 1900 and months from 0: March 2027 is 127 and 2.
    Kesto::Date dateFromUnixTime(int64_t seconds) override {
        const std::time_t t = static_cast<std::time_t>(seconds);
        std::tm tm{};
        gmtime_r(&t, &tm);
        return Kesto::Date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    }
    int64_t getUnixTimeOfDate(const Kesto::Date& d) override {
        std::tm tm{};
        tm.tm_year = d.year - 1900;
        tm.tm_mon = d.month - 1;
        tm.tm_mday = d.day;
        tm.tm_hour = d.hour;
        tm.tm_min = d.minutes;
        tm.tm_sec = d.seconds;
        return static_cast<int64_t>(timegm(&tm));
    }
};

// The save game's leagues in March 2027, with two games of the daily bonus on 29 March, asked by
// the notification rules while the network clock runs through that day.
TEST(LeagueNotifications, FollowTheNetworkClockThroughTheDay) {
    UtcClock time;
    OnlinePlayers players;
    NetworkClock clock;
    LeagueNetworkServices services(clock);
    SaveGame::get().resetProfiles();
    LeagueMgr& leagues = SaveGame::get().getLeagueMgr();
    League march;
    march.m_startDate = Kesto::Date(2027, 3, 1);
    march.m_endDate = Kesto::Date(2027, 4, 1);
    march.m_currentDailyBonusGamesDate = Kesto::Date(2027, 3, 29, 0, 0, 0);
    // One game short of the three that complete the bonus.
    march.m_currentDailyBonusGamesNumber = 2;
    leagues.setCurrentLeague(march);

    // Delays are in seconds, and -1 means there is nothing to wait for or the date is unknown. At
    // 11:00 on 29 March the end, 1 April 00:00, is 61 hours away: 219600. One day less gives
    // 133200, two days less 46800, and the seven-day mark has already passed. The reminder aims at
    // noon, 3600 later.
    struct Row {
        const char* when;
        int64_t advanceMs; // from the row before
        bool inProgress;
        int64_t reminder;
        bool oneDay, twoDays, sevenDays;
        int64_t untilOneDay, untilTwoDays, untilSevenDays, untilEnd;
    };
    const Row rows[] = {
        {"unknown date", 0, false, -1, false, false, false, -1, -1, -1, -1},
        {"29 March 00:00:00", 0, true, 43200, true, true, false, 172800, 86400, -1, 259200},
        {"29 March 11:00:00", 11 * 3600 * 1000, true, 3600, true, true, false, 133200, 46800, -1, 219600},
        {"29 March 23:00:00", 12 * 3600 * 1000, false, -1, true, true, false, 90000, 3600, -1, 176400},
    };
    for (const Row& row : rows) {
        // The first row must run before the time is fetched, to check the answers without a date.
        // This row's update of 0 ms then takes the fetched midnight without moving past it; later
        // rows add up, so their order matters.
        if (std::string(row.when) == "29 March 00:00:00") {
            time.setSynchronised(true);
            time.setServerTime(static_cast<uint32_t>(time.getUnixTimeOfDate(Kesto::Date(2027, 3, 29, 0, 0, 0))));
        }
        clock.update(row.advanceMs);
        EXPECT_EQ(leagues.isDailyBonusInProgress(), row.inProgress) << row.when;
        EXPECT_EQ(leagues.getDailyBonusReminderDelay(), row.reminder) << row.when;
        EXPECT_EQ(leagues.isMoreThanOneDayLeft(), row.oneDay) << row.when;
        EXPECT_EQ(leagues.isMoreThanTwoDaysLeft(), row.twoDays) << row.when;
        EXPECT_EQ(leagues.isMoreThanSevenDaysLeft(), row.sevenDays) << row.when;
        EXPECT_EQ(leagues.getSecondsUntilOneDayLeft(), row.untilOneDay) << row.when;
        EXPECT_EQ(leagues.getSecondsUntilTwoDaysLeft(), row.untilTwoDays) << row.when;
        EXPECT_EQ(leagues.getSecondsUntilSevenDaysLeft(), row.untilSevenDays) << row.when;
        EXPECT_EQ(leagues.getSecondsUntilLeagueEnd(), row.untilEnd) << row.when;
        EXPECT_FALSE(leagues.isNewLeagueDue()) << row.when;
    }
    // On 1 April the new league is due.
    clock.update(49 * 3600 * 1000);
    // 23:00 on 29 March plus 49 hours is exactly 1 April 00:00, so a league is over at its end
    // date itself, not after it.
    EXPECT_TRUE(leagues.isNewLeagueDue());
    SaveGame::get().resetProfiles();
}

} // namespace
