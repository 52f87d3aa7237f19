#pragma once
// The win screen's snapshot of the round, taken at every start of the screen: who won, who played
// (names, connection states, league rankings, costumes, round wins), how many players are shown,
// and which parts of the screen show (marker, cards, buttons, confirmation, medals, snow).

#include "game/playerdata/LeagueRanking.h"
#include "game/playerdata/SkinCostume.h"

#include <array>
#include <cstdint>
#include <string>

struct WinScreenResults {
    static constexpr int32_t kSlots = 4;
    // The gem bundle of a card holds one gem layout per count from 1 to this.
    static constexpr int32_t kMaxFirstTo = 7;

    // Slot (0 to 3) that won the round; -1 when nobody did.
    int32_t winner = -1;
    // Each slot's connection state (2: the connection was lost, a bot plays the slot).
    std::array<int32_t, kSlots> slotStates{};
    std::array<std::string, kSlots> names;
    std::array<LeagueRanking, kSlots> rankings{};
    std::array<SkinCostume, kSlots> costumes;
    std::array<int32_t, kSlots> roundWins{};
    int32_t playerCount = 1;
    // playerCount - 1: picks the layouts made for the player count.
    int32_t lastIndex = 0;
    // Non-zero when the match is over.
    int32_t matchOverLevel = 1;
    bool arena = true;
    bool snow = true;
    bool showMarker = true;
    bool showCards = true;
    bool showGo = true;
    bool showHome = true;
    bool confirmHome = true;
    bool matchOver = true;
    // Round wins that decide the match (gems per card).
    int32_t firstTo = kMaxFirstTo;

    bool hasWinner() const { return winner >= 0; }
    // A winner exists and the match is over.
    bool isDecisive() const { return hasWinner() && matchOver; }
    // The gem count of a card: first to within 1 to 7.
    int32_t gemCount() const { return firstTo < 1 ? 1 : firstTo > kMaxFirstTo ? kMaxFirstTo
                                                                              : firstTo; }
};
