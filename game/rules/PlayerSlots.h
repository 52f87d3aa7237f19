#pragma once
// The record of the current match: the level or lesson index, the round counter and the four
// player slots with each player's kind, name, ranking, costume, rounds won and online connection
// state. The network events keep the connection states up to date, and a per-frame refresh marks
// players that have been silent for more than 3000 ms.

#include "game/characters/PlayerServices.h"
#include "game/playerdata/LeagueRanking.h"
#include "game/playerdata/SkinCostume.h"

#include <array>
#include <cstdint>
#include <string>

struct PlayerConnection;

struct PlayerSlot {
    // Player kinds.
    static constexpr int32_t kLocalHuman = 0;
    static constexpr int32_t kRemote = 1;
    static constexpr int32_t kBot = 2;
    // Connection states.
    static constexpr int32_t kAbsent = 0;
    static constexpr int32_t kConnected = 1;
    static constexpr int32_t kBackground = 2;
    static constexpr int32_t kSilent = 3;
    static constexpr int32_t kLeft = 4;

    int32_t kind = kLocalHuman;
    std::string name;
    LeagueRanking ranking;
    SkinCostume costume;
    int32_t roundsWon = 0;
    bool roundWinner = false;
    int32_t connectionState = kAbsent;
    bool readingRules = false;
    // Online: a remote player the match waits for.
    bool expected = false;
    // Time manager milliseconds of the last change or message.
    int64_t timeStamp = 0;
};

class PlayerSlots {
public:
    static constexpr int32_t kSlotCount = 4;
    // The slot index of a touch that names no player.
    static constexpr uint16_t kNoSlot = 0xFFFF;
    // A player heard of longer ago than this is silent.
    static constexpr int64_t kSilenceLimitMs = 3000;

    // The one record of the running program.
    static PlayerSlots& get();

    static bool isSlot(int32_t slot) { return slot >= 0 && slot < kSlotCount; }
    // The slot, or null (with a warning naming the caller) when the index names no slot.
    PlayerSlot* slotAt(int32_t slot, const char* caller);
    const PlayerSlot& operator[](int32_t slot) const { return m_slots[static_cast<size_t>(slot)]; }
    PlayerSlot& operator[](int32_t slot) { return m_slots[static_cast<size_t>(slot)]; }

    // Online only: the local player's slot connected, the others absent; every slot a local
    // human, not expected, time stamp 0.
    void resetForOnline();
    // Level index 0, round counter 1.
    void resetRoundCounters();
    // The first slot whose round-winner flag is set, or -1.
    int32_t getRoundWinner() const;
    // Slots that are not bots and neither absent nor left.
    int32_t countActivePlayers() const;
    // 4 online; offline the slots that are not absent.
    int32_t countPlayers() const;
    // The first slot the match must wait for (expected and neither connected nor left and not a
    // bot, or reading the rules), else the input mapper's first player with a disconnected game
    // pad, or -1.
    int32_t findWaitingSlot() const;
    bool isNobodyWaiting() const { return findWaitingSlot() == -1; }

    // A player connected: state 1, time stamp now, its costume names and ranking from the payload.
    void setSlotInfo(const PlayerConnection& connection);
    void setSlotState4(int32_t slot) { setSlotState(slot, PlayerSlot::kLeft); }
    void setSlotState2(int32_t slot) { setSlotState(slot, PlayerSlot::kBackground); }
    void setSlotState1(int32_t slot) { setSlotState(slot, PlayerSlot::kConnected); }
    // Connection state and time stamp now.
    void setSlotState(int32_t slot, int32_t state);
    // The reading-rules flag and time stamp now.
    void setSlotValue(int32_t slot, bool reading);
    // A message from the slot: connected with time stamp now, unless in the background; nothing
    // for kNoSlot.
    void touchSlot(uint16_t slot);
    // Once a frame: connection states follow the online game (see the definition).
    void refresh();

    // Time manager milliseconds (0 without a time manager).
    static int64_t now();

    // Set when the next game's parameters arrive, cleared when an end of game is handled.
    bool nextGame = true;
    int16_t setupValue = -1;
    // The tutorial's current lesson; also set from the next game's parameters.
    int32_t levelIndex = 0;
    // Incremented by the heads-up display at each round start.
    int32_t roundCounter = 1;
    // The last round ended without a winner.
    bool draw = false;
    int32_t trailing = -1;

private:
    std::array<PlayerSlot, kSlotCount> m_slots;
};
