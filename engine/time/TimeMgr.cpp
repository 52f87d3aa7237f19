/*
 * Keeps the process-wide time manager and the calendar arithmetic that needs no platform call. The
 * constructor publishes the object and lends its marker to the time marker clock; the destructor
 * withdraws both. The week methods rest on getSecondsBetween, which answers 0 here, so week
 * numbers need a platform manager that overrides it. The fetch methods pass the server time from a
 * synchroniser's thread to readers through atomics.
 */
#include "engine/time/TimeMgr.h"

#include <cmath>

#include "engine/core/log/Log.h"

namespace Kesto {

TimeMgr* TimeMgr::s_singleton = nullptr;

namespace {
int64_t timeMarkerClock() { return TimeMgr::getSingleton() ? TimeMgr::getSingleton()->getTimeMarker() : 0; }
} // namespace

TimeMgr::TimeMgr() {
    s_singleton = this;
    setTimeMarkerClock(&timeMarkerClock);
}

TimeMgr::~TimeMgr() {
    // A newer manager may have taken the place since; its registration must survive this one's
    // end.
    if (s_singleton == this) {
        s_singleton = nullptr;
        setTimeMarkerClock(nullptr);
    }
}

int32_t TimeMgr::getWeekOfYear(const Date& date) {
    // The first week start keeps the date's hour, minutes and seconds, so the difference comes to
    // whole days.
    const int64_t seconds = getSecondsBetween(date, getFirstWeekStart(date));
    return static_cast<int32_t>(std::ceil(static_cast<double>(seconds) / 604800.0));
}

Date TimeMgr::getFirstWeekStart(const Date& date) {
    const int32_t year = date.year;
    const int32_t y = year % 100;
    const int32_t t = y + year / 400 + y / 4 + 5 * (year / 100) + 37;
    const int32_t w = (t % 7) + 5;
    Date start = date;
    start.month = 1;
    start.day = ((7 - (w % 7)) % 7) + 1;
    return start;
}

std::string TimeMgr::formatMonthYear(const Date&, int32_t) { return std::string(); }
std::string TimeMgr::formatDate(const Date&, int32_t) { return std::string(); }
std::string TimeMgr::formatTime(const Date&, int32_t) { return std::string(); }
Date TimeMgr::dateFromUnixTime(int64_t) { return Date(); }
Date TimeMgr::dateFromUnixTimeUtc(int64_t) { return Date(); }
int64_t TimeMgr::getSecondsBetween(const Date&, const Date&) { return 0; }
Date TimeMgr::addSeconds(const Date& date, int64_t) { return date; }

int32_t TimeMgr::dayOfYear(int32_t year, int32_t month, int32_t day) {
    // n1 counts the days as if February had 30; from March on (n2 = 1) n3 takes off 1 in a year
    // divisible by 4 and 2 otherwise. 1 March 2024: 91 - 1 + 1 - 30 = 61.
    const int32_t n1 = 275 * month / 9;
    const int32_t n2 = (month + 9) / 12;
    const double n3 = 1.0 + std::floor((year - 4 * (year / 4) + 2) / 3.0);
    return static_cast<int32_t>(n1 - n2 * n3 + day - 30);
}

bool TimeMgr::isSameDay(const Date& a, const Date& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

namespace {
// The year a week number belongs to: week 1 days of late December belong to the next year, week
// 52 or 53 days of early January to the previous one (ISO weeks).
int32_t weekYearOf(const Date& date, int32_t week) {
    if (date.month == 12 && week == 1) return date.year + 1;
    if (date.month == 1 && week >= 52) return date.year - 1;
    return date.year;
}
} // namespace

bool TimeMgr::isSameWeek(const Date& a, const Date& b) {
    const int32_t weekA = getWeekOfYear(a);
    const int32_t weekB = getWeekOfYear(b);
    return weekA == weekB && weekYearOf(a, weekA) == weekYearOf(b, weekB);
}

int32_t TimeMgr::dayOfWeek(const Date& date) {
    int32_t m = date.month;
    int32_t year = date.year;
    // January and February count as months 13 and 14 of the previous year. 1 January 2000 becomes
    // month 13 of 1999: 1 + 36 + 99 + 24 + 4 + 95 = 259, and 259 % 7 = 0, Saturday.
    if (m < 3) {
        m += 12;
        year -= 1;
    }
    const int32_t k = year % 100;
    const int32_t j = year / 100;
    return (date.day + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
}

void TimeMgr::beginServerTimeFetch() { m_synchronised.store(false); }

void TimeMgr::finishServerTimeFetch(bool succeeded, uint32_t seconds) {
    // A failed fetch also wipes the time of an earlier good one.
    m_serverTime.store(succeeded ? seconds : 0);
    m_serverTimeState.store(succeeded ? ServerTimeState::Valid : ServerTimeState::Failed);
    m_synchronised.store(true);
}

} // namespace Kesto
