#pragma once
// A wall clock that never trusts the device: it starts from the network time the time manager
// fetched and runs on with the frame time. The weekly and league countdowns are measured on it;
// until it has a time they answer -1 and the countdown text is a few waiting dots. Main thread only.

#include "engine/time/Date.h"

#include <cstdint>
#include <string>

class NetworkClock {
public:
    // The waiting dots run from none to three and start again every 4 s.
    static constexpr int64_t kWaitCycleMs = 4000;
    // An unanswered or failed fetch is asked again after 30 s, then twice as late after each
    // failure, up to 10 minutes.
    static constexpr int64_t kFirstRetryMs = 30'000;
    static constexpr int64_t kLongestRetryMs = 600'000;
    static constexpr int32_t kCountdownSlots = 2;

    // One frame of dt ms: runs the clock, or takes the fetched time once the player is online.
    void update(int64_t dt);
    // Forgets the time and asks for a new one (when the time manager is not fetching already).
    void resync();

    bool isSynchronised() const { return m_synchronised; }
    // Milliseconds since 1970-01-01; 0 while unsynchronised.
    int64_t getTime() const { return m_time; }
    int64_t getWaitTimer() const { return m_wait; }
    // The time manager's date of the clock, or the device's local date while unsynchronised.
    Kesto::Date getDate() const;
    // Seconds until Sunday 23:59:59 of this week; -1 while unsynchronised.
    int64_t secondsUntilWeekEnd() const;
    // Seconds until the save game's running league ends; -1 while unsynchronised or without a
    // league end.
    int64_t secondsUntilLeagueEnd() const;
    // The countdown text of a slot (0 or 1) for that many seconds left. A slot keeps its text
    // while the numbers it shows stay the same, unless forced; unsynchronised, the waiting dots.
    std::string formatCountdown(int32_t slot, int64_t seconds, bool force);

private:
    struct Countdown {
        int32_t days = -1, hours = -1, minutes = -1, seconds = -1;
        std::string text;
    };
    void advanceWait(int64_t dt);

    int64_t m_time = 0;
    bool m_synchronised = false;
    int64_t m_wait = 0;
    int64_t m_retryDelay = 0; // 0: the next fetch is asked at once
    int64_t m_sinceAsked = 0;
    Countdown m_slots[kCountdownSlots];
};
