#pragma once
// Questions the battle, tutorial and outro rules ask about the title characters of the running
// game: who is still alive, who is still in the game, which character belongs to a player. All
// answer "none" (0 or null) without a running game engine. Title characters are walked in the
// order of the character system's filter.

// findLowestPlayerGulper (the tutorial's player) and getGulperPlayerIndex come with the
// character utilities and the title-character system.
#include "game/characters/CharacterUtils.h"
#include "game/characters/gulper/GulperSystem.h"

#include <cstdint>
#include <functional>

namespace Kesto {
class Entity;
}

// Calls f for every title character (GulperCpt) of the character filter, in filter order.
void forEachTitleCharacter(const std::function<void(Kesto::Entity*)>& f);
// Title characters without DeadCpt.
int32_t countAliveTitleCharacters();
// Title characters without DeadCpt, those spawned this frame and not yet activated included.
int32_t countTitleCharactersInGame();
// The first title character whose player index is the slot; null for -1 or when none.
Kesto::Entity* findGulperOfPlayer(int32_t slot);
// The first title character of the filter without DeadCpt, or null.
Kesto::Entity* findFirstLivingGulper();
// The running game's level has wormholes (its wormhole system's test); false without a running game.
bool runningLevelHasWormholes();
