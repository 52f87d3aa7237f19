#pragma once
// This device's part in the online match, for the code below the online layer: the game engine's
// online manager answers (the composition root defines these).

#include <cstdint>

class GameEngine;

// This device hosts the online match.
bool isOnlineHost(GameEngine& engine);
// The local player's index in the online match.
int16_t getLocalOnlineIndex(GameEngine& engine);
// The zero-terminated name of the match's player with the online index; null for none.
const char* getOnlinePlayerName(GameEngine& engine, uint16_t index);
// The local player index of the online manager in use (the process's); none without one.
int16_t currentLocalOnlineIndex(int16_t none);
