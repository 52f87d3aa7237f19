#pragma once
// Player and leaderboard records known to the default class set by name ("Kesto::Player",
// "Kesto::LeaderBoardScore", "Kesto::LocalLeaderBoard", "Kesto::LocalScoresData"); they are
// created by name but carry no reflected fields.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflection/Reflective.h"

namespace Kesto {

// A platform player: the local one is named "Player" while nobody is authenticated. The local
// player's record also tells whether the account is signed in and on which device.
struct Player : Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor&) {}

    std::string playerId;
    std::string name = "Player";
    bool connected = false;
    std::string deviceModel;
};

struct LeaderBoardScore : Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor&) {}

    std::string playerId;
    int64_t value = 0;
    int32_t rank = -1;
};

struct LocalLeaderBoard : Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor&) {}

    std::string leaderboardId;
    std::vector<LeaderBoardScore> scores;
};

struct LocalScoresData : Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(ReflectiveFunctor&) {}

    std::vector<LocalLeaderBoard> boards;
};

// Enters the four descriptions into a class set (the default set gets them at start-up).
void registerLeaderBoardRecords(ClassesSet& set);

} // namespace Kesto
