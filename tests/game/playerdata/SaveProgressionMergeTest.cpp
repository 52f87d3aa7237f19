/*
 * Checks how a saved progression record is merged with another copy, when its version counts as
 * outdated, and how the settings of a played game are recorded in it. The merge cases are
 * table-driven: each one edits two default records and a third that holds the expected outcome,
 * then a single test body merges the second into the first and compares. The later tests work on
 * one record directly, feeding it a battle setup or filling its flag arrays by hand. Nothing here
 * touches a shared save, so the cases can run in any order.
 */
#include "game/playerdata/SaveProgressionData.h"

#include "game/playerdata/BattleGameSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Progression = SaveProgressionData;
using Edit = std::function<void(Progression&)>;

// Sets wins, week and year together because the merge treats them as one unit: a win count means
// nothing without the week it belongs to. The arguments run wins, week, year, all plain integers,
// so a swapped pair would still compile.
void weekly(Progression& p, int32_t wins, int32_t week, int32_t year) {
    p.m_numberWinsThisWeek = wins;
    p.m_lastWeeklyWinWeekID = week;
    p.m_lastWeeklyWinYear = year;
}

// The streak has its own week and year, separate from those of the weekly wins, so the two groups
// are merged and tested independently.
void serie(Progression& p, int32_t streak, int32_t week, int32_t year) {
    p.m_currentWeeklyStreak = streak;
    p.m_lastWeeklyWinSerieWeekID = week;
    p.m_lastWeeklyWinSerieYear = year;
}

// This record, the stored copy merged into it, and what the merge must give.
struct MergeCase {
    const char* name;
    // Applied to the record on which mergeWith is called, which is also the one that holds the
    // result.
    Edit local;
    Edit other;
    Edit expected; // applied to a default record: the expected result
};

class ProgressionMerge : public testing::TestWithParam<MergeCase> {};

// The three records start equal, so a case states only what differs. Every compared field is
// checked in every case, which means a rule that spills into a neighbouring field fails even where
// the case never mentions that field.
TEST_P(ProgressionMerge, FollowsTheFieldRules) {
    const MergeCase& c = GetParam();
    Progression local, other, expected;
    c.local(local);
    c.other(other);
    c.expected(expected);
    local.mergeWith(other);
    EXPECT_EQ(local.m_numberOpponentsEaten, expected.m_numberOpponentsEaten);
    EXPECT_EQ(local.m_hasAcceptedTerms, expected.m_hasAcceptedTerms);
    EXPECT_EQ(local.m_timeStamp, expected.m_timeStamp);
    // Comparing the three values as one vector makes a failure print the whole group, which shows
    // whether wins were taken from one record and the week from the other.
    EXPECT_EQ((std::vector<int32_t>{local.m_numberWinsThisWeek, local.m_lastWeeklyWinWeekID, local.m_lastWeeklyWinYear}),
              (std::vector<int32_t>{expected.m_numberWinsThisWeek, expected.m_lastWeeklyWinWeekID, expected.m_lastWeeklyWinYear}));
    EXPECT_EQ((std::vector<int32_t>{local.m_currentWeeklyStreak, local.m_lastWeeklyWinSerieWeekID, local.m_lastWeeklyWinSerieYear}),
              (std::vector<int32_t>{expected.m_currentWeeklyStreak, expected.m_lastWeeklyWinSerieWeekID,
                                    expected.m_lastWeeklyWinSerieYear}));
    EXPECT_EQ(local.soloGameDurationSettingHasBeenUsed, expected.soloGameDurationSettingHasBeenUsed);
    EXPECT_EQ(local.multiGameDurationSettingHasBeenUsed, expected.multiGameDurationSettingHasBeenUsed);
    EXPECT_EQ(local.m_numberWinStreakQuickplay, expected.m_numberWinStreakQuickplay);
}

// Leaves a record at its defaults. As the expected edit, it says that the merge must end with
// default values in all compared fields.
const Edit kNone = [](Progression&) {};

// Weeks are ordered by year first and week second: week 1 of 2024 beats week 52 of 2023, although
// 1 is less than 52. A later week replaces the count even with a smaller one, so 5 wins in week 10
// against 2 in week 12 give 2. Only within the same week does the larger count win. The case names
// become test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, ProgressionMerge,
    testing::Values(
        MergeCase{"CountersTakeTheLarger", [](Progression& p) { p.m_numberOpponentsEaten = 5; },
                  [](Progression& p) { p.m_numberOpponentsEaten = 12; }, [](Progression& p) { p.m_numberOpponentsEaten = 12; }},
        MergeCase{"ALargerLocalCounterStays", [](Progression& p) { p.m_numberOpponentsEaten = 12; },
                  [](Progression& p) { p.m_numberOpponentsEaten = 5; }, [](Progression& p) { p.m_numberOpponentsEaten = 12; }},
        MergeCase{"AFirstTimeFlagSetElsewhereIsSet", kNone, [](Progression& p) { p.m_hasAcceptedTerms = true; },
                  [](Progression& p) { p.m_hasAcceptedTerms = true; }},
        MergeCase{"ALaterStampReplacesTheRecords", [](Progression& p) { p.m_timeStamp = Kesto::Date(2024, 3, 1, 10, 0, 0); },
                  [](Progression& p) { p.m_timeStamp = Kesto::Date(2024, 3, 1, 10, 0, 1); },
                  [](Progression& p) { p.m_timeStamp = Kesto::Date(2024, 3, 1, 10, 0, 1); }},
        MergeCase{"AnUnsetStampKeepsTheRecords", [](Progression& p) { p.m_timeStamp = Kesto::Date(2024, 3, 1, 10, 0, 0); },
                  kNone, [](Progression& p) { p.m_timeStamp = Kesto::Date(2024, 3, 1, 10, 0, 0); }},
        MergeCase{"ALaterWeekTakesItsWins", [](Progression& p) { weekly(p, 5, 10, 2024); }, [](Progression& p) { weekly(p, 2, 12, 2024); },
                  [](Progression& p) { weekly(p, 2, 12, 2024); }},
        MergeCase{"AnEarlierWeekChangesNothing", [](Progression& p) { weekly(p, 2, 12, 2024); },
                  [](Progression& p) { weekly(p, 5, 10, 2024); }, [](Progression& p) { weekly(p, 2, 12, 2024); }},
        MergeCase{"TheNewYearsFirstWeekIsLater", [](Progression& p) { weekly(p, 4, 52, 2023); },
                  [](Progression& p) { weekly(p, 1, 1, 2024); }, [](Progression& p) { weekly(p, 1, 1, 2024); }},
        MergeCase{"TheNewYearStaysAgainstTheOldYearsLastWeek", [](Progression& p) { weekly(p, 1, 1, 2024); },
                  [](Progression& p) { weekly(p, 4, 52, 2023); }, [](Progression& p) { weekly(p, 1, 1, 2024); }},
        MergeCase{"TheSameWeekTakesTheLargerWins", [](Progression& p) { weekly(p, 5, 10, 2024); },
                  [](Progression& p) { weekly(p, 2, 10, 2024); }, [](Progression& p) { weekly(p, 5, 10, 2024); }},
        MergeCase{"StreakALaterWeekTakesItsStreak", [](Progression& p) { serie(p, 5, 10, 2024); },
                  [](Progression& p) { serie(p, 2, 12, 2024); }, [](Progression& p) { serie(p, 2, 12, 2024); }},
        MergeCase{"StreakTheNewYearIsLater", [](Progression& p) { serie(p, 4, 52, 2023); },
                  [](Progression& p) { serie(p, 1, 1, 2024); }, [](Progression& p) { serie(p, 1, 1, 2024); }},
        MergeCase{"StreakTheSameWeekTakesTheLarger", [](Progression& p) { serie(p, 5, 10, 2024); },
                  [](Progression& p) { serie(p, 2, 10, 2024); }, [](Progression& p) { serie(p, 5, 10, 2024); }},
        MergeCase{"SettingFlagsAreOredSoloAndMultiApart",
                  [](Progression& p) { p.multiGameDurationSettingHasBeenUsed[1] = true; },
                  [](Progression& p) { p.soloGameDurationSettingHasBeenUsed[3] = true; },
                  [](Progression& p) {
                      // One flag comes from each record, at different indexes and in different
                      // arrays, so a merge that overwrote an array or mixed solo with multi would
                      // lose or misplace one.
                      p.multiGameDurationSettingHasBeenUsed[1] = true;
                      p.soloGameDurationSettingHasBeenUsed[3] = true;
                  }},
        MergeCase{"AResetStreakIsKept",
                  [](Progression& p) {
                      // Without the reset flag the larger streak would win and the stored 7 would
                      // bring back a streak that has ended. With it, the local 0 stays.
                      p.m_numberWinStreakQuickplay = 0;
                      p.m_quickplayStreakReset = true;
                  },
                  [](Progression& p) { p.m_numberWinStreakQuickplay = 7; }, kNone},
        MergeCase{"AStreakTakesTheLarger", kNone, [](Progression& p) { p.m_numberWinStreakQuickplay = 7; },
                  [](Progression& p) { p.m_numberWinStreakQuickplay = 7; }}),
    [](const testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

struct OutdatedCase {
    const char* name;
    int32_t version;
    bool outdated;
};

class ProgressionVersion : public testing::TestWithParam<OutdatedCase> {};

// Version 9 is current and 8 is already outdated. The erased record's -1 must also count as lower,
// which needs a signed comparison: read as unsigned it would be the largest version of all.
TEST_P(ProgressionVersion, IsOutdatedBelowTheCurrentVersion) {
    Progression p;
    p.m_version = GetParam().version;
    EXPECT_EQ(p.isOutdated(), GetParam().outdated);
}

INSTANTIATE_TEST_SUITE_P(Versions, ProgressionVersion,
                         testing::Values(OutdatedCase{"Eight", 8, true}, OutdatedCase{"Erased", -1, true},
                                         OutdatedCase{"Current", 9, false}),
                         [](const testing::TestParamInfo<OutdatedCase>& info) { return std::string(info.param.name); });

TEST(ProgressionSettingsUsed, AllPowersOnClearsTheDeactivatedFlagAndOneOffSetsIt) {
    Progression p;
    // Starts as true so that the first call has something to clear; from the default, the check
    // could pass without any work done.
    p.m_hasDeactivatedAtLeastOnePowerForARound = true;
    BattleGameSetup setup;
    // Each setting is the index of the flag it raises: duration 2 sets entry 2, difficulty 0 entry
    // 0, and ghosts off entry 0. Skins have one array for both kinds of game, while the others are
    // split by the last argument, false for solo and true for multi.
    setup.rules.gameDurationTimer = 2;
    setup.rules.difficulty = 0;
    setup.rules.enableGhost = false;
    setup.rules.skinType = 3;
    p.recordSettingsUsed(setup, false);
    EXPECT_FALSE(p.m_hasDeactivatedAtLeastOnePowerForARound);
    EXPECT_TRUE(p.soloGameDurationSettingHasBeenUsed[2]);
    EXPECT_TRUE(p.soloDifficultySettingHasBeenUsed[0]);
    EXPECT_TRUE(p.soloGhostSettingHasBeenUsed[0]);
    EXPECT_TRUE(p.skinHasBeenUsed[3]);
    EXPECT_FALSE(p.multiGameDurationSettingHasBeenUsed[2]);
    setup.togglePowerDown(1);
    setup.rules.gameDurationTimer = 40; // a damaged setup's duration is not recorded
    p.recordSettingsUsed(setup, true);
    EXPECT_TRUE(p.m_hasDeactivatedAtLeastOnePowerForARound);
    // Counts over the whole array, so a duration of 40 that was clamped or wrapped to some valid
    // entry would be noticed too.
    EXPECT_EQ(std::count(p.multiGameDurationSettingHasBeenUsed.begin(), p.multiGameDurationSettingHasBeenUsed.end(), true), 0);
}

TEST(ProgressionSettingsUsed, AllSettingsUsedCountsTheConfiguredDurationsOnly) {
    Progression p;
    p.multiDifficultySettingHasBeenUsed = {true, true, true};
    p.multiGhostSettingHasBeenUsed = {true, true};
    // Fills entries 0 to 3 only. Asked about 4 durations the answer is yes; asked about 5, entry 4
    // is still unset and the answer is no.
    for (int i = 0; i < 4; ++i) p.multiGameDurationSettingHasBeenUsed[static_cast<size_t>(i)] = true;
    EXPECT_TRUE(p.haveAllMultiSettingsBeenUsed(4));
    EXPECT_FALSE(p.haveAllMultiSettingsBeenUsed(5));
    EXPECT_FALSE(p.haveAllSoloSettingsBeenUsed(4));
}

} // namespace
