#pragma once
// The tutorial's rules object behind the game-mode dispatch, with its level state. The defaults
// here answer for a tutorial whose lessons are not built yet (one lesson, power-ups and fruit
// enabled); the tutorial rules replace them.

#include <atomic>
#include <cstdint>
#include <string>

class RulesEngine;

class LearnMode {
public:
    virtual ~LearnMode() = default;

    // The installed rules (the defaults when none is installed).
    static LearnMode& get();
    // Installs rules (not owned); null restores the defaults.
    static void install(LearnMode* rules);

    virtual void reset() {}
    virtual void onLevelLoad(RulesEngine& engine, int32_t restart) { (void)engine, (void)restart; }
    virtual void createLevelEntity(RulesEngine& engine, bool flag) { (void)engine, (void)flag; }
    virtual bool isLastStage() { return true; }
    virtual uint32_t getPowerUpActor() { return 0; }
    virtual bool isHurryUp() { return false; }
    virtual std::string getLevelPath(int32_t index, int32_t variant) {
        (void)index, (void)variant;
        return std::string();
    }
    virtual void preloadActors(void* preloadSet, std::atomic<int32_t>* progress, float weight) {
        (void)preloadSet, (void)progress, (void)weight;
    }
    virtual int32_t getLevelIndex(bool first) {
        (void)first;
        return 0;
    }
    virtual float getMaxDotSpeedFactor() { return 0.0f; }
    virtual int32_t getMaxDots() { return 0; }
    // The current lesson's power-up and fruit flags.
    virtual bool arePowerUpsEnabled() { return true; }
    virtual bool isFruitEnabled() { return true; }
    // The current lesson's dot refill.
    virtual bool areDotsRespawning() { return true; }
    // The tutorial's choice of the cube skin's variant.
    virtual void pickSkinVariant() {}
    // The last saved progress of a lesson: the tutorial's "lesson passed" flag is saved when the
    // last stage is won.
    virtual void saveLessonPassed() {}

    // The level state's value that the level load sets and the end-of-game events carry.
    int64_t levelValue = 0;
};
