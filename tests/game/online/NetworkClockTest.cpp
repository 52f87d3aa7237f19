/*
 * Exercises a clock that is set by a network time fetch and then advances by the milliseconds
 * given to update, together with the countdowns and the week and league ends read off it. The
 * fixture chains a loopback time server, a synchroniser, a time manager and a players service with
 * an online switch. The clock is handed none of them, so they are declared ahead of it. The retry
 * tests swap in a time manager that fails at once, which lets an hour pass in simulated frames.
 */
#include "game/online/NetworkClock.h"
#include "game/online/NTPDateSynchronizer.h"
#include "game/playerdata/SaveGame.h"
#include "engine/text/TextMgr.h"
#include "platform/AppleTimeMgr.h"
#include "platform/GameCenterPlayersDataMgr.h"
#include "support/FakeManagers.h"
#include "support/LoopbackSntpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <thread>

namespace {

// Texts with the placeholders of the countdowns.
class CountdownTexts : public Kesto::TextMgr {
public:
    std::map<std::string, std::string> texts = {
        {"STR_UI_LEAGUE_ENDSIN_TIMER_DAY_HOURS", "$1d $2h"},
        {"STR_UI_LEAGUE_ENDSIN_TIMER_HOURS_MINUTES", "$1h $2m"},
        {"STR_UI_LEAGUE_ENDSIN_TIMER_MINUTES_SECONDS", "$1m $2s"},
        {"STR_UI_LEAGUE_HASENDED", "Ended"},
    };
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
    // An unknown key comes back as its own text, so a missing entry is visible in the result.
    // strncpy leaves a text that fills the buffer without a terminator, hence the zero written
    // into the last byte; length must therefore be at least 1.
    bool copyStringAt(int32_t, const char* key, char* buffer, uint32_t length) override {
        const std::string text = texts.count(key) ? texts[key] : std::string(key);
        std::strncpy(buffer, text.c_str(), length - 1);
        buffer[length - 1] = 0;
        return true;
    }
};

// The players' services with a switch for being online.
class SwitchedPlayers : public Kesto::GameCenterPlayersDataMgr {
public:
    bool online = false;
    bool isOnline() override { return online; }
};

// timegm reads the fields as UTC, so the result doesn't depend on the machine's time zone. The tm
// structure counts years from 1900 and months from 0: January 2026 is stored as 126 and 0.
int64_t utcSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<int64_t>(timegm(&tm));
}

class NetworkClockTest : public testing::Test {
protected:
    // Members are built in the order of their declaration: the server first, so its port is known
    // here, then the synchroniser, then the time manager that receives it. The fixture keeps the
    // raw pointer only to set the server and the timeout.
    NetworkClockTest() : sync(new NTPDateSynchronizer()), time(sync, true) {
        sync->setServer("127.0.0.1", server.port());
        sync->setTimeoutMs(500);
    }
    // Brings the clock to the server's answer of that time, with frames of 0 ms.
    void synchroniseAt(int64_t unixSeconds) {
        // The answer and the online switch are set before the resync, so a fetch started by the
        // following frames finds both in place.
        server.answer(unixSeconds);
        players.online = true;
        clock.resync();
        for (int i = 0; i < 2000 && !clock.isSynchronised(); ++i) {
            clock.update(0);
            // A fetch that timed out on a loaded machine is asked again (frames of 0 ms never
            // reach the clock's own retry delay).
            if (!clock.isSynchronised() && time.isSynchronised()) clock.resync();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(clock.isSynchronised());
        // Frames of 0 ms add nothing, so the clock must still hold exactly the server's second,
        // converted to milliseconds.
        ASSERT_EQ(clock.getTime(), unixSeconds * 1000);
    }

    KestoTest::LoopbackSntpServer server;
    NTPDateSynchronizer* sync;
    Kesto::AppleTimeMgr time;
    SwitchedPlayers players;
    CountdownTexts texts;
    NetworkClock clock;
};

TEST_F(NetworkClockTest, SynchronisesOnlyOnceThePlayerIsOnline) {
    server.answer(utcSeconds(2026, 1, 4, 12, 0, 0));
    for (int i = 0; i < 20; ++i) clock.update(16);
    EXPECT_FALSE(clock.isSynchronised());
    // The server has an answer ready, so a count of 0 shows that no request is sent while the
    // player is offline.
    EXPECT_EQ(server.requests(), 0);
    synchroniseAt(utcSeconds(2026, 1, 4, 12, 0, 0));
    clock.update(250);
    EXPECT_EQ(clock.getTime(), utcSeconds(2026, 1, 4, 12, 0, 0) * 1000 + 250);
    EXPECT_EQ(clock.getDate(), Kesto::Date(2026, 1, 4, 12, 0, 0));
}

struct WeekEndCase {
    const char* name;
    // Unix time in seconds that the server answers with.
    int64_t at;
    // Seconds expected to remain until the end of the week at that time.
    int64_t left;
};

class WeekEnd : public NetworkClockTest, public testing::WithParamInterface<WeekEndCase> {};

// The week ends on Sunday at 23:59:59 UTC. One second before Sunday starts, a full day of 86400 s
// is left; Monday at midnight leaves six days and 86399 s, 604799 in all. At the very end the
// answer is 0 and not yet the length of the next week.
TEST_P(WeekEnd, IsSundayAt235959) {
    synchroniseAt(GetParam().at);
    EXPECT_EQ(clock.secondsUntilWeekEnd(), GetParam().left);
}

// 2026-01-03 is a Saturday.
INSTANTIATE_TEST_SUITE_P(NetworkClock, WeekEnd,
                         testing::Values(WeekEndCase{"SundayAt23", utcSeconds(2026, 1, 4, 23, 0, 0), 3599},
                                         WeekEndCase{"SaturdayAt235959", utcSeconds(2026, 1, 3, 23, 59, 59), 86400},
                                         WeekEndCase{"MondayAtMidnight", utcSeconds(2026, 1, 5, 0, 0, 0), 6 * 86400 + 86399},
                                         WeekEndCase{"SundayAt235959", utcSeconds(2026, 1, 4, 23, 59, 59), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkClockTest, CountdownsKeepTheirTextWhileTheNumbersStay) {
    synchroniseAt(utcSeconds(2026, 1, 4, 12, 0, 0));
    // 90061 s is 1 day, 1 hour, 1 minute and 1 second; from a day upwards only days and hours are
    // shown.
    EXPECT_EQ(clock.formatCountdown(0, 90061, false), "1d 1h");
    texts.texts["STR_UI_LEAGUE_ENDSIN_TIMER_DAY_HOURS"] = "$1 days $2 hours";
    // 90000 s is still 1 day and 1 hour, so countdown 0 returns the text it built before, although
    // the template has changed. Passing true makes it build the text again.
    EXPECT_EQ(clock.formatCountdown(0, 90000, false), "1d 1h");
    EXPECT_EQ(clock.formatCountdown(0, 90000, true), "1 days 1 hours");
    EXPECT_EQ(clock.formatCountdown(1, 3661, false), "1h 1m");
    EXPECT_EQ(clock.formatCountdown(0, 59, false), "0m 59s");
    // Zero and negative times both give the text for an ended league, whichever of the two
    // countdowns asks.
    EXPECT_EQ(clock.formatCountdown(0, 0, false), "Ended");
    EXPECT_EQ(clock.formatCountdown(1, -5, false), "Ended");
    // Countdowns 0 and 1 are usable; index 2 yields an empty text even with time left.
    EXPECT_EQ(clock.formatCountdown(2, 59, false), "");
}

TEST_F(NetworkClockTest, UnsynchronisedTheCountdownIsWaitingDotsAndQueriesAnswerMinusOne) {
    // The waiting text follows the frame time added up without a synchronisation: two dots after
    // 2500 ms, none after 4000 ms.
    for (int i = 0; i < 25; ++i) clock.update(100);
    EXPECT_EQ(clock.formatCountdown(0, 90061, false), "..");
    for (int i = 0; i < 15; ++i) clock.update(100);
    EXPECT_EQ(clock.formatCountdown(0, 90061, false), "");
    EXPECT_EQ(clock.secondsUntilWeekEnd(), -1);
    EXPECT_EQ(clock.secondsUntilLeagueEnd(), -1);
    // Without a network time the date falls back to the time manager's local one.
    EXPECT_EQ(clock.getDate().year, time.getLocalDate().year);
}

TEST_F(NetworkClockTest, ResyncClearsTheTimeUntilANewAnswer) {
    synchroniseAt(utcSeconds(2026, 1, 4, 12, 0, 0));
    server.script({}); // the next request goes unanswered
    clock.resync();
    EXPECT_FALSE(clock.isSynchronised());
    EXPECT_EQ(clock.getTime(), 0);
    EXPECT_EQ(clock.secondsUntilWeekEnd(), -1);
    // A fetch still running swallows the next ask: let the unanswered one give up first.
    for (int i = 0; i < 2000 && !time.isSynchronised(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(time.isSynchronised());
    synchroniseAt(utcSeconds(2026, 1, 4, 23, 0, 0));
    EXPECT_EQ(clock.secondsUntilWeekEnd(), 3599);
}

TEST_F(NetworkClockTest, TheLeagueEndIsMeasuredOnTheClock) {
    // The save game is reached through a global accessor, so the current league is copied here and
    // put back at the end; otherwise later tests would see the end date set below.
    LeagueMgr& leagues = SaveGame::get().getLeagueMgr();
    const League saved = leagues.getCurrentLeague();
    synchroniseAt(utcSeconds(2026, 1, 4, 12, 0, 0));
    leagues.setCurrentLeague(League());
    EXPECT_EQ(clock.secondsUntilLeagueEnd(), -1); // no league end
    League running;
    running.m_endDate = Kesto::Date(2026, 1, 5, 12, 0, 0);
    leagues.setCurrentLeague(running);
    EXPECT_EQ(clock.secondsUntilLeagueEnd(), 86400);
    leagues.setCurrentLeague(saved);
}

// A time manager whose fetches fail at once, counting them.
class FailingTime : public KestoTest::FakeTimeMgr {
public:
    int asks = 0;
    // Begins and ends the fetch within one call, so the clock finds it already failed and has to
    // rely on its own retry delay.
    void synchronise() override {
        ++asks;
        beginServerTimeFetch();
        finishServerTimeFetch(false, 0);
    }
};

struct RetryCase {
    const char* name;
    int64_t ms;
    int asks;
};

class FailedFetches : public testing::TestWithParam<RetryCase> {};

// Asked on the first frame, then 30, 90, 210, 450, 930 s later, then every 10 minutes.
TEST_P(FailedFetches, AreAskedAgainWithABackOff) {
    FailingTime time;
    SwitchedPlayers players;
    players.online = true;
    NetworkClock clock;
    // The frames add up to the case's duration. The delays double from 30 s to 480 s and then stay
    // at 600 s. Within an hour the asks fall at about 0, 30, 90, 210, 450, 930, 1530, 2130, 2730
    // and 3330 s, which makes 10; ten minutes end before the one at 930 s, which leaves 5.
    for (int64_t elapsed = 0; elapsed < GetParam().ms; elapsed += 100) clock.update(100);
    EXPECT_FALSE(clock.isSynchronised());
    EXPECT_EQ(time.asks, GetParam().asks);
}

INSTANTIATE_TEST_SUITE_P(NetworkClock, FailedFetches,
                         testing::Values(RetryCase{"OneFrame", 100, 1}, RetryCase{"OneMinute", 60'000, 2},
                                         RetryCase{"TenMinutes", 600'000, 5}, RetryCase{"AnHour", 3'600'000, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkClock, WithNoServerTheClockStaysUnsynchronisedOnTheLocalDate) {
    Kesto::AppleTimeMgr time(new NTPDateSynchronizer(), true);
    SwitchedPlayers players;
    players.online = true;
    NetworkClock clock;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 10; ++i) clock.update(16);
    // The player is online and the clock is updated, yet a missing server must not fill the normal
    // output with messages.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(clock.isSynchronised());
    const Kesto::Date local = time.getLocalDate();
    const Kesto::Date date = clock.getDate();
    // Compared down to the month only: the two dates are read one after the other, and finer
    // fields could change in between.
    EXPECT_EQ(date.year, local.year);
    EXPECT_EQ(date.month, local.month);
}

} // namespace
