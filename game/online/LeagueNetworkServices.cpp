/*
 * Passes the leagues' requests on to a network clock and the achievement manager. The clock is
 * held by reference and must outlive this object, while the achievement manager is looked up again
 * at each report, so it may appear later than this object.
 */
#include "game/online/LeagueNetworkServices.h"

#include "engine/core/log/Log.h"
#include "game/online/AchievementManager.h"
#include "game/online/NetworkClock.h"

LeagueNetworkServices::LeagueNetworkServices(const NetworkClock& clock) : m_clock(clock) { install(this); }

LeagueNetworkServices::~LeagueNetworkServices() {
    // Uninstalls only itself: if another instance was installed in the meantime, that one stays in
    // place.
    if (&get() == this) install(nullptr);
}

// Callers must be ready for the unset date, which they get until the clock is synchronised.
Kesto::Date LeagueNetworkServices::getNetworkDate() { return m_clock.isSynchronised() ? m_clock.getDate() : Kesto::Date(); }

void LeagueNetworkServices::reportLeagueRankings(const LeagueRanking& ranking) {
    AchievementManager* achievements = AchievementManager::getInstance();
    if (!achievements) {
        Kesto::printText("[league] no achievement manager: the ranking (material %d, rank %u) is not reported\n",
                         ranking.m_material, ranking.m_rank);
        return;
    }
    achievements->reportLeagueRankings(ranking);
}

int64_t LeagueNetworkServices::getSecondsUntilLeagueEnd() { return m_clock.secondsUntilLeagueEnd(); }

void LeagueNetworkServices::reportLeagueLoyalty() {
    AchievementManager* achievements = AchievementManager::getInstance();
    if (!achievements) {
        Kesto::printText("[league] no achievement manager: the league loyalty is not reported\n");
        return;
    }
    achievements->reportLeagueLoyalty();
}
