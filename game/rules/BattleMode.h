#pragma once
// The battle's rules object behind the game-mode dispatch. The defaults here answer for a battle
// whose rules are not built yet: no level entity, no stage after the first, no power actors,
// the title characters' layouts "GulperP1" to "GulperP4"; the battle rules replace them.

#include <atomic>
#include <cstdint>
#include <string>

class RulesEngine;

class BattleMode {
public:
    virtual ~BattleMode() = default;

    // The installed rules (the defaults when none is installed).
    static BattleMode& get();
    // Installs rules (not owned); null restores the defaults.
    static void install(BattleMode* rules);

    virtual void reset() {}
    virtual void onLevelLoad(RulesEngine& engine, int32_t restart) { (void)engine, (void)restart; }
    virtual void createLevelEntity(RulesEngine& engine, bool flag) { (void)engine, (void)flag; }
    virtual bool isLastStage() { return false; }
    // Layout hashes of the actors the pellets turn into (0: none).
    virtual uint32_t getPowerUpActor() { return 0; }
    virtual uint32_t getPowerDownActor() { return 0; }
    virtual bool isHurryUp() { return false; }
    virtual std::string getLevelPath(int32_t index, int32_t variant) {
        (void)index, (void)variant;
        return std::string();
    }
    virtual void preloadActors(void* preloadSet, std::atomic<int32_t>* progress, float weight) {
        (void)preloadSet, (void)progress, (void)weight;
    }
    virtual int32_t getLevelIndex() { return 0; }
    virtual int32_t getInitialPowerUpTime() { return 0; }
    virtual int32_t getInitialPowerDownTime() { return 0; }
    virtual int32_t getRespawnPowerUpTime() { return 0; }
    virtual int32_t getRespawnPowerDownTime() { return 0; }
    // Dots refill during a battle (the battle configuration's flag).
    virtual bool areDotsRespawning();
    // The battle configuration's maxGulpdotSpeedFactor and maxGulpDots.
    virtual float getMaxDotSpeedFactor();
    virtual int32_t getMaxDots();
    // The layout hash of a slot's title character.
    virtual uint32_t getPlayerActor(int32_t slot, bool isBot, bool nonArena);
};
