/*
 * Checks a time manager against fixed calendar facts: conversions to and from Unix seconds, week
 * numbers, locale texts and the hand-over of a synchroniser. A shared fixture pins the process to
 * UTC, so that local and UTC dates agree whatever the machine's zone. Week results are compared
 * with hand-picked dates and then with an independent calculation on std::chrono, while a small
 * subclass reaches the base class's own count. The synchroniser case depends on scopes, because a
 * manager is the singleton only while it lives.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/time/DateSynchronizer.h"
#include "engine/time/HTTPDateSynchronizer.h"
#include "platform/AppleTimeMgr.h"

using namespace Kesto;

namespace {

// Runs every case of this file in UTC and puts the previous zone back afterwards.
class AppleTimeMgrTest : public ::testing::Test {
protected:
    // The old value is copied into a string before setenv, because the pointer from getenv may no
    // longer be valid after it. The flag keeps an unset variable apart from an empty one, so
    // TearDown can restore either.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (tz) m_oldTz = tz;
        setenv("TZ", "UTC", 1);
        // The C library keeps the zone it last read, so it has to be told to look at TZ again,
        // here and after the restore.
        tzset();
    }
    void TearDown() override {
        if (m_hadTz) setenv("TZ", m_oldTz.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    bool m_hadTz = false;
    std::string m_oldTz;
};

TEST_F(AppleTimeMgrTest, UnixTimeConversions) {
    AppleTimeMgr time;
    EXPECT_EQ(time.getUnixTimeOfDate(Date(1970, 1, 1, 0, 0, 0)), 0);
    EXPECT_EQ(time.getUnixTimeOfDate(Date(2024, 2, 29, 12, 0, 0)), 1709208000);
    EXPECT_EQ(time.dateFromUnixTimeUtc(0), Date(1970, 1, 1, 0, 0, 0));
    EXPECT_EQ(time.dateFromUnixTime(1709208000), Date(2024, 2, 29, 12, 0, 0));
    EXPECT_EQ(time.getSecondsBetween(Date(2024, 3, 1), Date(2024, 2, 28)), 2 * 86400);
    EXPECT_EQ(time.addSeconds(Date(2024, 12, 31, 23, 59, 30), 45), Date(2025, 1, 1, 0, 0, 15));
    EXPECT_EQ(time.addSeconds(Date(2024, 3, 1), -86400), Date(2024, 2, 29, 0, 0, 0));
}

TEST_F(AppleTimeMgrTest, NowIsAPlausibleDate) {
    AppleTimeMgr time;
    const Date utc = time.getUtcDate();
    EXPECT_TRUE(utc.isValid());
    EXPECT_GE(utc.year, 2024);
    EXPECT_EQ(time.getDate(), time.getUtcDate());
    EXPECT_EQ(time.getLocalDate().year, utc.year);
    EXPECT_GT(time.getUnixTime(), 1700000000);
    // The two clocks are read one after the other and in different units, so the comparison leaves
    // five seconds of slack.
    EXPECT_GT(time.getSystemTimeUs(), time.getUnixTime() * 1000000 - 5000000);
    const int64_t a = time.getTimeMs();
    EXPECT_GE(time.getTimeMs(), a);
    EXPECT_GE(a, 0);
    EXPECT_GE(time.getCurrentWeekOfYear(), 1);
}

TEST_F(AppleTimeMgrTest, CalendarWeeksAndTheYearEnd) {
    AppleTimeMgr time;
    struct WeekCase {
        Date date;
        int week;
    };
    // Weeks run from Monday and belong to the year of their Thursday: 30 December 2024 is a Monday
    // whose Thursday is 2 January 2025, so it is already week 1, while Friday 1 January 2027 still
    // counts in week 53 of 2026.
    const WeekCase weeks[] = {{{2024, 1, 1}, 1}, {{2024, 12, 30}, 1}, {{2026, 12, 31}, 53}, {{2027, 1, 1}, 53}, {{2027, 1, 4}, 1}, {{2025, 6, 15}, 24}};
    for (const WeekCase& c : weeks) EXPECT_EQ(time.getWeekOfYear(c.date), c.week) << c.date.year << "-" << c.date.month;

    struct SameCase {
        Date a, b;
        bool same;
    };
    const SameCase same[] = {
        {{2026, 12, 31}, {2027, 1, 1}, true}, // both in the last week of 2026
        {{2027, 1, 2}, {2026, 12, 28}, true},
        {{2024, 12, 30}, {2025, 1, 1}, true},  // both in the first week of 2025
        {{2025, 1, 3}, {2026, 1, 2}, false},   // week 1 of two different years
        {{2026, 12, 27}, {2027, 1, 1}, false}, // weeks 52 and 53
        {{2025, 6, 16}, {2025, 6, 22}, true},
        {{2025, 6, 15}, {2025, 6, 16}, false},
    };
    for (const SameCase& c : same) EXPECT_EQ(time.isSameWeek(c.a, c.b), c.same) << c.a.year << "-" << c.a.month;
}

// Every pair of days around the year ends of 2020 to 2026 against the ISO rule: a week belongs to
// the year of its Thursday.
TEST_F(AppleTimeMgrTest, SameWeekAcrossTheYearEndsFollowsIsoWeekYears) {
    using namespace std::chrono;
    // Moves a day to the Thursday of its week and counts from 1 January of that Thursday's year.
    // For Friday 1 January 2027 the encoding is 5, (5 + 6) % 7 is 4 and 3 - 4 steps back one day
    // to 31 December 2026; 364 / 7 + 1 then gives week 53 of 2026.
    auto isoWeek = [](sys_days day) {
        const weekday wd{day};
        const sys_days thursday = day + days(3 - static_cast<int>((wd.c_encoding() + 6) % 7));
        const year_month_day ymd{thursday};
        const sys_days first = sys_days{ymd.year() / January / 1};
        return std::pair<int, int>(static_cast<int>(ymd.year()), static_cast<int>((thursday - first).count() / 7 + 1));
    };
    auto dateOf = [](sys_days day) {
        const year_month_day ymd{day};
        return Date(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                    static_cast<int>(static_cast<unsigned>(ymd.day())), 12, 0, 0);
    };
    AppleTimeMgr time;
    for (int y = 2020; y <= 2026; ++y) {
        std::vector<sys_days> span;
        for (sys_days d = sys_days{year{y} / December / 22}; d <= sys_days{year{y + 1} / January / 10}; d += days(1))
            span.push_back(d);
        span.push_back(sys_days{year{y} / June / 15});
        // 28 December is in the last week of its year whatever its weekday, so it can share a week
        // number with the December days of year y, one year apart, and must still not match them.
        span.push_back(sys_days{year{y + 1} / December / 28});
        for (sys_days a : span) {
            for (sys_days b : span) {
                const Date da = dateOf(a), db = dateOf(b);
                EXPECT_EQ(time.isSameWeek(da, db), isoWeek(a) == isoWeek(b))
                    << da.year << "-" << da.month << "-" << da.day << " / " << db.year << "-" << db.month << "-" << db.day;
            }
        }
    }
    EXPECT_TRUE(time.isSameWeek(Date(2021, 12, 31), Date(2022, 1, 1)));  // Friday and Saturday of one week
    EXPECT_FALSE(time.isSameWeek(Date(2022, 1, 1), Date(2022, 12, 27))); // week 52 of 2021 and of 2022
}

// The base class's week count, on the platform's clock.
class CountedWeeksTimeMgr : public AppleTimeMgr {
public:
    int32_t getWeekOfYear(const Date& date) override { return TimeMgr::getWeekOfYear(date); }
};

TEST_F(AppleTimeMgrTest, DefaultWeekCountsFromTheFirstWeekStart) {
    CountedWeeksTimeMgr time;
    // 1 January 2024 is a Monday, and the days before the first Sunday count as week 0; 7 January
    // opens week 1 and 14 January week 2.
    EXPECT_EQ(time.getWeekOfYear(Date(2024, 1, 1)), 0);
    EXPECT_EQ(time.getWeekOfYear(Date(2024, 1, 6, 18, 0, 0)), 0); // the start keeps the time of day
    EXPECT_EQ(time.getWeekOfYear(Date(2024, 1, 7)), 1);
    EXPECT_EQ(time.getWeekOfYear(Date(2024, 1, 13)), 1);
    EXPECT_EQ(time.getWeekOfYear(Date(2024, 1, 14)), 2);
    EXPECT_FALSE(time.isSameWeek(Date(2024, 1, 1), Date(2025, 1, 1)));
}

// A language without a locale of its own formats with the environment's, here the C locale.
TEST_F(AppleTimeMgrTest, FormattedTextsFollowTheLocale) {
    const char* saved = std::getenv("LC_ALL");
    const std::string savedValue = saved ? saved : "";
    setenv("LC_ALL", "C", 1);
    AppleTimeMgr time;
    const struct {
        Date date;
        const char* monthYear;
        const char* date_;
        const char* timeOfDay;
    } cases[] = {
        {Date(2024, 3, 5, 13, 4, 5), "Mar 2024", "03/05/24", "13:04:05"},
        {Date(1999, 12, 31, 0, 0, 59), "Dec 1999", "12/31/99", "00:00:59"},
        {Date(2031, 1, 9, 23, 59, 0), "Jan 2031", "01/09/31", "23:59:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(time.formatMonthYear(c.date, 99), c.monthYear);
        EXPECT_EQ(time.formatDate(c.date, 99), c.date_);
        EXPECT_EQ(time.formatTime(c.date, 99), c.timeOfDay);
    }
    if (saved) setenv("LC_ALL", savedValue.c_str(), 1);
    else unsetenv("LC_ALL");

    EXPECT_STREQ(AppleTimeMgr::localeNameOfLanguage(0), "fr_FR");
    EXPECT_STREQ(AppleTimeMgr::localeNameOfLanguage(2), "en_US");
    EXPECT_STREQ(AppleTimeMgr::localeNameOfLanguage(14), "nl_NL");
    EXPECT_EQ(AppleTimeMgr::localeNameOfLanguage(15), nullptr);
    EXPECT_EQ(AppleTimeMgr::localeNameOfLanguage(-1), nullptr);
}

class CountingSynchronizer : public DateSynchronizer {
public:
    // The flag lies outside the object so that it can still be read after the destructor has set
    // it; it must outlive the synchroniser.
    explicit CountingSynchronizer(bool* deleted) : m_deleted(deleted) {}
    ~CountingSynchronizer() override { *m_deleted = true; }
    void synchronise() override { ++calls; }
    int calls = 0;

private:
    bool* m_deleted;
};

TEST_F(AppleTimeMgrTest, SynchroniserOwnershipAndForwarding) {
    bool deleted = false;
    auto* owned = new CountingSynchronizer(&deleted);
    {
        AppleTimeMgr time(owned, true);
        EXPECT_EQ(TimeMgr::getSingleton(), &time);
        EXPECT_EQ(owned->getTimeMgr(), &time);
        time.synchronise();
        EXPECT_EQ(owned->calls, 1);
    }
    // With true as second argument the manager deletes the synchroniser, so owned dangles from
    // here on and only the flag may be read.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(TimeMgr::getSingleton(), nullptr);

    bool kept = false;
    // A borrowed synchroniser lives on the stack and must not be deleted by the manager, whose end
    // only clears the back pointer.
    CountingSynchronizer borrowed(&kept);
    { AppleTimeMgr time(&borrowed, false); }
    EXPECT_FALSE(kept);
    EXPECT_EQ(borrowed.getTimeMgr(), nullptr);

    AppleTimeMgr plain; // its own HTTP synchroniser, with no service set: a quick failure
    ASSERT_NE(plain.getHTTPSynchronizer(), nullptr);
    plain.synchronise();
    plain.getHTTPSynchronizer()->wait();
    // Synchronised here means that the attempt has ended, not that it brought a time; the state
    // tells the failure apart.
    EXPECT_TRUE(plain.isSynchronised());
    EXPECT_EQ(plain.getServerTimeState(), TimeMgr::ServerTimeState::Failed);
}

} // namespace
