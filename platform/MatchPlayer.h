#pragma once
// One player of a match as the match layer knows it: the id the player announced and the alias
// shown to the others. Ids are what members are told apart by; aliases are for display only.

#include <string>

namespace Kesto {

struct MatchPlayer {
    std::string playerId;
    std::string alias;

    bool operator==(const MatchPlayer& other) const { return playerId == other.playerId; }
};

} // namespace Kesto
