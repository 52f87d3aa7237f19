#pragma once
// Questions every gameplay system asks about characters and entities: who steers a character and
// which player it belongs to, whether this device simulates it, how a player is named and ranked,
// which layout a player's title character or ghost is built from, and a few box tests. They hold
// no state and change no entity.

#include "engine/core/math/AARectangle.h"
#include "engine/core/math/Vector2.h"
#include "game/characters/PlayerServices.h"
#include "game/playerdata/SkinCostume.h"
#include "game/world/ActorBounds.h" // isEntityInRect, getCullingBounds

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Kesto {
class Entity;
}

// --- Ownership and control ------------------------------------------------------------------------
// The controller number of its local player controller, else the player index of its bot
// controller, else that of its ghost controller; -1 without any.
int32_t getCharacterPlayerIndex(const Kesto::Entity* entity);
// The player index of its title-character state, else of its ghost state; -1 without either
// (the 0xFFFF of "no player" reads as -1).
int32_t getOwnerPlayerIndex(const Kesto::Entity* entity);
// The online player index of a character played from another device; 0xFFFF without one.
uint16_t getOnlinePlayerIndex(const Kesto::Entity* entity);
// A bot or ghost controller with a player index other than -1. False for null.
bool isBotCharacter(const Kesto::Entity* entity);
// Steered by a player at this device. False for null.
bool isLocalPlayerCharacter(const Kesto::Entity* entity);
// Whether this device runs the character's simulation: offline every entity is; online a local
// player's character is, an AI-steered one (bot or ghost controller) exactly on the host, and an
// entity without any controller is not. False for null.
bool isSimulatedLocally(const Kesto::Entity* entity);
// The game kind is not the battle arena's nor above (unsigned compare).
bool isNonArenaGame();
// Snow falls over the maze: outside the battle arena, unless the saved settings switched it off.
bool isSnowEffectOn();
// Online: the slot is the online manager's local player index; offline: the slot's record is a
// local human's.
bool isLocalPlayerSlot(int32_t slot);
// Outside the battle arena, with the skin-choice screen's toggle off.
bool botsUseBotSkins();

// --- Lists ----------------------------------------------------------------------------------------
// The local players' characters (the local player controllers' filter), in its order.
std::vector<Kesto::Entity*> getLocalPlayerCharacters();
// The same plus, unless this device is an online client, the bots' title characters; sorted by
// entity address, without duplicates.
std::vector<Kesto::Entity*> getPlayerCharacters();
// Of those lists, the one with the smallest getCharacterPlayerIndex (the earlier on a tie); null
// for an empty list.
Kesto::Entity* findLowestPlayerCharacter();
Kesto::Entity* findLowestPlayerGulper();

// --- Names ------------------------------------------------------------------------------------------
// Nickname numbers of the battle arena: 1 to 999.
inline constexpr uint32_t kMaxNicknameNumber = 999;
// Draws a set is given this many tries before the lowest free number is taken.
inline constexpr int32_t kMaxNicknameDraws = 4 * static_cast<int32_t>(kMaxNicknameNumber);
// Taken by the generator in place of 0, its fixed point.
inline constexpr uint32_t kRandomSeedRestart = 0x2F6B1u;

// One step of the display-name generator: seed = ((seed x 48271) mod 2^32) mod 2147483647. A
// seed that is 0 (or becomes 0) is restarted from kRandomSeedRestart so the draws never stall.
uint32_t stepRandomSeed(uint32_t& seed);

// The text key of a slot's display name. A slot outside 0 to 3 gives the yellow key; outside the
// battle arena the slot's colour key; in the arena "STR_UI_BATTLE_ARENA_NICKNAMES_" and a number
// from 1 to 999 drawn with the calling thread's seed, in three digits. With a set of used numbers
// the number is drawn again while the set holds it (at most kMaxNicknameDraws draws, then the
// lowest free number; a full set keeps the last draw) and inserted when remember is set.
std::string getCharacterDisplayName(int32_t slot, std::set<uint32_t>* used = nullptr, bool remember = false);
// The same with an explicit generator state (the thread's seed by the one above).
std::string getCharacterDisplayName(int32_t slot, std::set<uint32_t>* used, bool remember, uint32_t& seed);

// (material, rank) of a name for the current league period: bronze 1 to 3, silver 1 to 3 or
// gold 1, stable for one name during one period.
LeagueRanking pickLeagueRankingForName(const std::string& name);

// A costume for a name: the content stage's number of parts (1 to 3, starting at a part drawn
// with the generator) are picked by a selector that stays the same for the name during a week of
// the year; the others stay "Default". Part types are 0, 1, 2 in that order.
SkinCostume pickRandomSkin(const std::string& name);
// The same with an explicit generator state and week of the year.
SkinCostume pickRandomSkin(const std::string& name, uint32_t& seed, int32_t week);

// The hashed layout name of the character to create for the entity's player: its title
// character, or its ghost when asGhost is set ("battlegulper1", "battlegulpbothumanskin3",
// "battleplayer2ghost", "battlebot4ghost" ...). An entity of no player gets its default name.
uint32_t getCharacterEntityName(const Kesto::Entity* entity, bool asGhost);
// A title character: its definition's ghostEntityName; a ghost: its own template; else 0.
uint32_t getDefaultCharacterEntityName(const Kesto::Entity* entity);

// --- Boxes --------------------------------------------------------------------------------------------
// A collision component whose four side types are all walls.
bool isWallEntity(const Kesto::Entity* entity);
// The entity's bounding box moved to its transform; false for null or without either component.
bool getEntityBounds(const Kesto::Entity* entity, Kesto::AARectangle& box);
// The entity's bounding box moved to the position; false for null or without a bounding box.
bool getEntityBoundsAt(const Kesto::Entity* entity, const Kesto::Vector2& position, Kesto::AARectangle& box);
// The box mirrored (flip) then turned by exactly 0, 90, 180 or 270 degrees; any other angle
// gives the empty box.
Kesto::AARectangle getOrientedBox(const Kesto::AARectangle& box, bool flip, int32_t degrees);
// The entity lies within the character's scare radius; false when the character has no
// CharacterCpt or TransformCpt.
bool isInScareRadius(const Kesto::Entity* entity, const Kesto::Entity* character);
