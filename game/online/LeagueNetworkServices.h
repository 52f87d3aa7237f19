#pragma once
// The league's services over the online layer: the network date of a network clock and the
// achievement manager's league-ranking report. Installed for the leagues while it lives.

#include "game/playerdata/League.h"

class NetworkClock;

class LeagueNetworkServices : public LeagueServices {
public:
    explicit LeagueNetworkServices(const NetworkClock& clock);
    ~LeagueNetworkServices() override;
    LeagueNetworkServices(const LeagueNetworkServices&) = delete;
    LeagueNetworkServices& operator=(const LeagueNetworkServices&) = delete;

    // The clock's date and time once it is synchronised; the unset date before.
    Kesto::Date getNetworkDate() override;
    // To the achievement manager when there is one (logged when there is none).
    void reportLeagueRankings(const LeagueRanking& ranking) override;

private:
    const NetworkClock& m_clock;
};
