#pragma once
// The goal of a tutorial lesson. A goal keeps no counts of its own: it reads the game statistics
// and the characters of the running game, so one goal object serves every try of its lesson.

#include <cstdint>
#include <string>

class LearnGoal {
public:
    virtual ~LearnGoal() = default;
    virtual const char* getClassName() const { return "LearnGoal"; }
    virtual int32_t getCurrentCount() const { return 0; }
    virtual int32_t getTargetCount() const { return 1; }
    virtual bool isAchieved() const { return false; }
    // The hashed name of the goal's illustration; 0 for none.
    virtual uint32_t getIllustration() const { return 0; }
    virtual std::string getDescription() const { return "Goal"; }
    virtual std::string getShortDescription() const { return "Goal"; }
};

// Reach nb marked positions (the PosToReach pick-ups).
class LearnReachPosGoal : public LearnGoal {
public:
    explicit LearnReachPosGoal(int32_t nb = 1) : nb(nb) {}
    const char* getClassName() const override { return "LearnReachPosGoal"; }
    int32_t getCurrentCount() const override;
    int32_t getTargetCount() const override { return nb; }
    bool isAchieved() const override;
    uint32_t getIllustration() const override;
    std::string getDescription() const override;
    std::string getShortDescription() const override;
    int32_t nb = 1;
};

// Eat nb gulp-dots.
class LearnGetXGulpdotsGoal : public LearnGoal {
public:
    explicit LearnGetXGulpdotsGoal(int32_t nb = 100) : nb(nb) {}
    const char* getClassName() const override { return "LearnGetXGulpdotsGoal"; }
    int32_t getCurrentCount() const override;
    int32_t getTargetCount() const override { return nb; }
    bool isAchieved() const override;
    std::string getDescription() const override;
    std::string getShortDescription() const override;
    int32_t nb = 100;
};

// Eat a ghost.
class LearnEatGhostGoal : public LearnGoal {
public:
    const char* getClassName() const override { return "LearnEatGhostGoal"; }
    int32_t getCurrentCount() const override;
    bool isAchieved() const override;
    uint32_t getIllustration() const override;
    std::string getDescription() const override;
    std::string getShortDescription() const override;
};

// Come back as a title character after being eaten.
class LearnComeBackAsGulperGoal : public LearnGoal {
public:
    const char* getClassName() const override { return "LearnComeBackAsGulperGoal"; }
    bool isAchieved() const override;
    std::string getDescription() const override;
    std::string getShortDescription() const override;
};

// Be the last one standing, alive as a title character, in the glitch wave.
class LearnSurviveGlitchGoal : public LearnGoal {
public:
    const char* getClassName() const override { return "LearnSurviveGlitchGoal"; }
    bool isAchieved() const override;
    std::string getDescription() const override;
    std::string getShortDescription() const override;
};

// The same achievement as the glitch lesson's, told as winning; no lesson uses it.
class LearnWinnerGoal : public LearnSurviveGlitchGoal {
public:
    const char* getClassName() const override { return "LearnWinnerGoal"; }
    std::string getDescription() const override;
    std::string getShortDescription() const override;
};
