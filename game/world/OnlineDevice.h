#pragma once
// This device's part in the online match, for the code below the online layer: the game engine's
// online manager answers, or the one named below (the composition root defines these).

#include <cstdint>

class GameEngine;
struct CharacterStateEvent;

// This device hosts the online match.
bool isOnlineHost(GameEngine& engine);
// The local player's index in the online match.
int16_t getLocalOnlineIndex(GameEngine& engine);
// The zero-terminated name of the match's player with the online index; null for none.
const char* getOnlinePlayerName(GameEngine& engine, uint16_t index);
// The local player index of the process's online manager (the one event payloads name their
// sender by); none without one.
int16_t processLocalOnlineIndex(int16_t none);

// The online manager a match uses: the running engine's, else the process's. Whether there is one,
// its local player index (none without one), and a player leaving it (nothing without one).
bool hasMatchOnlineManager();
int16_t matchLocalOnlineIndex(int16_t none);
void removeMatchOnlinePlayer(uint16_t index);

// The running game's replication takes a character's state received from its device (nothing
// without a running game or without replication).
void applyReceivedCharacterState(const CharacterStateEvent& e);
