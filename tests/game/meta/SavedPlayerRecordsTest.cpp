// The meta state's league questions, answered by the save game's league manager.
#include "game/meta/SavedPlayerRecords.h"

#include "game/online/AchievementManager.h"
#include "game/playerdata/SaveGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the achievements reported.
class Recording : public AchievementManager {
public:
    void report(const std::string& identifier) override {
        // Keeps the part after the last dot. Without a dot, rfind gives npos, and adding 1 wraps
        // to 0, so the whole identifier is kept.
        reports.push_back(identifier.substr(identifier.rfind('.') + 1));
        AchievementManager::report(identifier);
    }
    std::vector<std::string> reports;
};

TEST(SavedPlayerRecords, TheLeagueManagerAnswers) {
    // The save game is shared by all tests of the program, so it is reset before and after.
    SaveGame::get().resetProfiles();
    League march;
    march.m_startDate = Kesto::Date(2027, 3, 1);
    march.m_endDate = Kesto::Date(2027, 4, 1);
    march.m_ranking = LeagueRanking(LeagueRanking::SILVER, 1);
    SaveGame::get().getLeagueMgr().setCurrentLeague(march);
    SavedPlayerRecords& records = SavedPlayerRecords::get();

    // The end date is the first moment outside the league: 31 March 23:59:59 is still inside, 1
    // April has ended it. An unknown date is passed as null and never ends a league.
    const struct {
        const char* what;
        bool known;
        Kesto::Date date;
        bool ended;
    } rows[] = {
        {"unknown date", false, Kesto::Date(2027, 4, 2), false},
        {"inside the league", true, Kesto::Date(2027, 3, 31, 23, 59, 59), false},
        {"at its end", true, Kesto::Date(2027, 4, 1), true},
        {"a clock gone back", true, Kesto::Date(2027, 2, 20), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(records.hasCurrentLeagueEnded(row.known ? &row.date : nullptr), row.ended) << row.what;

    // The league-ranking achievements up to SILVER 1.
    Recording achievements;
    achievements.init();
    // Reports each step up to the current ranking, lowest first; bronze 1 brings no achievement.
    records.reportLeagueRankings();
    EXPECT_EQ(achievements.reports, (std::vector<std::string>{"Bronze2", "Bronze3", "Silver1"}));
    SaveGame::get().resetProfiles();
}

} // namespace
