#pragma once
// What the character code asks of the game engine of a match, over what the world's base asks
// (game/root's CharacterEngine answers): the game clock and the engine's random state, the systems the
// world wired for the characters, the players' count and the actors it knows by online id. The
// title characters' per-slot tables (names, rankings, costumes, spawn order) are the characters'
// own (game/characters/PlayerCharacters.cpp).

#include "engine/core/math/Vector2.h"
#include "game/playerdata/LeagueRanking.h"
#include "game/playerdata/SkinCostume.h"
#include "game/world/WorldEngine.h"

#include <cstdint>
#include <string>

struct CharacterLinks;

class CharacterEngine : public WorldEngine {
public:
    // The running game's engine (WorldEngine::getInstance) as the characters see it.
    static CharacterEngine* getInstance() { return static_cast<CharacterEngine*>(WorldEngine::getInstance()); }

    // The systems the character code reaches, as the world wired them; null without a world.
    virtual const CharacterLinks* getCharacterLinks() const = 0;
    // The game clock and the current frame's elapsed time, in milliseconds.
    virtual int64_t getGameTime() const = 0;
    virtual int64_t getFrameTime() const = 0;
    // Systems multiply their elapsed time by it.
    virtual float getTimeSpeedFactor() const = 0;
    // The game-wide random state (0 until seeded); callers step it with stepRandom.
    virtual uint32_t* getRandomState() = 0;
    virtual int32_t getPlayerCount() = 0;
    // Online: whether this device is the host; offline: true.
    virtual bool isHostOrOffline() = 0;
    virtual void registerActorGuid(uint16_t key, Kesto::Entity* entity) = 0;
    virtual void unregisterActorGuid(uint16_t key) = 0;
    // The entity whose OnlineCpt holds the id, or null.
    virtual Kesto::Entity* findEntityByOnlineId(uint32_t id) = 0;
    // A new actor at the position, activated at the next frame.
    virtual void spawnActor(uint32_t layoutHash, const Kesto::Vector2& position) = 0;

    // x <- ((x * 48271) mod 2^32) mod 2147483647; returns the new x. A state that is 0, or becomes
    // 0, restarts from a fixed non-zero value: the generator never sticks at its fixed point.
    static uint32_t stepRandom(uint32_t& state);

    // --- The title characters' tables of the running game (game/characters/PlayerCharacters.cpp) ---
    // One table entry each; a slot outside 0 to 3 is ignored with a warning.
    static void setPlayerName(int32_t slot, const std::string& name);
    static void setPlayerRanking(int32_t slot, const LeagueRanking& ranking);
    // Copies the three element names only.
    static void setPlayerCostume(int32_t slot, const SkinCostume& costume);
    static const std::string& getPlayerName(int32_t slot);
    static LeagueRanking getPlayerRanking(int32_t slot);
    static const SkinCostume& getPlayerCostume(int32_t slot);
    // The colour text key of a slot ("STR_GULPERPLAYER_YELLOW", _GREEN, _PINK, _BLUE).
    static const char* getPlayerColorKey(int32_t slot);
    // The spawn-point index of each slot, as the match-start parameters give them.
    static void setSpawnOrder(const int16_t order[4]);
    static int16_t getSpawnOrder(int32_t slot);
};
