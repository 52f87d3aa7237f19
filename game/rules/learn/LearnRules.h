#pragma once
// The tutorial's rules behind the game-mode dispatch: five lessons, each a level with a goal, a
// time limit and its rule switches; the lesson timer with its warning state, the attempt counter,
// the tutorial level entity and the saved progression's tutorial flags.

#include "game/rules/LearnMode.h"
#include "game/rules/learn/LearnGoal.h"

#include <cstdint>
#include <memory>
#include <string>

struct LearnLesson {
    const char* levelFile = "";
    const char* titleKey = "";
    std::unique_ptr<LearnGoal> goal;
    bool dotRefillEnabled = false;
    bool powerUpsEnabled = false;
    // Seconds after the level's start at which the glitch zone comes; -1 for none.
    int32_t glitchStartTime = -1;
    // Seconds; 0 or less for no time limit.
    int32_t timeLimit = 0;
};

class LearnRules : public LearnMode {
public:
    static constexpr int32_t kLessonCount = 5;
    // Lesson timer states.
    static constexpr int32_t kTimerNone = 0;
    static constexpr int32_t kTimerRunning = 1;
    static constexpr int32_t kTimerWarning = 2;

    LearnRules();
    // The process's tutorial rules (not installed until install() is called with it).
    static LearnRules& instance();

    // The progression's "tried out" flag is set and saved.
    void reset() override;
    // Attempt counter (raised on a reload, else 0), statistics cleared, the lesson's goal and
    // timer. A lesson index outside 0 to 4 is refused (logged): no goal and no timer.
    void onLevelLoad(RulesEngine& engine, int32_t restart) override;
    // An empty entity with LearnLevelCpt and the Active tag.
    void createLevelEntity(RulesEngine& engine, bool notify) override;
    bool isLastStage() override { return getCurrentLessonIndex() == kLessonCount - 1; }
    uint32_t getPowerUpActor() override;
    bool isHurryUp() override;
    // "Levels/GameModes/Learn/<file>"; empty (logged) for an index outside 0 to 4.
    std::string getLevelPath(int32_t players, int32_t lessonIndex) override;
    void preloadActors(void* preloadSet, std::atomic<int32_t>* progress, float weight) override;
    int32_t getLevelIndex(bool first) override { return first ? 0 : getCurrentLessonIndex(); }
    float getMaxDotSpeedFactor() override;
    int32_t getMaxDots() override;
    bool arePowerUpsEnabled() override;
    bool areDotsRespawning() override;
    // The tutorial always plays the jelly skin in its first colours: setting (0, 0).
    void pickSkinVariant() override;
    // The progression's "completed" flag (the game mode saves the progression after it).
    void saveLessonPassed() override;

    // The lesson of an index, null outside 0 to 4.
    const LearnLesson* getLesson(int32_t index) const;
    // The record of the current lesson (the match record's level index), or null when that
    // index is outside 0 to 4.
    const LearnLesson* getCurrentLesson() const { return getLesson(getCurrentLessonIndex()); }
    static int32_t getCurrentLessonIndex();
    // The goal taken at the last level load, or null.
    const LearnGoal* getCurrentGoal() const { return m_goal; }

    // The path of a lesson's level under the resource root when the file exists; otherwise
    // empty, with the missing file reported.
    std::string findLessonLevel(const std::string& resourceRoot, int32_t lessonIndex);

    // Lesson timer: ms left (kept in the level value that the end-of-game event carries back).
    int64_t getMsLeft() const { return levelValue; }
    void setMsLeft(int64_t ms) { levelValue = ms; }
    int32_t getTimerState() const { return m_timerState; }
    // Stores the state; the warning state starts the HUD's timer animation, the others stop it.
    void setLessonTimerState(int32_t state);
    int32_t getAttempts() const { return m_attempts; }

private:
    LearnLesson m_lessons[kLessonCount];
    const LearnGoal* m_goal = nullptr;
    int32_t m_timerState = kTimerNone;
    int32_t m_attempts = 0;
};

// Whole seconds left, rounded up: (msLeft + 999) / 1000.
int32_t getSecondsLeft(int64_t msLeft);
