#pragma once
// The engine's single clock: milliseconds since start for the frame loop, a microsecond marker
// for the profiler and the log, the system time for seeding, calendar dates, week arithmetic,
// localized date texts and the server time fetched by a date synchroniser.
// The base class gives default answers; the platform's time manager fills in the calendar.

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/time/Date.h"

namespace Kesto {

class TimeMgr {
public:
    // Outcome of the last server-time fetch.
    enum class ServerTimeState : uint8_t { None,
                                           Valid,
                                           Failed };

    TimeMgr();
    virtual ~TimeMgr();

    static TimeMgr* getSingleton() { return s_singleton; } // process-wide by nature: the device's clock

    virtual void init() = 0;
    virtual void close() = 0;
    virtual int64_t getTimeMs() = 0;
    // Microseconds, for the profiler and the log prefix.
    virtual int64_t getTimeMarker() { return getTimeMs() * 1000; }
    virtual int64_t getSystemTimeUs() = 0;
    virtual int64_t getUnixTime() { return -1; }
    virtual int32_t getCurrentWeekOfYear() { return getWeekOfYear(getUtcDate()); }
    // Whole weeks (rounded up) since the first week start of the date's year.
    virtual int32_t getWeekOfYear(const Date& date);
    virtual int32_t dayOfYear(const Date& date) { return dayOfYear(date.year, date.month, date.day); }
    // A copy of the date in January at the start of the year's first week.
    virtual Date getFirstWeekStart(const Date& date);
    virtual Date getLocalDate() { return Date(); }
    virtual Date getUtcDate() { return Date(); }
    virtual Date getDate() { return Date(); }
    virtual std::string formatMonthYear(const Date& date, int32_t language);
    virtual std::string formatDate(const Date& date, int32_t language);
    virtual std::string formatTime(const Date& date, int32_t language);
    virtual void synchronise() {}
    virtual Date dateFromUnixTime(int64_t seconds);
    virtual Date dateFromUnixTimeUtc(int64_t seconds);
    virtual int64_t getUnixTimeOfDate(const Date& date) { return getSecondsBetween(date, Date(1970, 1, 1)); }
    // a - b in seconds.
    virtual int64_t getSecondsBetween(const Date& a, const Date& b);
    virtual Date addSeconds(const Date& date, int64_t seconds);

    static int32_t dayOfYear(int32_t year, int32_t month, int32_t day);
    static bool isSameDay(const Date& a, const Date& b);
    bool isSameWeek(const Date& a, const Date& b);
    // 0 = Saturday, 1 = Sunday, 2 = Monday ... 6 = Friday.
    static int32_t dayOfWeek(const Date& date);

    // True while no fetch is running.
    bool isSynchronised() const { return m_synchronised.load(); }
    void setSynchronised(bool value) { m_synchronised.store(value); }
    // Seconds since 1970 from the last successful fetch; 0 until one succeeds or after a failed one.
    uint32_t getServerTime() const { return m_serverTime.load(); }
    void setServerTime(uint32_t seconds) { m_serverTime.store(seconds); }
    ServerTimeState getServerTimeState() const { return m_serverTimeState.load(); }
    bool hasServerTime() const { return getServerTimeState() == ServerTimeState::Valid; }

    // Fetch bookkeeping for synchronisers: start clears the flag; finish stores the time and its
    // state first and sets the flag last.
    void beginServerTimeFetch();
    void finishServerTimeFetch(bool succeeded, uint32_t seconds);

private:
    static TimeMgr* s_singleton;
    std::atomic<bool> m_synchronised{true};
    std::atomic<uint32_t> m_serverTime{0};
    std::atomic<ServerTimeState> m_serverTimeState{ServerTimeState::None};
};

} // namespace Kesto
