/*
 * Stores what is known about each player slot before its character exists: name, ranking, costume
 * and spawn point. The static CharacterEngine accessors all work on one PlayerTables record of the
 * current game services, so the values belong to the running game. Setters that take a slot log
 * and ignore a bad one, while getters quietly return an empty or default value.
 */
#include "game/characters/PlayerCharacters.h"

#include "engine/core/log/Log.h"
#include "game/characters/CharacterEngine.h"
#include "game/world/GameServices.h"

#include <array>
#include <string>

using namespace Kesto;

namespace {

// Follows the number of colour keys, but the name and spawn-order initialisers and the array
// passed to setSpawnOrder are written for four slots and must change with it.
constexpr int32_t kSlots = static_cast<int32_t>(kPlayerColorKeys.size());

bool isSlot(int32_t slot) { return slot >= 0 && slot < kSlots; }

// The per-slot tables of a game (a record of its services): names start as the colour keys.
struct PlayerTables {
    std::array<std::string, kSlots> names{kPlayerColorKeys[0], kPlayerColorKeys[1], kPlayerColorKeys[2], kPlayerColorKeys[3]};
    std::array<LeagueRanking, kSlots> rankings{};
    std::array<SkinCostume, kSlots> costumes{};
    // Spawn-point index of each slot.
    std::array<int16_t, kSlots> spawnOrder{0, 1, 2, 3};
};

// The running game's tables.
PlayerTables& tables() { return GameServices::current().record<PlayerTables>(); }

bool checkSlot(int32_t slot, const char* caller) {
    if (isSlot(slot)) return true;
    printText("[game] warning: %s: slot %d is not a player slot; ignored\n", caller, slot);
    return false;
}

// Only the names are copied, element by element at the same position; whatever else the target's
// elements hold stays as it was.
void copyCostumeNames(SkinCostume& to, const SkinCostume& from) {
    for (size_t i = 0; i < to.elements.size(); ++i) to.elements[i].name = from.elements[i].name;
}

} // namespace

const char* CharacterEngine::getPlayerColorKey(int32_t slot) {
    return isSlot(slot) ? kPlayerColorKeys[static_cast<size_t>(slot)] : "";
}

void CharacterEngine::setPlayerName(int32_t slot, const std::string& name) {
    if (checkSlot(slot, "player name")) tables().names[static_cast<size_t>(slot)] = name;
}

void CharacterEngine::setPlayerRanking(int32_t slot, const LeagueRanking& ranking) {
    if (checkSlot(slot, "player ranking")) tables().rankings[static_cast<size_t>(slot)] = ranking;
}

void CharacterEngine::setPlayerCostume(int32_t slot, const SkinCostume& costume) {
    if (checkSlot(slot, "player costume")) copyCostumeNames(tables().costumes[static_cast<size_t>(slot)], costume);
}

// The reference points into the running game's table, so a later setPlayerName for the slot shows
// through it. Copy the string to keep the old name.
const std::string& CharacterEngine::getPlayerName(int32_t slot) {
    static const std::string none;
    return isSlot(slot) ? tables().names[static_cast<size_t>(slot)] : none;
}

LeagueRanking CharacterEngine::getPlayerRanking(int32_t slot) {
    return isSlot(slot) ? tables().rankings[static_cast<size_t>(slot)] : LeagueRanking();
}

const SkinCostume& CharacterEngine::getPlayerCostume(int32_t slot) {
    static const SkinCostume none;
    return isSlot(slot) ? tables().costumes[static_cast<size_t>(slot)] : none;
}

// Reads all four entries without checking their values; order[i] becomes the spawn point of slot
// i.
void CharacterEngine::setSpawnOrder(const int16_t order[4]) {
    for (size_t i = 0; i < static_cast<size_t>(kSlots); ++i) tables().spawnOrder[i] = order[i];
}

// -1 marks a bad slot, since 0 is a valid spawn index.
int16_t CharacterEngine::getSpawnOrder(int32_t slot) {
    return isSlot(slot) ? tables().spawnOrder[static_cast<size_t>(slot)] : int16_t(-1);
}
