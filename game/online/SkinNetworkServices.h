#pragma once
// The weekly gift's services over the online layer: the network clock's date and its seconds to
// the week's end, the game engine's random state for the draw, and the achievement manager's
// report of a claimed weekly challenge. Installed for the skin manager while it lives.

#include "game/playerdata/SkinServices.h"

class NetworkClock;

class SkinNetworkServices : public SkinServices {
public:
    explicit SkinNetworkServices(const NetworkClock& clock);
    ~SkinNetworkServices() override;
    SkinNetworkServices(const SkinNetworkServices&) = delete;
    SkinNetworkServices& operator=(const SkinNetworkServices&) = delete;

    // The clock's date and time once it is synchronised; the unset date before.
    Kesto::Date getNetworkDate() override;
    // The clock's seconds until Sunday 23:59:59; -1 while unsynchronised.
    int64_t secondsUntilWeekEnd() override;
    // The game engine's random state when there is an engine (the defaults' own state otherwise).
    uint32_t& randomState() override;
    // To the achievement manager when there is one (logged when there is none).
    void reportWeeklyChallengeClaimed() override;

private:
    const NetworkClock& m_clock;
};
