/*
 * Checks the Date value type and the calendar helpers and server time state of TimeMgr. The Date
 * tests cover its limits, its ordering, a round trip through Lua text and creation through its
 * class description. The TimeMgr tests run tables of known dates through the calendar functions,
 * then pin what the base class returns when nothing overrides it. A FakeTimeMgr is the singleton
 * for as long as it lives, so each test makes its own.
 */
#include <gtest/gtest.h>

#include "engine/time/Date.h"
#include "engine/reflection/ReadLua.h"
#include "engine/reflection/WriteLua.h"
#include "tests/support/FakeManagers.h"

using namespace Kesto;
using KestoTest::FakeTimeMgr;

namespace {

TEST(DateTest, NewDateIsUnsetAndInvalid) {
    const Date d;
    EXPECT_EQ(d, Date(-1, -1, -1, -1, -1, -1));
    EXPECT_FALSE(d.isValid());
}

TEST(DateTest, Validity) {
    struct Case {
        Date date;
        bool valid;
    };
    // The upper limits are inclusive: hour 24, minute 60 and second 60 all pass. Months run from 1
    // to 12 and days from 1 to 31, while a year of -1 does not make a date invalid.
    const Case cases[] = {
        {{2024, 2, 29, 24, 60, 60}, true},
        {{2024, 1, 1, 0, 0, 0}, true},
        {{-1, 6, 1, 12, 0, 0}, true},
        {{2024, 0, 1, 0, 0, 0}, false},
        {{2024, 13, 1, 0, 0, 0}, false},
        {{2024, 1, 32, 0, 0, 0}, false},
        {{2024, 1, 0, 0, 0, 0}, false},
        {{2024, 1, 1, -1, 0, 0}, false},
        {{2024, 1, 1, 0, 61, 0}, false},
        {{2024, 1, 1, 0, 0, -1}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.date.isValid(), c.valid) << c.date.year << "-" << c.date.month;
}

TEST(DateTest, OrderingIsLexicographic) {
    const Date a(2024, 5, 1, 10, 0, 0);
    EXPECT_LT(a, Date(2024, 5, 1, 10, 0, 1));
    // The year decides first: 1 January 2025 is later although its month and hour are smaller.
    EXPECT_LT(a, Date(2025, 1, 1, 0, 0, 0));
    EXPECT_GT(a, Date(2024, 4, 30, 23, 59, 59));
    EXPECT_LE(a, a);
    EXPECT_NE(a, Date(2024, 5, 1, 10, 0, 2));
}

TEST(DateTest, ReflectsTheSixFieldsUnderTheirKeys) {
    Date d(2024, 3, 5, 13, 4, 5);
    WriteLua writer;
    reflectTop(writer, d, "d");
    const std::string& text = writer.getText();
    const char* keys[] = {"year = 2024", "month = 3", "day = 5", "hour = 13", "minutes = 4", "seconds = 5"};
    // Each key must be found further on than the one before, which fixes the order of the fields
    // in the text as well as their presence.
    size_t last = 0;
    for (const char* key : keys) {
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key;
        last = at;
    }
    // The written text is read into an unset date, so equality proves that all six fields came
    // back.
    ReadLua reader;
    ASSERT_TRUE(reader.loadBuffer(text.c_str(), text.size()));
    Date back;
    reflectTop(reader, back, "d");
    EXPECT_EQ(back, d);
}

TEST(DateTest, ClassDescriptionCreatesAnUnsetDate) {
    const Reflective::ClassDesc& desc = Date::classDesc();
    EXPECT_STREQ(desc.name, "Date");
    // The lookup by hashed name must give the very same description object, not an equal one.
    EXPECT_EQ(ClassesSet::staticDefault().findClass(desc.hashedName), &desc);
    Reflective* made = desc.create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(*static_cast<Date*>(made), Date(-1, -1, -1, -1, -1, -1));
    // The object came from the description's create(), so it goes back through its destroy().
    desc.destroy(made);
}

TEST(TimeMgrTest, DayOfYear) {
    struct Case {
        int year, month, day, want;
    };
    // Days count from 1. For 1 March 2024 that is 31 + 29 + 1 = 61, and 60 in 2023; 2000 is a leap
    // year because it divides by 400.
    const Case cases[] = {{2024, 3, 1, 61}, {2023, 3, 1, 60}, {2024, 12, 31, 366}, {2023, 12, 31, 365}, {2023, 1, 1, 1}, {2000, 3, 1, 61}, {2024, 2, 29, 60}};
    FakeTimeMgr time;
    for (const Case& c : cases) {
        EXPECT_EQ(TimeMgr::dayOfYear(c.year, c.month, c.day), c.want) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(time.dayOfYear(Date(c.year, c.month, c.day)), c.want);
    }
}

TEST(TimeMgrTest, DayOfWeek) {
    struct Case {
        Date date;
        int want;
    };
    // The week is numbered from Saturday as 0: Sunday is 1, Monday 2 and Friday 6. 1 January 2024
    // was a Monday, hence 2.
    const Case cases[] = {{{2024, 1, 1}, 2}, {{2025, 2, 28}, 6}, {{2024, 2, 29}, 5}, {{2023, 1, 1}, 1}, {{2026, 12, 12}, 0}, {{2000, 1, 1}, 0}};
    for (const Case& c : cases) EXPECT_EQ(TimeMgr::dayOfWeek(c.date), c.want);
}

TEST(TimeMgrTest, FirstWeekStartKeepsTheTimeOfDay) {
    struct Case {
        int year, day;
    };
    const Case cases[] = {{2023, 1}, {2024, 6}, {2025, 5}, {2026, 4}, {2028, 1}};
    FakeTimeMgr time;
    for (const Case& c : cases) {
        // The date passed in lies in July: its year selects the day in January, and its hour,
        // minute and second are carried over unchanged.
        const Date start = time.getFirstWeekStart(Date(c.year, 7, 20, 8, 30, 15));
        EXPECT_EQ(start, Date(c.year, 1, c.day, 8, 30, 15)) << c.year;
    }
}

TEST(TimeMgrTest, SameDayAndSameWeekWithDefaults) {
    FakeTimeMgr time; // every week number is 0 with the default clock
    EXPECT_TRUE(TimeMgr::isSameDay(Date(2024, 5, 1, 1, 0, 0), Date(2024, 5, 1, 23, 0, 0)));
    EXPECT_FALSE(TimeMgr::isSameDay(Date(2024, 5, 1), Date(2024, 5, 2)));
    // Four months apart, yet the same week, because the years match and both week numbers are 0.
    EXPECT_TRUE(time.isSameWeek(Date(2024, 5, 1), Date(2024, 9, 1)));
    // Neighbouring days, but the years differ, and that alone makes the weeks differ.
    EXPECT_FALSE(time.isSameWeek(Date(2024, 12, 31), Date(2025, 1, 1)));
}

TEST(TimeMgrTest, BaseDefaultsAndSingleton) {
    {
        // The inner block ends the manager's life, so that the check after it can see the
        // singleton cleared.
        FakeTimeMgr time;
        EXPECT_EQ(TimeMgr::getSingleton(), &time);
        EXPECT_EQ(time.getTimeMarker(), time.now * 1000);
        EXPECT_EQ(time.getUnixTime(), -1);
        EXPECT_EQ(time.getUtcDate(), Date());
        EXPECT_EQ(time.dateFromUnixTime(0), Date());
        EXPECT_EQ(time.formatDate(Date(2024, 1, 1), 2), "");
        // The base has no calendar arithmetic of its own: adding 60 seconds gives the date back
        // unchanged.
        EXPECT_EQ(time.addSeconds(Date(2024, 1, 1), 60), Date(2024, 1, 1));
        // True before any fetch, because the flag only says that none is pending; the state None
        // says that no server time has come yet.
        EXPECT_TRUE(time.isSynchronised());
        EXPECT_EQ(time.getServerTime(), 0u);
        EXPECT_EQ(time.getServerTimeState(), TimeMgr::ServerTimeState::None);
        time.beginServerTimeFetch();
        EXPECT_FALSE(time.isSynchronised());
        time.finishServerTimeFetch(true, 1700000000u);
        EXPECT_TRUE(time.isSynchronised());
        EXPECT_TRUE(time.hasServerTime());
        EXPECT_EQ(time.getServerTime(), 1700000000u);
    }
    EXPECT_EQ(TimeMgr::getSingleton(), nullptr);
}

} // namespace
