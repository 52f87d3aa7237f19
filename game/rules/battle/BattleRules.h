#pragma once
// The battle's rules behind the game-mode dispatch: the bag of the 22 battle levels of a player
// count drawn with the game's random state, the level paths, the power and character actors of
// the session's setup, the preload list, the tuning values and the battle level entity.

#include "game/rules/BattleMode.h"

#include <cstdint>
#include <string>
#include <vector>

class BattleRules : public BattleMode {
public:
    static constexpr int32_t kLevelCount = 22;
    static constexpr int32_t kMinPlayers = 1;
    static constexpr int32_t kMaxPlayers = 4;

    // The process's battle rules (not installed until install() is called with it).
    static BattleRules& instance();

    // Refills the level bag with 0 to 21.
    void reset() override;
    // Clears the game statistics.
    void onLevelLoad(RulesEngine& engine, int32_t restart) override;
    // An empty entity with BattleLevelCpt and the Active tag.
    void createLevelEntity(RulesEngine& engine, bool notify) override;
    // Some slot's round wins reached the setup's firstTo.
    bool isLastStage() override;
    // An id drawn from the setup's list by the running game's pellet system of the kind (its bag
    // gives every id once before a repeat), as its actor; without a game, drawn with the game's
    // random state alone; 0 when the list is empty.
    uint32_t getPowerUpActor() override;
    uint32_t getPowerDownActor() override;
    // (The level's glitch start was posted or a glitch zone is active) and glitchKillsGhosts.
    bool isHurryUp() override;
    // "Levels/GameModes/Battle_Royal/<players>p/<file>"; empty (logged) for a player count
    // outside 1 to 4 or an index outside 0 to 21.
    std::string getLevelPath(int32_t players, int32_t levelIndex) override;
    void preloadActors(void* preloadSet, std::atomic<int32_t>* progress, float weight) override;
    // Draws the next index from the bag (refilled when empty) with the game's random state.
    int32_t getLevelIndex() override;
    int32_t getInitialPowerUpTime() override;
    int32_t getInitialPowerDownTime() override;
    int32_t getRespawnPowerUpTime() override;
    int32_t getRespawnPowerDownTime() override;
    // The hashed layout name of a slot's title character: the player's, the bot's with bot skins,
    // or the bot's with a human skin; 0 for a slot outside 0 to 3.
    uint32_t getPlayerActor(int32_t slot, bool isBot, bool botSkins) override;

    // The level bag as it stands.
    const std::vector<uint16_t>& getLevelBag() const { return m_levels; }

    // The file name of a battle level index ("0.lvl", "A.lvl" ... "U.lvl"); null outside 0 to 21.
    static const char* getLevelFileName(int32_t levelIndex);
    // The actor of a power-up / power-down id; 0 for an id without one (nothing is added).
    static uint32_t getPowerUpActorOf(int32_t id);
    static uint32_t getPowerDownActorOf(int32_t id);

private:
    uint32_t drawActor(const std::vector<int32_t>& ids, uint32_t (*actorOf)(int32_t));

    std::vector<uint16_t> m_levels;
};
