#pragma once
// The meta state's questions about the player's league, answered by the save game's league
// manager: the league-ranking achievements up to the running league's ranking, and whether the
// running league has ended at the network date. The weekly gift is not wired in yet.

#include "game/meta/MetaStateMgr.h"

class SavedPlayerRecords : public NotWiredPlayerRecords {
public:
    // One for the program: it keeps nothing of its own.
    static SavedPlayerRecords& get();

    // To the achievement manager when there is one (logged when there is none).
    void reportLeagueRankings() override;
    // False while the network date is unknown (null).
    bool hasCurrentLeagueEnded(const Kesto::Date* networkDate) override;
};
