#pragma once
// The platform time manager: a steady clock for frames, the wall clock for the system and Unix
// times, the C library's calendar (in the device's time zone, or UTC where asked) for dates, and
// a date synchroniser for the server time. Weeks of the year follow ISO 8601 (Monday first; week 1
// holds the year's first Thursday).

#include <chrono>
#include <functional>

#include "engine/time/TimeMgr.h"

namespace Kesto {

class DateSynchronizer;
class HTTPDateSynchronizer;

class AppleTimeMgr : public TimeMgr {
public:
    // With its own HTTP synchroniser (no service addresses until they are set).
    AppleTimeMgr();
    // With a given synchroniser, deleted at destruction when owns is set.
    AppleTimeMgr(DateSynchronizer* synchronizer, bool owns);
    ~AppleTimeMgr() override;
    AppleTimeMgr(const AppleTimeMgr&) = delete;
    AppleTimeMgr& operator=(const AppleTimeMgr&) = delete;

    void init() override {}
    void close() override {}
    int64_t getTimeMs() override;
    int64_t getSystemTimeUs() override;
    int64_t getUnixTime() override;
    int32_t getCurrentWeekOfYear() override { return getWeekOfYear(getLocalDate()); }
    int32_t getWeekOfYear(const Date& date) override;
    Date getLocalDate() override;
    Date getUtcDate() override;
    Date getDate() override { return getUtcDate(); }
    std::string formatMonthYear(const Date& date, int32_t language) override;
    std::string formatDate(const Date& date, int32_t language) override;
    std::string formatTime(const Date& date, int32_t language) override;
    void synchronise() override;
    Date dateFromUnixTime(int64_t seconds) override { return dateFromUnixTimeUtc(seconds); }
    Date dateFromUnixTimeUtc(int64_t seconds) override;
    int64_t getSecondsBetween(const Date& a, const Date& b) override;
    Date addSeconds(const Date& date, int64_t seconds) override;

    // Another source of the time (microseconds since 1970): frame, system and Unix times and the
    // dates all follow it from now on, the frame time counting from the source's present reading.
    // An empty source brings the device's clocks back. Tests run whole games on a stepped clock.
    using TimeSource = std::function<int64_t()>;
    void setTimeSource(TimeSource source);

    DateSynchronizer* getSynchronizer() const { return m_synchronizer; }
    // The owned HTTP synchroniser, or null when another one was given.
    HTTPDateSynchronizer* getHTTPSynchronizer() const { return m_httpSynchronizer; }

    // The C library locale name tried for a language index (null for an unknown index).
    static const char* localeNameOfLanguage(int32_t language);

private:
    std::string format(const Date& date, int32_t language, const char* pattern);

    std::chrono::steady_clock::time_point m_start;
    TimeSource m_source;
    int64_t m_sourceStartUs = 0;
    DateSynchronizer* m_synchronizer = nullptr;
    HTTPDateSynchronizer* m_httpSynchronizer = nullptr;
    int32_t m_ownsSynchronizer = 0;
};

} // namespace Kesto
