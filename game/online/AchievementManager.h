#pragma once
// Decides when the game's 66 achievements are earned. Each has a name; its identifier on the
// player services is the group prefix followed by the name. The gameplay writes per-round
// observations into the manager (through AchievementHooks, which the manager installs while it
// lives), lifetime counts live in the progression save, and an achievement is unlocked (reported
// once, see GameCenterAchievementsMgr) when a count reaches one of its thresholds or a condition
// holds at the end of a round or a match. The completion states are reloaded whenever the
// signed-in player changes. In the tutorial mode only the rules read, the league achievements and
// the weekly gifts count. Main thread only.

#include "engine/services/PlayersDataMgr.h"
#include "platform/GameCenterAchievementsMgr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct LeagueRanking;

class AchievementManager : public Kesto::GameCenterAchievementsMgr, public Kesto::PlayersConnectionListener {
public:
    static constexpr const char* kIdentifierPrefix = "grp.vodezaDEZO.";
    static constexpr int32_t kAchievementCount = 66;

    // Achievement indices (the first of each series).
    enum : int32_t {
        kLibrarian = 0,
        kGlitchSeries = 1,
        kSugarSeries = 4,
        kRootedSeries = 7,
        kBumperSeries = 10,
        kShySeries = 13,
        kComeback = 16,
        kGhostBuster = 17,
        kQuickplayStreakSeries = 18,
        kTinkerer = 21,
        kMeddler = 22,
        kTurboTime = 23,
        kFedUp = 24,
        kSimplyTheBest = 25,
        kHungrySeries = 26,
        kGourmetSeries = 29,
        kEaterSeries = 32,
        kChomperSeries = 35,
        kWeeklyStreakSeries = 38,
        kDevastator = 41,
        kFirstLeagueRanking = 42,
        kLastLeagueRanking = 56,
        kArenaStreakSeries = 57,
        kLoyaltySeries = 60,
        kChallengerSeries = 63,
    };

    // Where each threshold sits in the thresholds (a series takes three places in a row).
    enum Threshold : int32_t {
        kGlitchWins = 0,
        kSugarWins = 3,
        kWinsWithoutWormhole = 6,
        kKillingBumps = 9,
        kWinsWithoutColliding = 12,
        kGhostsInARound = 15,
        kQuickplayStreak = 16,
        kTurboTimeSeconds = 19,
        kSimplyTheBestWins = 20,
        kDotsEaten = 21,
        kGhostsEaten = 24,
        kPowerPelletsEaten = 27,
        kOpponentsEaten = 30,
        kWeeklyStreak = 33,
        kOpponentsInARound = 36,
        kArenaStreak = 37,
        kConsecutiveLeagues = 40,
        kWeeklyChallenges = 43,
        kWinsPerWeek = 46,
        kThresholdCount = 47,
    };

    AchievementManager();
    ~AchievementManager() override;

    // The manager built last (null once it is gone).
    static AchievementManager* getInstance() { return s_instance; } // process-wide by nature: the device player's achievements
    // The name of an achievement index, or null outside 0 to 65.
    static const char* getAchievementName(int32_t index);
    int32_t getThreshold(Threshold at) const { return m_thresholds[static_cast<size_t>(at)]; }

    // Resets the observations, registers the 66 achievements in index order and listens for the
    // signed-in player (the players-data manager's connection listeners).
    void init() override;
    // Registers the prefixed identifier of the name.
    bool registerAchievement(int32_t index, const std::string& name) override;
    bool addAchievement(int32_t index, const std::string& name) { return registerAchievement(index, name); }
    bool removeAchievement(int32_t index) { return GameCenterAchievementsMgr::unregisterAchievement(index); }
    // Copies the signed-in player's completions into the states (answered on a later update).
    virtual void reloadAchievements();
    void onPlayerConnected(Kesto::Player* player) override;

    // A round ended with the local player as the winner (w: its round wins in the match, this
    // round included) / with another winner or none (w: the winner's round wins, 0 for none).
    void onRoundWon(int32_t w);
    void onRoundLost(int32_t w);
    // A game was quit before its end.
    void onLeaveGame();
    // The rules or the tutorial pages were read (in every mode).
    void onRulesRead();
    void countGhostBusterSeries();
    void countChomperSeries();
    void countBumperSeries();
    void countHungerSeries();
    void reportFedUp();
    void countEaterSeries();
    // A league ranking was reached / a new monthly league started / a weekly gift was claimed (in
    // every mode).
    void reportLeagueRankings(const LeagueRanking& ranking);
    void reportLeagueLoyalty();
    void onWeeklyChallengeClaimed();
    // Whether the week and year came just before the current week (time manager's local date).
    bool wasLastWeek(int32_t week, int32_t year) const;
    static bool wasLastWeek(int32_t week, int32_t year, int32_t currentWeek, int32_t currentYear);

    // Observations of the current round, written by the gameplay.
    bool m_wormholeUsed = false;
    bool m_collided = false;
    bool m_diedThisRound = false;
    int32_t m_ghostsEatenThisRound = 0;
    int32_t m_opponentsEatenThisRound = 0;
    bool m_glitchKill = false;
    bool m_beforeGlitchWave = true;
    // Spans a match.
    bool m_atePowerPellet = false;
    float m_bumpKillWindowMs = 2000.0f;

private:
    class Hooks;

    bool isTutorial() const;
    void onMatchWon(int32_t w);
    void onRoundEnded(int32_t w);
    void updateWeeklyStreak();
    void resetObservations();
    // A streak broken: its reset flag set, its count 0, the progression saved.
    void breakQuickplayStreak();
    void breakArenaStreak();
    // Unlocks first, first + 1 and first + 2 for the thresholds the count reached, lowest first.
    void unlockSeries(int32_t count, Threshold thresholds, int32_t first);
    // The current week of the year and year (false without a time manager or a date).
    bool currentWeek(int32_t& week, int32_t& year) const;

    static AchievementManager* s_instance;
    std::array<int32_t, kThresholdCount> m_thresholds;
    std::unique_ptr<Hooks> m_hooks;
};
