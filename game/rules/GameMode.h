#pragma once
// The game-mode dispatch: every mode-dependent decision of the engine, the level loader, the
// character and pickup systems, the heads-up display and the meta state goes through these
// operations. Each reads the game mode word on every call (0 battle, 1 learn, the tutorial) and
// forwards to the battle or the tutorial rules; any other mode value gets a fixed fallback.

#include <atomic>
#include <cstdint>
#include <string>

class RulesEngine;

class GameMode {
public:
    static constexpr int32_t kBattle = 0;
    static constexpr int32_t kLearn = 1;
    // End-of-game results.
    static constexpr int32_t kResultWinner = 0;
    static constexpr int32_t kResultNoWinner = 1;
    static constexpr int32_t kResultRestart = 2;
    // The winner slot of an end of game without a winner.
    static constexpr uint16_t kNoWinner = 0xFFFF;
    // Game kind of a battle-arena setup.
    static constexpr int32_t kGameKindBattleArena = 3;

    static const char* const kBattleName; // "battle"
    static const char* const kLearnName;  // "learn"

    // The current mode word.
    static int32_t getMode();
    static const char* getModeName();

    // Draw flag cleared, rounds won and winner flags cleared, level index 0 and round counter 1,
    // every slot expected when online, then the mode's own reset.
    static void reset();
    // Level index + 1 (every mode).
    static void nextLesson();
    static void onLevelLoad(RulesEngine& engine, int32_t restart);
    static void createLevelEntity(RulesEngine& engine, bool flag);
    static bool isLastStage();
    static bool arePowerUpsEnabled();
    static bool arePowerDownsEnabled();
    static bool isFruitEnabled();
    // Eaten gulp-dots come back (any other mode: true).
    static bool areDotsRespawning();
    static bool isOtherMode();
    static bool areGhostsAllowed();
    static uint32_t getPowerUpActor();
    static uint32_t getPowerDownActor();
    static bool isHurryUp();
    static std::string getLevelPath(int32_t index, int32_t variant);
    static void preloadActors(void* preloadSet, std::atomic<int32_t>* progress, float weight);
    static int32_t getLevelIndex(bool first);
    static int32_t getInitialPowerUpTime();
    static int32_t getInitialPowerDownTime();
    static int32_t getRespawnPowerUpTime();
    static int32_t getRespawnPowerDownTime();
    static float getMaxDotSpeedFactor();
    static int32_t getMaxDots();
    // The layout hash of a slot's title character (0 outside a battle).
    static uint32_t getPlayerActor(int32_t slot, bool isBot, bool nonArena);
    static void pickSkinVariant();

    // The end of a game (result, the win screen's value, the winner slot or kNoWinner).
    // A winner slot that names no player slot is taken as kNoWinner, with a warning.
    static void onEndGame(int32_t result, int32_t value, uint16_t winnerSlot);
    // A player left (online index = its slot): the online manager forgets it, its character is
    // unregistered and removed and the character system ends its powers and marks it dead at
    // deathTime (0: now) or hands it to a bot, and the setup menus and the heads-up display learn
    // of it.
    static void onPlayerLeft(int32_t index, int64_t deathTime = 0);
};
