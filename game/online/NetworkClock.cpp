/*
 * Keeps network time by adding frame time to one fetched value. Until that value arrives, update
 * asks the time manager for it with a growing delay and turns the waiting timer that
 * formatCountdown draws as dots. Once synchronised, the date and both countdowns are derived from
 * m_time; resync drops it and starts the wait again.
 */
#include "game/online/NetworkClock.h"

#include "engine/core/strings/TextHelpers.h"
#include "engine/services/PlayersDataMgr.h"
#include "engine/text/TextMgr.h"
#include "engine/time/TimeMgr.h"
#include "game/playerdata/SaveGame.h"

#include <algorithm>

namespace {

constexpr int64_t kSecondsPerDay = 86400;

std::string localText(const char* key) {
    Kesto::TextMgr* text = Kesto::TextMgr::getSingleton();
    return text ? text->getStringValue(key) : std::string(key);
}

} // namespace

void NetworkClock::advanceWait(int64_t dt) {
    // The cycle restarts at zero and drops the remainder: 3990 + 20 gives 0, not 10.
    m_wait = m_wait + dt < kWaitCycleMs ? m_wait + dt : 0;
}

void NetworkClock::update(int64_t dt) {
    if (m_synchronised) {
        m_time += dt;
        return;
    }
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    Kesto::PlayersDataMgr* players = Kesto::PlayersDataMgr::getSingleton();
    if (time && time->isSynchronised() && players && players->isOnline()) {
        const uint32_t fetched = time->getServerTime();
        if (fetched != 0) {
            // Widened before the multiplication, since today's milliseconds do not fit in 32 bits.
            m_time = int64_t(fetched) * 1000 + dt;
            m_synchronised = true;
            m_retryDelay = 0;
            m_sinceAsked = 0;
            return;
        }
        // No time yet (never asked, or the last fetch failed): ask again, no more often than the
        // back-off allows, so an unreachable server is not flooded.
        m_sinceAsked += dt;
        if (m_sinceAsked >= m_retryDelay) {
            m_sinceAsked = 0;
            // The first request goes out at once, the next ones after 30, 60, 120, 240 and 480 s,
            // then every 600 s.
            m_retryDelay = m_retryDelay == 0 ? kFirstRetryMs : std::min(m_retryDelay * 2, kLongestRetryMs);
            time->synchronise();
        }
        m_time = 0;
    }
    advanceWait(dt);
}

void NetworkClock::resync() {
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    if (!time || !time->isSynchronised()) return;
    time->synchronise();
    m_time = 0;
    m_synchronised = false;
    m_sinceAsked = 0;
    // The request just made counts as the first one, so update waits 30 s before it asks again.
    if (m_retryDelay == 0) m_retryDelay = kFirstRetryMs;
}

Kesto::Date NetworkClock::getDate() const {
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    if (!time) return Kesto::Date();
    return m_synchronised ? time->dateFromUnixTime(m_time / 1000) : time->getLocalDate();
}

int64_t NetworkClock::secondsUntilWeekEnd() const {
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    if (!m_synchronised || !time) return -1;
    const Kesto::Date now = time->dateFromUnixTime(m_time / 1000);
    if (!now.isValid()) return -1;
    // Days to Sunday from Saturday, Sunday, Monday ... Friday.
    static constexpr int64_t kDaysToSunday[7] = {1, 0, 6, 5, 4, 3, 2};
    const int64_t days = kDaysToSunday[Kesto::TimeMgr::dayOfWeek(now)];
    const int64_t secondOfDay = int64_t(now.hour) * 3600 + now.minutes * 60 + now.seconds;
    // Friday 22:00:00 gives 2 * 86400 + 86399 - 79200 = 179999 s; Sunday 23:59:59 gives 0.
    return days * kSecondsPerDay + (23 * 3600 + 59 * 60 + 59) - secondOfDay;
}

int64_t NetworkClock::secondsUntilLeagueEnd() const {
    Kesto::TimeMgr* time = Kesto::TimeMgr::getSingleton();
    if (!m_synchronised || !time) return -1;
    const Kesto::Date end = SaveGame::get().getLeagueMgr().getCurrentLeagueEndDate();
    if (end.year < 0 || end.month < 0 || end.day < 0) return -1;
    Kesto::Date whole = end;
    // A league end without a time of day counts from midnight.
    whole.hour = std::max(0, whole.hour);
    whole.minutes = std::max(0, whole.minutes);
    whole.seconds = std::max(0, whole.seconds);
    // Negative once the end has passed, which formatCountdown shows as ended.
    return time->getUnixTimeOfDate(whole) - m_time / 1000;
}

std::string NetworkClock::formatCountdown(int32_t slot, int64_t seconds, bool force) {
    // A wait of 2500 ms gives two dots.
    if (!m_synchronised) return std::string(size_t(std::clamp<int64_t>(m_wait / 1000, 0, 3)), '.');
    if (slot < 0 || slot >= kCountdownSlots) return std::string();
    Countdown& c = m_slots[slot];
    if (seconds < 1) {
        c.text = localText("STR_UI_LEAGUE_HASENDED");
        // Clearing the numbers makes the next running countdown build its text anew.
        c.days = c.hours = c.minutes = c.seconds = -1;
        return c.text;
    }
    auto show = [&](const char* key, int32_t first, int32_t second, int32_t days, int32_t hours, int32_t minutes,
                    int32_t secs) {
        // Units a form does not show are stored as -1, so 1 day 2 hours (1, 2, -1, -1) cannot be
        // mistaken for 2 hours 5 minutes (-1, 2, 5, -1).
        if (!force && c.days == days && c.hours == hours && c.minutes == minutes && c.seconds == secs) return;
        std::string text = localText(key);
        Kesto::replacePlaceholderInt(text, 1, first);
        Kesto::replacePlaceholderInt(text, 2, second);
        c.text = text;
        c.days = days;
        c.hours = hours;
        c.minutes = minutes;
        c.seconds = secs;
    };
    const int32_t hours = int32_t((seconds % kSecondsPerDay) / 3600);
    const int32_t minutes = int32_t(((seconds % kSecondsPerDay) % 3600) / 60);
    if (seconds >= kSecondsPerDay) {
        // 93784 s is 1 day 2 h 3 min 4 s and shows 1 and 2; the limit keeps a huge value from
        // overflowing the cast.
        const int32_t days = int32_t(std::min<int64_t>(seconds / kSecondsPerDay, INT32_MAX));
        show("STR_UI_LEAGUE_ENDSIN_TIMER_DAY_HOURS", days, hours, days, hours, -1, -1);
    } else if (seconds >= 3600) {
        show("STR_UI_LEAGUE_ENDSIN_TIMER_HOURS_MINUTES", hours, minutes, -1, hours, minutes, -1);
    } else {
        const int32_t secs = int32_t(seconds % 60);
        show("STR_UI_LEAGUE_ENDSIN_TIMER_MINUTES_SECONDS", minutes, secs, -1, -1, minutes, secs);
    }
    return c.text;
}
