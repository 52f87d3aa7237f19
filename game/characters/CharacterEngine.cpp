/*
 * Passes the caller's state by reference to stepRandomSeed, which advances it.
 */
#include "game/characters/CharacterEngine.h"

#include "game/characters/CharacterUtils.h"

uint32_t CharacterEngine::stepRandom(uint32_t& state) { return stepRandomSeed(state); }
