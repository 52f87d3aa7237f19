#pragma once
// What the weekly gift asks of the rest of the game: the network date and the seconds until the
// network clock's week ends, the game's random state for the draw, and the achievements' report of
// a claimed weekly challenge. The online layer installs the real ones; the defaults take the
// leagues' network date, keep a random state of their own, know no week end and report nothing.

#include "engine/time/Date.h"

#include <cstdint>

class SkinServices {
public:
    virtual ~SkinServices() = default;

    // The installed services (the defaults when none is installed).
    static SkinServices& get();
    // Installs services (not owned); null restores the defaults.
    static void install(SkinServices* services);

    // The network date and time; the unset date while it is not known (the leagues' by default).
    virtual Kesto::Date getNetworkDate();
    // Seconds until the network clock's week ends (Sunday 23:59:59); -1 while unknown.
    virtual int64_t secondsUntilWeekEnd() { return -1; }
    // The random state the gift draw advances (the game engine's); 0 until seeded.
    virtual uint32_t& randomState() { return m_randomState; }
    // A weekly challenge was claimed.
    virtual void reportWeeklyChallengeClaimed() {}
    // The time manager's week test; false without a time manager.
    virtual bool isSameWeek(const Kesto::Date& a, const Kesto::Date& b);

private:
    uint32_t m_randomState = 0;
};
