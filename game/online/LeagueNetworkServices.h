#pragma once
// The leagues' services over the online layer: the network date and the league countdown of a
// network clock, and the achievement manager's league-ranking and league-loyalty reports.
// Installed for the leagues while it lives.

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
    // The clock's countdown to the save game's running league's end.
    int64_t getSecondsUntilLeagueEnd() override;
    // To the achievement manager when there is one (logged when there is none).
    void reportLeagueLoyalty() override;

private:
    const NetworkClock& m_clock;
};
