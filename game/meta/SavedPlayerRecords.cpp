/*
 * Passes the meta state's two league questions to the save game's league manager, and the ranking
 * on to the achievement manager.
 */
#include "game/meta/SavedPlayerRecords.h"

#include "engine/core/log/Log.h"
#include "game/online/AchievementManager.h"
#include "game/playerdata/SaveGame.h"

SavedPlayerRecords& SavedPlayerRecords::get() {
    static SavedPlayerRecords records;
    return records;
}

void SavedPlayerRecords::reportLeagueRankings() {
    const LeagueRanking ranking = SaveGame::get().getLeagueMgr().getCurrentRanking();
    AchievementManager* achievements = AchievementManager::getInstance();
    if (!achievements) {
        Kesto::printText("[meta] no achievement manager: the league ranking (material %d, rank %u) is not reported\n",
                         ranking.m_material, ranking.m_rank);
        return;
    }
    achievements->reportLeagueRankings(ranking);
}

bool SavedPlayerRecords::hasCurrentLeagueEnded(const Kesto::Date* networkDate) {
    // The null test comes first, so an unknown date answers false and is never dereferenced.
    return networkDate && SaveGame::get().getLeagueMgr().hasCurrentLeagueEnded(*networkDate);
}
