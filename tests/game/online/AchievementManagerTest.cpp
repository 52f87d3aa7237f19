// When the 66 achievements are earned: the counts in the progression, the round and match ends,
// the weekly streak, the leagues, the reports across a restart and a bot battle behind the hooks.
#include "engine/files/FileMgr.h"
#include "game/characters/AchievementHooks.h"
#include "game/online/AchievementManager.h"
#include "game/playerdata/LeagueMgr.h"
#include "game/playerdata/LeagueRanking.h"
#include "game/playerdata/SaveGame.h"
#include "game/playerdata/UserData.h"
#include "game/root/battle/BotBattle.h"
#include "game/root/GameEngine.h"
#include "game/world/GameParams.h"
#include "support/MemorySaveStores.h"
#include "game/world/MatchServices.h"
#include "platform/GameCenterPlayersDataMgr.h"
#include "platform/GameKitPlayerManager.h"
#include "platform/IPFileMgr.h"
#include "support/FakeManagers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The match as the manager reads it.
class Match : public MatchServices {
public:
    // The answers come from plain fields, so a test can change the mode, the kind or the online
    // flag after the match is installed and the manager's next read sees it. The defaults describe
    // an offline couch battle.
    int32_t getGameMode() override { return mode; }
    bool isOnlineGame() override { return online; }
    int32_t getGameKind() override { return kind; }
    // 0 is the one valid index into the durations, because the fixture cuts gameDurationTimes down
    // to a single entry.
    int32_t getGameDurationTimer() override { return 0; }
    int32_t mode = kModeBattle;
    bool online = false;
    int32_t kind = UserData::kKindCouch;
};

// Records every report in order (whether sent or already reported).
class Recording : public AchievementManager {
public:
    // Turns the identifier back into its index by comparing it with the prefix plus each
    // achievement's name, so the cases can list plain numbers. An identifier that matches no name
    // leaves no record.
    void report(const std::string& identifier) override {
        for (int32_t i = 0; i < kAchievementCount; ++i)
            if (identifier == std::string(kIdentifierPrefix) + getAchievementName(i)) reports.push_back(i);
        // The base class still handles the report after it was recorded, so its own state advances
        // as usual, and a repeated report shows up in the list once per call.
        AchievementManager::report(identifier);
    }
    std::vector<int32_t> reports;
};

// A calendar fixed on one week of one year.
class Calendar : public KestoTest::FakeTimeMgr {
public:
    // Date and week are set independently: getWeekOfYear ignores its argument, so the tests choose
    // week 10 although the date given is the first of June.
    Kesto::Date getLocalDate() override { return Kesto::Date(year, 6, 1); }
    int32_t getWeekOfYear(const Kesto::Date&) override { return week; }
    int32_t week = 10;
    int32_t year = 2024;
};

// The running league of December 2027 after that many leagues of the months just before it.
void playLeaguesInARow(int32_t months) {
    LeagueMgr& leagues = SaveGame::get().getLeagueMgr();
    // Each archived league ends on the day the next one starts, so the row has no gap. With months
    // = 2 the loop archives October and November, and the running December league makes three in a
    // row; with 11 it starts at January and makes twelve. More than 11 would ask for a month below
    // 1.
    for (int32_t m = 12 - months; m < 12; ++m) {
        League past;
        past.m_startDate = Kesto::Date(2027, m, 1);
        past.m_endDate = Kesto::Date(2027, m + 1, 1);
        leagues.archiveLeague(past);
    }
    League current;
    current.m_startDate = Kesto::Date(2027, 12, 1);
    current.m_endDate = Kesto::Date(2028, 1, 1);
    leagues.setCurrentLeague(current);
}

// The members are public because the setup functions of the parameter cases are lambdas outside
// the class, and they reach the match, the rules and the progression through an Achievements
// reference.
class Achievements : public testing::Test {
public:
    void SetUp() override {
        MatchServices::install(&match);
        SaveGame::get().resetProfiles();
        UserData::get().reset();
        savedDurations = getBattleConfig().gameDurationTimes;
        // One duration of 180000 makes timer index 0 the complete set of durations, which the
        // cases about using every setting rely on. The short-round cases replace it with 120000,
        // and TearDown puts the saved list back because the configuration is shared between tests.
        getBattleConfig().gameDurationTimes = {180000};
        // The rules are written after UserData was reset, since they live inside its current
        // setup. A match is won with the third round, so onRoundWon(1) in a test is a round end
        // without a match end unless the test lowers firstTo.
        rules().firstTo = 3;
        rules().difficulty = 1;
        rules().gameDurationTimer = 0;
        manager.init();
    }
    void TearDown() override {
        getBattleConfig().gameDurationTimes = savedDurations;
        // The installed pointer refers to a member of this fixture, so it is withdrawn here,
        // before the members are destroyed.
        MatchServices::install(nullptr);
        UserData::get().reset();
        SaveGame::get().resetProfiles();
    }
    static NetworkableBattleGameSetupInfo& rules() { return UserData::get().currentSetup.rules; }
    static SaveProgressionData& progression() { return SaveGame::get().getProgression(); }
    // Tests compare two readings of this count, so saves made while the fixture was set up do not
    // matter.
    int progressionSaves() { return store.saves[SaveGame::get().getFileNames().progression]; }

    // Declared ahead of the manager, so it exists before SetUp resets the profiles and is
    // destroyed after the manager.
    KestoTest::MemoryPersistentMgr store; // the save files, kept in memory
    Match match;
    Recording manager;
    std::vector<int32_t> savedDurations;
};

TEST_F(Achievements, InitRegistersTheSixtySixIdentifiersInIndexOrder) {
    ASSERT_EQ(manager.getRegisteredCount(), 66u);
    EXPECT_EQ(manager.getCompletionCount(), 66u);
    // The samples include both ends of the table, 0 and 65, and neighbours such as 41 and 42, so
    // an entry inserted or dropped in between shifts at least one of them.
    const std::vector<std::pair<int32_t, const char*>> samples = {
        {0, "Librarian"}, {6, "SugarFree"}, {23, "TurboTime"}, {41, "Devastator"}, {42, "Bronze2"}, {56, "Legendary"}, {65, "MasterChallenger"}};
    for (const auto& [index, name] : samples) {
        ASSERT_NE(manager.findIdentifier(index), nullptr) << index;
        EXPECT_EQ(*manager.findIdentifier(index), std::string("grp.vodezaDEZO.") + name);
    }
    EXPECT_EQ(manager.findIdentifier(66), nullptr);
    AchievementHooks::get().setCollided(); // its hooks are installed while it lives
    // The call above went through the global hooks, not the manager, so this flag shows that the
    // two are connected.
    EXPECT_TRUE(manager.m_collided);
}

// One row of the table: setup prepares the progression or the match and may be null, action makes
// the calls, and reported is the exact list of indices in order, repeats included.
struct Case {
    const char* name;
    std::function<void(Achievements&)> setup;
    std::function<void(AchievementManager&)> action;
    std::vector<int32_t> reported;
};

class Earned : public Achievements, public testing::WithParamInterface<Case> {};

TEST_P(Earned, ReportsTheseInOrder) {
    // A null setup becomes an empty std::function, and calling an empty one throws, hence the test
    // before the call. The setup runs after the fixture's SetUp, so it can override the default
    // rules.
    if (GetParam().setup) GetParam().setup(*this);
    GetParam().action(manager);
    EXPECT_EQ(manager.reports, GetParam().reported);
}

void times(int n, const std::function<void()>& f) {
    for (int i = 0; i < n; ++i) f();
}

// Both ends are included: range(42, 56) gives fifteen indices. A first above last gives an empty
// list.
std::vector<int32_t> range(int32_t first, int32_t last) {
    std::vector<int32_t> v;
    for (int32_t i = first; i <= last; ++i) v.push_back(i);
    return v;
}

// Counter cases start one step below a threshold and make one call: 9999 dots become 10000, which
// passes the thresholds of 26, 27 and 28 together and reports the three in that order. 99 dots
// from zero report nothing, as the first dot achievement comes with the hundredth. Cases that make
// the same call five or ten times also check that reaching the threshold reports once and not on
// the calls before it.
INSTANTIATE_TEST_SUITE_P(
    Achievements, Earned,
    testing::Values(
        Case{"DotsJumpingPastEveryThreshold", [](Achievements&) { Achievements::progression().m_numberGulpdotsEaten = 9999; }, [](AchievementManager& m) { m.countHungerSeries(); }, {26, 27, 28}},
        Case{"NinetyNineDots", nullptr, [](AchievementManager& m) { times(99, [&] { m.countHungerSeries(); }); }, {}},
        Case{"FiveGhostsInARound", nullptr, [](AchievementManager& m) { times(5, [&] { m.countGhostBusterSeries(); }); }, {17}},
        Case{"TenOpponentsInARound", nullptr, [](AchievementManager& m) { times(10, [&] { m.countChomperSeries(); }); }, {41, 35}},
        Case{"FifthKillByBump", [](Achievements&) { Achievements::progression().m_numberKillingBumps = 4; }, [](AchievementManager& m) { m.countBumperSeries(); }, {10}},
        Case{"TwentiethPowerUpPellet", [](Achievements&) { Achievements::progression().m_numberPowerPelletEaten = 19; }, [](AchievementManager& m) { m.countEaterSeries(); }, {32}},
        Case{"FullDotLoad", nullptr, [](AchievementManager& m) { m.reportFedUp(); }, {24}},
        Case{"MatchToThreeWithoutAPellet", nullptr, [](AchievementManager& m) { m.onRoundWon(3); }, {4}},
        Case{"MatchToFiveWithoutAPellet", [](Achievements&) { Achievements::rules().firstTo = 5; }, [](AchievementManager& m) { m.onRoundWon(5); }, {4, 5}},
        Case{"MatchAfterAPellet", nullptr, [](AchievementManager& m) {
                 // One pellet marks the match, so the win that would otherwise report 4, as in the
                 // case of a match to three, reports nothing.
                 m.countEaterSeries();
                 m.onRoundWon(3);
             },
             {}},
        Case{"HardMatchToSeven", [](Achievements&) {
                 // A match to seven also counts for the shorter lengths: 4 belongs to three wins,
                 // 5 to five and 6 to seven. The hard difficulty is set here too, and 25 comes
                 // before them.
                 Achievements::rules().firstTo = 7;
                 Achievements::rules().difficulty = 2; }, [](AchievementManager& m) { m.onRoundWon(7); }, {25, 4, 5, 6}}, Case{"RoundWonAfterDying", nullptr, [](AchievementManager& m) {
                                                                                                                                 // The flag is set directly instead of playing a
                                                                                                                                 // death. One win of the three needed does not end
                                                                                                                                 // the match, so 16 stands alone.
                                                                                                                                 m.m_diedThisRound = true;
                                                                                                                                 m.onRoundWon(1);
                                                                                                                             },
                                                                                                                             {16}},
        Case{"ShortRoundWonBeforeTheGlitch", [](Achievements&) { getBattleConfig().gameDurationTimes = {120000}; }, [](AchievementManager& m) { m.onRoundWon(1); }, {23}}, Case{"ShortRoundWonAfterTheGlitch", [](Achievements&) { getBattleConfig().gameDurationTimes = {120000}; }, [](AchievementManager& m) {
                 // The duration alone is not enough for 23: the same 120000 round reports it while
                 // the before-glitch flag still stands, and nothing once the flag is cleared
                 // through the hooks.
                 AchievementHooks::get().clearBeforeGlitchWave();
                 m.onRoundWon(1); }, {}}, Case{"FifthRoundWonWithAGlitchKill", [](Achievements&) { Achievements::progression().m_numberWinUsingGlitch = 4; }, [](AchievementManager& m) {
                 // The win count starts at 4, so this win is the fifth. The glitch kill has to be
                 // marked before the round end, which is when it is read.
                 AchievementHooks::get().setGlitchKill(true);
                 m.onRoundWon(1); }, {1}}, Case{"FifthRoundWonWithoutAContact", [](Achievements&) { Achievements::progression().m_numberWinWithoutColliding = 4; }, [](AchievementManager& m) { m.onRoundWon(1); }, {13}}, Case{"RoundWonAfterAContact", [](Achievements&) { Achievements::progression().m_numberWinWithoutColliding = 4; }, [](AchievementManager& m) {
                 // With the count at 4, a win without contact would be the fifth and report 13.
                 // The contact marked first keeps this win from counting.
                 AchievementHooks::get().setCollided();
                 // The third round win equals firstTo and so ends the match, raising the
                 // quick-play streak from 2 to 3. That reports 18, and 4 follows because no pellet
                 // was eaten.
                 m.onRoundWon(1); }, {}}, Case{"ThirdQuickPlayMatch", [](Achievements&) { Achievements::progression().m_numberWinStreakQuickplay = 2; }, [](AchievementManager& m) { m.onRoundWon(1 + 2); }, {18, 4}}, Case{"ThirdArenaMatch", [](Achievements& t) {
                 t.match.kind = UserData::kKindBattleArena;
                 // With firstTo at 1 a single round win is a match win, so the arena streak goes
                 // from 2 to 3 and reports 57. The match is too short for the no-pellet
                 // achievements, which begin at three wins.
                 Achievements::rules().firstTo = 1;
                 Achievements::progression().m_currentArenaWinStreak = 2; }, [](AchievementManager& m) { m.onRoundWon(1); }, {57}}, Case{"EverySoloSettingUsed", [](Achievements&) {
                 SaveProgressionData& p = Achievements::progression();
                 // Difficulties 0 and 2 are marked beforehand, and the round end adds the
                 // fixture's difficulty 1 to complete the set. A lost round is enough, because
                 // settings count as used whatever the result.
                 p.soloGameDurationSettingHasBeenUsed[0] = p.soloGhostSettingHasBeenUsed[0] = true;
                 p.soloDifficultySettingHasBeenUsed[0] = p.soloDifficultySettingHasBeenUsed[2] = true; }, [](AchievementManager& m) { m.onRoundLost(0); }, {21}}, Case{"EveryMultiSettingUsedOnline", [](Achievements& t) {
                 // Being online moves the record from the solo arrays to the multi arrays, so the
                 // same steps end in 22 instead of 21.
                 t.match.online = true;
                 SaveProgressionData& p = Achievements::progression();
                 p.multiGameDurationSettingHasBeenUsed[0] = p.multiGhostSettingHasBeenUsed[0] = true;
                 // In the league cases that begin here, a ranking also reports the steps below it
                 // in rising order: Bronze 2 gives 42, Silver 1 gives 42 to 44 and Legendary 1
                 // gives 42 to 56, while Bronze 1 is the starting point and gives nothing. For the
                 // weekly gifts, the claim that takes the count from 4 to 5 reports both 63 and
                 // 64.
                 p.multiDifficultySettingHasBeenUsed[0] = p.multiDifficultySettingHasBeenUsed[2] = true; }, [](AchievementManager& m) { m.onRoundLost(0); }, {22}}, Case{"BronzeOne", nullptr, [](AchievementManager& m) { m.reportLeagueRankings(LeagueRanking(LeagueRanking::BRONZE, 1)); }, {}}, Case{"BronzeTwo", nullptr, [](AchievementManager& m) { m.reportLeagueRankings(LeagueRanking(LeagueRanking::BRONZE, 2)); }, {42}}, Case{"SilverOne", nullptr, [](AchievementManager& m) { m.reportLeagueRankings(LeagueRanking(LeagueRanking::SILVER, 1)); }, {42, 43, 44}}, Case{"LegendaryOne", nullptr, [](AchievementManager& m) { m.reportLeagueRankings(LeagueRanking(LeagueRanking::LEGENDARY, 1)); }, range(42, 56)}, Case{"ThirdLeagueInARow", [](Achievements&) { playLeaguesInARow(2); }, [](AchievementManager& m) { m.reportLeagueLoyalty(); }, {60}}, Case{"TwelfthLeagueInARow", [](Achievements&) { playLeaguesInARow(11); }, [](AchievementManager& m) { m.reportLeagueLoyalty(); }, {60, 61, 62}}, Case{"FifthWeeklyGift", [](Achievements&) { Achievements::progression().m_weeklyChallengesClaimed = 4; }, [](AchievementManager& m) { m.onWeeklyChallengeClaimed(); }, {63, 64}}, Case{"TutorialRoundWin", [](Achievements& t) {
                 // Both counters stand one win below their thresholds, so in a battle this match
                 // win would report 13 and 18. Learn mode has to stop it before anything is
                 // counted. Reading the rules is the exception and reports 0 in that mode.
                 t.match.mode = MatchServices::kModeLearn;
                 Achievements::progression().m_numberWinWithoutColliding = 4;
                 Achievements::progression().m_numberWinStreakQuickplay = 2; }, [](AchievementManager& m) {
                 m.countHungerSeries();
                 m.onRoundWon(3); }, {}}, Case{"TutorialRulesRead", [](Achievements& t) { t.match.mode = MatchServices::kModeLearn; }, [](AchievementManager& m) { m.onRulesRead(); }, {0}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST_F(Achievements, TheTutorialCountsNothing) {
    match.mode = MatchServices::kModeLearn;
    const int saves = progressionSaves();
    manager.countHungerSeries();
    manager.countEaterSeries();
    manager.onRoundWon(3);
    manager.onRoundLost(3);
    EXPECT_EQ(progression().m_numberGulpdotsEaten, 0);
    EXPECT_EQ(progression().m_numberPowerPelletEaten, 0);
    EXPECT_EQ(progression().m_numberWinWithoutColliding, 0);
    // A round end in a battle saves the progression, so an unchanged count shows that learn mode
    // skips the save as well as the counting.
    EXPECT_EQ(progressionSaves(), saves);
}

TEST_F(Achievements, ALevelWithoutWormholesCountsNoWinWithoutThem) {
    manager.onRoundWon(1);
    EXPECT_EQ(progression().m_numberWinWithoutWormhole, 0);
    // The contact-free count rises with the same win, which proves that the round end was
    // processed and that the wormhole count was held back on purpose.
    EXPECT_EQ(progression().m_numberWinWithoutColliding, 1);
}

TEST_F(Achievements, OneLostRoundResetsTheArenaStreakEvenInAMatchWon) {
    match.kind = UserData::kKindBattleArena;
    progression().m_currentArenaWinStreak = 5;
    manager.onRoundWon(1);
    // On a loss the argument is still compared with firstTo, so 1 of 3 leaves the match open, yet
    // the arena streak drops from 5 to 0 at once. The two wins that follow complete the match,
    // which therefore counts as the first of a new streak.
    manager.onRoundLost(1);
    EXPECT_EQ(progression().m_currentArenaWinStreak, 0);
    EXPECT_TRUE(progression().m_arenaStreakReset);
    manager.onRoundWon(2);
    manager.onRoundWon(3);
    EXPECT_EQ(progression().m_currentArenaWinStreak, 1);
}

TEST_F(Achievements, LosingAQuickPlayMatchOrLeavingItResetsTheStreak) {
    progression().m_numberWinStreakQuickplay = 4;
    SaveGame::get().saveProgressionData(false); // the stored copy holds the streak of 4
    manager.onRoundLost(2);
    EXPECT_EQ(progression().m_numberWinStreakQuickplay, 4); // the match goes on
    // Three wins reach firstTo, so this loss ends the match, unlike the call with 2 above. For
    // quick play it is the lost match that resets the streak, not the lost round.
    manager.onRoundLost(3);
    // The match end saves: the merge with the stored copy keeps the reset streak, not the larger 4,
    // and the save consumes the reset mark.
    EXPECT_EQ(progression().m_numberWinStreakQuickplay, 0);
    EXPECT_FALSE(progression().m_quickplayStreakReset);
    progression().m_numberWinStreakQuickplay = 2;
    manager.countEaterSeries();
    manager.m_collided = true;
    // Leaving needs no round end: the streak of 2 falls to 0, and the pellet and contact marks are
    // cleared so that they do not carry over into the next match.
    manager.onLeaveGame();
    EXPECT_EQ(progression().m_numberWinStreakQuickplay, 0);
    EXPECT_FALSE(manager.m_atePowerPellet);
    EXPECT_FALSE(manager.m_collided);
}

TEST_F(Achievements, ARoundEndRecordsTheSetupAndSaves) {
    Calendar calendar;
    const int saves = progressionSaves();
    manager.m_wormholeUsed = manager.m_collided = true;
    manager.onRoundLost(1);
    // Index 0 is the fixture's timer and index 1 its difficulty. The match is offline, so the solo
    // arrays receive them.
    EXPECT_TRUE(progression().soloGameDurationSettingHasBeenUsed[0]);
    EXPECT_TRUE(progression().soloDifficultySettingHasBeenUsed[1]);
    EXPECT_GE(progressionSaves(), saves + 1);
    EXPECT_EQ(progression().m_timeStamp, Kesto::Date(2024, 6, 1)); // stamped
    // The observations return to their starting values for the next round: the marks set above are
    // false again and the before-glitch flag is true.
    EXPECT_FALSE(manager.m_wormholeUsed || manager.m_collided);
    EXPECT_TRUE(manager.m_beforeGlitchWave);
}

struct WeekCase {
    const char* name;
    int32_t week, year, currentWeek, currentYear;
    bool lastWeek;
};

// wasLastWeek is static and takes its input as arguments, so this suite needs neither a profile
// nor a match.
class LastWeek : public testing::TestWithParam<WeekCase> {};

TEST_P(LastWeek, Answers) {
    const WeekCase& c = GetParam();
    EXPECT_EQ(AchievementManager::wasLastWeek(c.week, c.year, c.currentWeek, c.currentYear), c.lastWeek);
}

// Across a new year the answer depends on the last week number of the old year, 53 for 2022 and 52
// for 2023, so a fixed 52 would fail one of the pairs. The -1 values of a series that was never
// recorded must not pass for the week before week 1.
INSTANTIATE_TEST_SUITE_P(Achievements, LastWeek,
                         testing::Values(WeekCase{"Week53Of2022BeforeWeek1Of2023", 53, 2022, 1, 2023, true},
                                         WeekCase{"Week52Of2022BeforeWeek1Of2023", 52, 2022, 1, 2023, false},
                                         WeekCase{"Week52Of2023BeforeWeek1Of2024", 52, 2023, 1, 2024, true},
                                         WeekCase{"Week53Of2023BeforeWeek1Of2024", 53, 2023, 1, 2024, false},
                                         WeekCase{"PreviousWeek", 9, 2024, 10, 2024, true},
                                         WeekCase{"TwoWeeksBack", 8, 2024, 10, 2024, false},
                                         WeekCase{"SameWeekOfLastYear", 10, 2023, 10, 2024, false},
                                         WeekCase{"NeverRecorded", -1, -1, 1, 2024, false}),
                         [](const testing::TestParamInfo<WeekCase>& info) { return info.param.name; });

TEST_F(Achievements, TheFifthMatchWinOfAWeekAfterASeriesLastWeekRaisesTheStreakOnce) {
    Calendar calendar;
    progression().m_lastWeeklyWinSerieWeekID = 9;
    progression().m_lastWeeklyWinSerieYear = 2024;
    progression().m_currentWeeklyStreak = 2;
    rules().firstTo = 1;
    std::vector<int32_t> streak;
    // With firstTo at 1 each call is a match win. The last series was in week 9 and the calendar
    // says 10, so the fifth win lifts the streak from 2 to 3, and the sixth and seventh leave it
    // there. Index 38 is reported on those last three wins, which the recording keeps as three
    // entries.
    times(7, [&] {
        manager.onRoundWon(1);
        streak.push_back(progression().m_currentWeeklyStreak);
    });
    EXPECT_EQ(streak, (std::vector<int32_t>{2, 2, 2, 2, 3, 3, 3}));
    EXPECT_EQ(std::count(manager.reports.begin(), manager.reports.end(), 38), 3);
    EXPECT_EQ(std::count(manager.reports.begin(), manager.reports.end(), 39), 0);
}

TEST_F(Achievements, TheFirstMatchWinAfterAWeekWithoutSeriesResetsTheStreak) {
    Calendar calendar;
    // Week 8 leaves week 9 without a series before the current week 10, so the first match win
    // already drops the streak of 7 to 0 and starts this week's count at 1.
    progression().m_lastWeeklyWinSerieWeekID = 8;
    progression().m_lastWeeklyWinSerieYear = 2024;
    progression().m_currentWeeklyStreak = 7;
    rules().firstTo = 1;
    manager.onRoundWon(1);
    EXPECT_EQ(progression().m_currentWeeklyStreak, 0);
    EXPECT_EQ(progression().m_numberWinsThisWeek, 1);
}

// The manager over a signed-in account of a temporary data folder.
class AccountAchievements : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/gulper-account-achievements-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        MatchServices::install(&match);
        SaveGame::get().resetProfiles();
    }
    void TearDown() override {
        MatchServices::install(nullptr);
        SaveGame::get().resetProfiles();
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code error;
        fs::remove_all(dir, error);
    }
    // Returns a manager that is ready but not yet signed in: the caller still has to call
    // authenticate and then update. The folder is set before init, and the caller owns the result.
    std::unique_ptr<Kesto::GameCenterPlayersDataMgr> signIn() {
        auto players = std::make_unique<Kesto::GameCenterPlayersDataMgr>();
        players->setDocumentsFolder(dir.string());
        players->init();
        return players;
    }

    fs::path dir;
    Match match;
};

TEST_F(AccountAchievements, UnlocksLandInTheAccountsFileAndAreReloadedAfterARestart) {
    std::string file;
    {
        AchievementManager manager;
        auto players = signIn();
        manager.init();
        players->authenticate();
        players->update(16); // signed in: the manager asks for a reload
        players->update(16);
        // One dot below the threshold, so the single count that follows makes 100 and unlocks the
        // achievement. The next update carries it to the file.
        SaveGame::get().getProgression().m_numberGulpdotsEaten = 99;
        manager.countHungerSeries();
        players->update(16);
        file = (dir / Kesto::GameKitPlayerManager::kAchievementFolder / (players->getLocalPlayer()->playerId + ".txt")).string();
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "grp.vodezaDEZO.Hungry=100\n");
    }
    // A new pair of managers over the same folder plays the part of the restart. The unlock is not
    // known right after init; it arrives through the file once the player is signed in and the
    // reload has been answered.
    AchievementManager manager;
    auto players = signIn();
    manager.init();
    EXPECT_EQ(manager.getState("grp.vodezaDEZO.Hungry"), 0);
    players->authenticate();
    players->update(16);
    players->update(16);
    EXPECT_EQ(manager.getState("grp.vodezaDEZO.Hungry"), 1);
    // The progression still holds 100 dots, so this is number 101 and again past the threshold. As
    // the reloaded state says the achievement is unlocked, no new request is queued.
    manager.countHungerSeries();
    EXPECT_EQ(players->getBridge().getPendingAchievementRequests(), 0u);
}

TEST_F(AccountAchievements, AManagerThatIsGoneIsNoLongerToldOfThePlayer) {
    auto players = signIn();
    {
        AchievementManager manager;
        manager.init();
    }
    players->authenticate();
    players->update(16); // would reach the destroyed manager if it were still a listener
    players->update(16);
    // The player did sign in, so the absence of requests below comes from the missing listener and
    // not from a failed sign-in.
    EXPECT_TRUE(players->getLocalPlayer()->connected);
    EXPECT_EQ(players->getBridge().getPendingAchievementRequests(), 0u);
}

// Passes every round end on to the installed hooks (the manager's) and keeps a copy.
class RoundEnds : public AchievementHooks {
public:
    // Holds a reference to the hooks it wraps, so those have to outlive it. Just the two round-end
    // calls are passed on; other hook calls made while it is installed get the base class's
    // behaviour.
    explicit RoundEnds(AchievementHooks& inner) : inner(inner) {}
    void onRoundWon(int32_t w) override { seen.emplace_back(true, w), inner.onRoundWon(w); }
    void onRoundLost(int32_t w) override { seen.emplace_back(false, w), inner.onRoundLost(w); }
    AchievementHooks& inner;
    std::vector<std::pair<bool, int32_t>> seen;
};

TEST(AchievementsInABattle, EachRoundEndReachesTheManagerWithTheRoundWins) {
    const char* source = std::getenv("GULPER_SOURCE_ROOT");
    const std::string savedRoot = Kesto::FileMgr::getRoot();
    // The trailing slash is part of the root. Without the environment variable the resources are
    // looked for below the working directory.
    Kesto::FileMgr::setRoot(((fs::path(source ? source : ".") / "resIOS").string() + "/").c_str());
    Kesto::IPFileMgr files;
    SaveGame::get().resetProfiles();
    AchievementManager manager;
    manager.init();
    // The manager already exists at this point, so get() returns its hooks. They are wrapped first
    // and replaced afterwards; the other way round the wrapper would refer to itself.
    RoundEnds rounds(AchievementHooks::get());
    AchievementHooks::install(&rounds);
    for (uint32_t seed : {3u, 11u}) {
        rounds.seen.clear();
        BotBattleOptions options;
        options.seed = seed;
        // Seeds 3 and 11 give levels 3 and 4, so the two battles differ in level as well as in
        // seed.
        options.levelIndex = static_cast<int32_t>(seed % 7);
        BotBattle battle(options);
        testing::internal::CaptureStdout();
        const bool ended = battle.run();
        // Ends the capture before the assertion, which may leave the test.
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ended) << battle.result().error;
        const BotBattleResult& r = battle.result();
        const bool won = r.endKind == 0 && r.winnerSlot == battle.engine().getLocalPlayerIndex();
        ASSERT_EQ(rounds.seen.size(), 1u) << "seed " << seed;
        // An end kind of 0 has a winner, who holds 1 round win after this single round. Any other
        // end is expected as a loss with 0 wins.
        EXPECT_EQ(rounds.seen[0], std::make_pair(won, r.endKind == 0 ? 1 : 0)) << "seed " << seed;
    }
    // Puts the manager's own hooks back while the wrapper still exists, since locals are destroyed
    // in reverse order and the wrapper goes before the manager.
    AchievementHooks::install(&rounds.inner);
    // The manager recorded the rounds' setup and reset its observations.
    const auto& durations = SaveGame::get().getProgression().soloGameDurationSettingHasBeenUsed;
    EXPECT_TRUE(std::any_of(durations.begin(), durations.end(), [](bool used) { return used; }));
    EXPECT_TRUE(manager.m_beforeGlitchWave);
    Kesto::FileMgr::setRoot(savedRoot.c_str());
    SaveGame::get().resetProfiles();
}

} // namespace
