/*
 * Checks how a league season counts victories, promotes its ranking, starts from the season
 * before, grants a daily bonus, merges two copies and goes through its XML form. Most tests set
 * the fields of a league directly, call a method and compare the fields afterwards. The current
 * date and the reports of new rankings go through a services object that the fixture installs for
 * the length of a test, so a test chooses the day and sees what was reported. Thresholds tie the
 * parts together: they decide when the count for a ranking turns into a promotion, also for
 * victories given as a reward.
 */
#include "game/playerdata/League.h"

#include "game/playerdata/SaveCopies.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using R = LeagueRanking;
using Kesto::Date;

// The network date as a test sets it (unset: not known) and the rankings reported.
class FakeLeagueServices : public LeagueServices {
public:
    // Installs itself in the constructor's body, when its members are already built. The
    // destructor's body takes it out again before those members are destroyed.
    FakeLeagueServices() { install(this); }
    ~FakeLeagueServices() override { install(nullptr); }
    Date getNetworkDate() override { return now; }
    void reportLeagueRankings(const LeagueRanking& ranking) override { reported.push_back(ranking); }

    Date now;
    // Kept in the order of the calls, so a test can check which ranking was reported and how
    // often.
    std::vector<R> reported;
};

// Writes the fields directly, with no check and no report, so a test can also start from a ranking
// no badge has or from a count above its threshold. The dates stay as a new league has them.
League leagueAt(R ranking, uint32_t forRanking = 0, uint32_t total = 0) {
    League league;
    league.m_ranking = ranking;
    league.m_victoriesForThisRanking = forRanking;
    league.m_totalVictories = total;
    return league;
}

class LeagueTest : public testing::Test {
protected:
    // Google Test builds a new fixture for each test, so the date starts unset and the list of
    // reports empty.
    FakeLeagueServices services;
};

// --- Thresholds ---

struct ThresholdCase {
    const char* name;
    R ranking;
    // 64 bits wide, because the formula can pass 32 bits: for the last Legendary rank it gives 53
    // + 6 * 4294967294 = 25769803817.
    uint64_t threshold;
};

// LeagueTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second testing::Test base.
class LeagueThreshold : public LeagueTest, public testing::WithParamInterface<ThresholdCase> {};

// The threshold is the number of victories needed to leave a ranking: the base of its material
// plus the material's number times (rank - 1). Silver 3 gives 7 + 2 * 2 = 11 and Legendary 10
// gives 53 + 6 * 9 = 107.
TEST_P(LeagueThreshold, IsBasePlusMaterialTimesRankBelow) {
    EXPECT_EQ(League::getThreshold(GetParam().ranking), GetParam().threshold);
}

// Rank 1 of a material shows its base alone and the later ranks show the step: 3, 4, 5 for Bronze
// and 37, 42, 47 for Diamond.
INSTANTIATE_TEST_SUITE_P(
    League, LeagueThreshold,
    testing::Values(ThresholdCase{"None", R(), 0}, ThresholdCase{"Bronze1", R(R::BRONZE, 1), 3},
                    ThresholdCase{"Bronze2", R(R::BRONZE, 2), 4}, ThresholdCase{"Bronze3", R(R::BRONZE, 3), 5},
                    ThresholdCase{"Silver1", R(R::SILVER, 1), 7}, ThresholdCase{"Silver2", R(R::SILVER, 2), 9},
                    ThresholdCase{"Silver3", R(R::SILVER, 3), 11}, ThresholdCase{"Gold1", R(R::GOLD, 1), 14},
                    ThresholdCase{"Gold2", R(R::GOLD, 2), 17}, ThresholdCase{"Gold3", R(R::GOLD, 3), 20},
                    ThresholdCase{"Crystal1", R(R::CRYSTAL, 1), 24}, ThresholdCase{"Crystal2", R(R::CRYSTAL, 2), 28},
                    ThresholdCase{"Crystal3", R(R::CRYSTAL, 3), 32}, ThresholdCase{"Diamond1", R(R::DIAMOND, 1), 37},
                    ThresholdCase{"Diamond2", R(R::DIAMOND, 2), 42}, ThresholdCase{"Diamond3", R(R::DIAMOND, 3), 47},
                    ThresholdCase{"Legendary1", R(R::LEGENDARY, 1), 53}, ThresholdCase{"Legendary2", R(R::LEGENDARY, 2), 59},
                    ThresholdCase{"Legendary10", R(R::LEGENDARY, 10), 107}),
    [](const testing::TestParamInfo<ThresholdCase>& info) { return info.param.name; });

TEST_F(LeagueTest, LegendaryTwoIsLeftAfterFiftyNineVictories) {
    // The first victory makes 58, one short of the threshold of 59. The second reaches it exactly,
    // which is enough for the promotion.
    League league = leagueAt(R(R::LEGENDARY, 2), 57);
    league.addVictory();
    EXPECT_EQ(league.m_ranking, R(R::LEGENDARY, 2));
    league.addVictory();
    EXPECT_EQ(league.m_ranking, R(R::LEGENDARY, 3));
    EXPECT_EQ(league.m_victoriesForThisRanking, 0u);
}

// --- The static tables never grow ---

TEST(LeagueTables, LookUpsOfMissingKeysAnswerZeroAndChangeNothing) {
    // Zero is the answer for a missing key. Reading a std::map with operator[] would give zero too
    // but add the key, so the tables are asked again below, after these misses.
    for (int32_t material : {-1, 7, 100}) EXPECT_EQ(League::getPromotionBase(material), 0u) << material;
    // Several of these are near misses: Bronze has entries for ranks 1 to 3, so 0 and 4 lie right
    // beside them.
    for (R missing : {R(R::NONE, 1), R(R::BRONZE, 0), R(R::BRONZE, 4), R(R::GOLD, 99), R(-2, 0), R(R::LEGENDARY, 0)})
        EXPECT_EQ(League::getStartingVictories(missing), 0u) << missing.m_material << " " << missing.m_rank;
    // The entries are still all there and answer as before.
    const uint32_t bases[] = {0, 3, 7, 14, 24, 37, 53};
    // The index is the material's number, from 0 for no badge to 6 for Legendary.
    for (int32_t m = 0; m < 7; ++m) EXPECT_EQ(League::getPromotionBase(m), bases[m]) << m;
    EXPECT_EQ(League::getPromotionBase(7), 0u);
    EXPECT_EQ(League::getStartingVictories(R(R::BRONZE, 0)), 0u);
    EXPECT_EQ(League::getStartingVictories(R(R::GOLD, 2)), 9u);
}

// --- Ranking reward: the 17 entries ---

struct RewardCase {
    const char* name;
    R ranking;
    uint32_t victories;
};

class LeagueReward : public LeagueTest, public testing::WithParamInterface<RewardCase> {};

// The reward is the number of victories with which a season that follows on begins. Higher
// Legendary ranks and materials past Legendary get the same 39 as Legendary 1.
TEST_P(LeagueReward, IsTheStartingVictoriesOfTheRanking) {
    EXPECT_EQ(leagueAt(GetParam().ranking).getRankingReward(), GetParam().victories);
}

INSTANTIATE_TEST_SUITE_P(
    League, LeagueReward,
    testing::Values(RewardCase{"None", R(), 0}, RewardCase{"Bronze1", R(R::BRONZE, 1), 0},
                    RewardCase{"Bronze2", R(R::BRONZE, 2), 1}, RewardCase{"Bronze3", R(R::BRONZE, 3), 2},
                    RewardCase{"Silver1", R(R::SILVER, 1), 3}, RewardCase{"Silver2", R(R::SILVER, 2), 4},
                    RewardCase{"Silver3", R(R::SILVER, 3), 5}, RewardCase{"Gold1", R(R::GOLD, 1), 7},
                    RewardCase{"Gold2", R(R::GOLD, 2), 9}, RewardCase{"Gold3", R(R::GOLD, 3), 11},
                    RewardCase{"Crystal1", R(R::CRYSTAL, 1), 14}, RewardCase{"Crystal2", R(R::CRYSTAL, 2), 17},
                    RewardCase{"Crystal3", R(R::CRYSTAL, 3), 20}, RewardCase{"Diamond1", R(R::DIAMOND, 1), 24},
                    RewardCase{"Diamond2", R(R::DIAMOND, 2), 28}, RewardCase{"Diamond3", R(R::DIAMOND, 3), 33},
                    RewardCase{"Legendary1", R(R::LEGENDARY, 1), 39}, RewardCase{"Legendary2", R(R::LEGENDARY, 2), 39},
                    RewardCase{"Legendary40", R(R::LEGENDARY, 40), 39}, RewardCase{"MaterialEight", R(8, 0), 39}),
    [](const testing::TestParamInfo<RewardCase>& info) { return info.param.name; });

// --- Victories ---

TEST_F(LeagueTest, TheThirdVictoryPromotesOnceAndIsReported) {
    // A new league works towards leaving Bronze 1, whose threshold is 3.
    League league;
    league.addVictory();
    EXPECT_EQ(league.m_ranking, R(R::BRONZE, 1));
    EXPECT_EQ(league.m_victoriesForThisRanking, 1u);
    EXPECT_FALSE(league.m_wasJustPromoted);
    league.addVictory();
    EXPECT_TRUE(services.reported.empty());
    league.addVictory();
    EXPECT_EQ(league.m_ranking, R(R::BRONZE, 2));
    // The count starts again for the new ranking, while the total goes on.
    EXPECT_EQ(league.m_victoriesForThisRanking, 0u);
    EXPECT_EQ(league.m_totalVictories, 3u);
    EXPECT_TRUE(league.m_wasJustPromoted);
    // The report carries the ranking reached, not the one left behind.
    EXPECT_EQ(services.reported, (std::vector<R>{R(R::BRONZE, 2)}));
}

// A count far beyond the threshold (a damaged file) still makes one promotion per victory.
TEST_F(LeagueTest, OneVictoryNeverPromotesTwice) {
    // With the new victory the count is 41, enough for six thresholds in a row (3 + 4 + 5 + 7 + 9
    // + 11 = 39). The ranking still moves by one step, and the surplus is dropped: the count
    // becomes 0, not 38.
    League league = leagueAt(R(R::BRONZE, 1), 40);
    league.addVictory();
    EXPECT_EQ(league.m_ranking, R(R::BRONZE, 2));
    EXPECT_EQ(league.m_victoriesForThisRanking, 0u);
    EXPECT_EQ(services.reported.size(), 1u);
}

struct ManyCase {
    const char* name;
    uint32_t n;
    R ranking;
    // What is left after the last promotion, not the number of victories added.
    uint32_t forRanking;
};

class LeagueManyVictories : public LeagueTest, public testing::WithParamInterface<ManyCase> {};

// Unlike addVictory, addVictories carries the surplus from one ranking to the next and reports
// nothing. The promotion flag is set once there was a promotion, which here means that the ranking
// is no longer Bronze 1.
TEST_P(LeagueManyVictories, PromoteAsOftenAsTheyReachAndReportNothing) {
    League league;
    league.addVictories(GetParam().n);
    EXPECT_EQ(league.m_ranking, GetParam().ranking);
    EXPECT_EQ(league.m_victoriesForThisRanking, GetParam().forRanking);
    EXPECT_EQ(league.m_totalVictories, GetParam().n);
    EXPECT_EQ(league.m_wasJustPromoted, GetParam().ranking != R(R::BRONZE, 1));
    EXPECT_TRUE(services.reported.empty());
}

// Of nine victories, 3 leave Bronze 1, 4 leave Bronze 2 and 2 remain in Bronze 3. Of thirty-nine,
// 3 + 4 + 5 leave Bronze and 7 + 9 + 11 leave Silver, which uses them up at Gold 1. Adding zero
// must still leave a league in Bronze 1.
INSTANTIATE_TEST_SUITE_P(League, LeagueManyVictories,
                         testing::Values(ManyCase{"One", 1, R(R::BRONZE, 1), 1}, ManyCase{"Three", 3, R(R::BRONZE, 2), 0},
                                         ManyCase{"Nine", 9, R(R::BRONZE, 3), 2}, ManyCase{"ThirtyNine", 39, R(R::GOLD, 1), 0},
                                         ManyCase{"Zero", 0, R(R::BRONZE, 1), 0}),
                         [](const testing::TestParamInfo<ManyCase>& info) { return info.param.name; });

// Rankings outside the badges (a damaged file, code that set one) are checked first, so the count
// always ends, however many victories come at once.
struct EndsCase {
    const char* name;
    R start;
};

class LeagueVictoriesEnd : public LeagueTest, public testing::WithParamInterface<EndsCase> {};

TEST_P(LeagueVictoriesEnd, ForFourBillionVictories) {
    // Count and total start 15 below the largest 32-bit value, so four billion more takes them
    // past it, to 8294967280. A sum kept in 32 bits would wrap.
    League league = leagueAt(GetParam().start, 0xFFFFFFF0u, 0xFFFFFFF0u);
    testing::internal::CaptureStdout();
    league.addVictories(4'000'000'000u);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(league.m_ranking.isValid());
    EXPECT_EQ(league.m_ranking.m_material, R::LEGENDARY);
    // A count at or above the threshold would mean that a promotion is still due.
    EXPECT_LT(uint64_t(league.m_victoriesForThisRanking), League::getThreshold(league.m_ranking));
    // The total stops at its largest value.
    EXPECT_EQ(league.m_totalVictories, 0xFFFFFFFFu);
}

// No badge has threshold 0, and taking 0 away leaves a count as it was, so that start has to
// become a badge first. At the last Legendary rank the threshold is larger than a 32-bit count can
// hold.
INSTANTIATE_TEST_SUITE_P(League, LeagueVictoriesEnd,
                         testing::Values(EndsCase{"BronzeOne", R(R::BRONZE, 1)}, EndsCase{"None", R()},
                                         EndsCase{"MaterialSeven", R(7, 0)}, EndsCase{"MaterialMinusFive", R(-5, 3)},
                                         EndsCase{"GoldRankZero", R(R::GOLD, 0)}, EndsCase{"LastLegendaryRank", R(R::LEGENDARY, 0xFFFFFFFFu)}),
                         [](const testing::TestParamInfo<EndsCase>& info) { return info.param.name; });

TEST_F(LeagueTest, AVictoryInARankingOutsideTheBadgesCountsInItsCheckedRanking) {
    // Material 9 with rank 0 is checked to Legendary 1, whose threshold is 53. The count of 52
    // plus this victory reaches it, hence Legendary 2.
    League league = leagueAt(R(9, 0), 52);
    testing::internal::CaptureStdout();
    league.addVictory();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(league.m_ranking, R(R::LEGENDARY, 2));
    EXPECT_NE(log.find("not a badge"), std::string::npos) << log;
}

// --- Starting from the previous season ---

TEST_F(LeagueTest, ASeasonThatFollowsOnStartsWithThePreviousReward) {
    // The reward for Gold 2 is 9 victories, and they run through the promotions: 3 leave Bronze 1,
    // 4 leave Bronze 2 and 2 stay in Bronze 3. The seasons follow on because this one ends on the
    // date on which the next one starts.
    League previous = leagueAt(R(R::GOLD, 2));
    previous.m_startDate = Date(2027, 2, 1);
    previous.m_endDate = Date(2027, 3, 1);
    League next;
    next.m_startDate = Date(2027, 3, 1);
    next.m_endDate = Date(2027, 4, 1);
    next.startFromPrevious(previous);
    EXPECT_EQ(next.m_ranking, R(R::BRONZE, 3));
    EXPECT_EQ(next.m_victoriesForThisRanking, 2u);
    EXPECT_EQ(next.m_totalVictories, 9u);
    // The reward moved the ranking up twice, but a season's start reports nothing.
    EXPECT_TRUE(services.reported.empty());
}

TEST_F(LeagueTest, ASeasonThatDoesNotFollowOnStartsEmpty) {
    League previous = leagueAt(R(R::GOLD, 2));
    // This season ends a month before the next one starts, so its reward is not carried over.
    previous.m_endDate = Date(2027, 2, 1);
    League next;
    next.m_startDate = Date(2027, 3, 1);
    next.startFromPrevious(previous);
    EXPECT_EQ(next.m_ranking, R(R::BRONZE, 1));
    EXPECT_EQ(next.m_victoriesForThisRanking, 0u);
    EXPECT_EQ(next.m_totalVictories, 0u);
}

// --- Daily bonus ---

TEST_F(LeagueTest, ThreeGamesOnADayGrantOneVictoryAndStampTheDay) {
    League league;
    // The games are played at different hours, which shows that they are grouped by day and not by
    // exact time.
    services.now = Date(2027, 3, 14, 10, 0, 0);
    league.countDailyBonusGame();
    league.countDailyBonusGame();
    EXPECT_EQ(league.m_currentDailyBonusGamesNumber, 2u);
    EXPECT_EQ(league.m_totalVictories, 0u);
    services.now = Date(2027, 3, 14, 18, 0, 0);
    league.countDailyBonusGame();
    EXPECT_EQ(league.m_currentDailyBonusGamesNumber, 3u);
    EXPECT_EQ(league.m_totalVictories, 1u);
    // The stamp is the full date of the game that completed the bonus, with its time.
    EXPECT_EQ(league.m_lastCompletedDailyBonus, Date(2027, 3, 14, 18, 0, 0));
    // A fourth game that day.
    league.countDailyBonusGame();
    // The bonus is complete for this day, so one more game changes neither the count nor the
    // total.
    EXPECT_EQ(league.m_currentDailyBonusGamesNumber, 3u);
    EXPECT_EQ(league.m_totalVictories, 1u);
    // The next day.
    services.now = Date(2027, 3, 15, 9, 0, 0);
    league.countDailyBonusGame();
    // The count starts at 1 and not 0, because the game that opens the new day already belongs to
    // it.
    EXPECT_EQ(league.m_currentDailyBonusGamesNumber, 1u);
    EXPECT_EQ(league.m_currentDailyBonusGamesDate, Date(2027, 3, 15, 9, 0, 0));
    EXPECT_EQ(league.m_totalVictories, 1u);
}

TEST_F(LeagueTest, WithoutADateTheThirdGameGrantsAVictoryWithoutAStamp) {
    League league;
    // The date is left unset throughout. The third game grants the victory, and the fourth must
    // not grant another, although no stamp shows that the bonus is complete. The count stops at 3.
    for (uint32_t game = 1; game <= 4; ++game) {
        league.countDailyBonusGame();
        EXPECT_EQ(league.m_currentDailyBonusGamesNumber, std::min(game, 3u)) << game;
        EXPECT_EQ(league.m_totalVictories, game >= 3 ? 1u : 0u) << game;
    }
    EXPECT_TRUE(League::isUnset(league.m_lastCompletedDailyBonus));
    EXPECT_TRUE(League::isUnset(league.m_currentDailyBonusGamesDate));
}

// --- Merge ---

League baseCopy() {
    // The values leave room on both sides, so a case can make the other copy larger or smaller,
    // earlier or later in a single field.
    League l;
    l.m_startDate = Date(2027, 3, 1);
    l.m_endDate = Date(2027, 4, 1);
    l.m_ranking = R(R::SILVER, 2);
    l.m_totalVictories = 20;
    l.m_victoriesForThisRanking = 4;
    l.m_wasJustPromoted = false;
    l.m_lastCompletedDailyBonus = Date(2027, 3, 10, 12, 0, 0);
    l.m_currentDailyBonusGamesDate = Date(2027, 3, 12, 8, 0, 0);
    l.m_currentDailyBonusGamesNumber = 2;
    return l;
}

struct MergeCase {
    const char* name;
    std::function<void(League&)> other;    // how the other copy differs from the base copy
    std::function<void(League&)> expected; // how the merged copy differs from the base copy
};

class LeagueMerge : public LeagueTest, public testing::WithParamInterface<MergeCase> {};

TEST_P(LeagueMerge, TakesWhatTheTableSays) {
    // The three copies begin equal, so a row states just its differences. Comparing whole leagues
    // then also shows that the merge left the remaining fields alone.
    League mine = baseCopy(), other = baseCopy(), expected = baseCopy();
    GetParam().other(other);
    GetParam().expected(expected);
    mine.mergeWith(other);
    EXPECT_EQ(mine, expected);
}

// Replaces each field that baseCopy sets. It serves as the other copy and as the expected result:
// a later start wins as a whole, so Bronze 1 with 1 victory replaces Silver 2 with 20.
void laterSeason(League& l) {
    l.m_startDate = Date(2027, 4, 1);
    l.m_endDate = Date(2027, 5, 1);
    l.m_ranking = R(R::BRONZE, 1);
    l.m_totalVictories = 1;
    l.m_victoriesForThisRanking = 1;
    l.m_wasJustPromoted = true;
    l.m_lastCompletedDailyBonus = Date();
    l.m_currentDailyBonusGamesDate = Date(2027, 4, 2, 9, 0, 0);
    l.m_currentDailyBonusGamesNumber = 1;
}

// Has a better ranking and a larger total, but from a season that began earlier. A merge that
// compared these values before the start dates would wrongly take them over.
void earlierSeason(League& l) {
    l.m_startDate = Date(2027, 2, 1);
    l.m_ranking = R(R::GOLD, 3);
    l.m_totalVictories = 80;
}

// For rows in which the merged copy must equal the base copy.
const auto same = [](League&) {};

// Fields that belong together move together: Silver 3 with 1 victory beats Silver 2 with 4 and
// brings its 1 along, since the count is for that ranking. With equal rankings the larger count
// stays. The games date and its number follow the same pattern. Within a season the total and the
// completion date are merged on their own, to the larger or later value, and an unset date counts
// as earlier.
INSTANTIATE_TEST_SUITE_P(
    League, LeagueMerge,
    testing::Values(
        MergeCase{"LaterStartReplacesEverySavedField", laterSeason, laterSeason},
        MergeCase{"EarlierStartChangesNothing", earlierSeason, same},
        MergeCase{"HigherRankingBringsItsVictoriesForIt",
                  [](League& l) { l.m_ranking = R(R::SILVER, 3), l.m_victoriesForThisRanking = 1; },
                  [](League& l) { l.m_ranking = R(R::SILVER, 3), l.m_victoriesForThisRanking = 1; }},
        MergeCase{"LowerRankingKeepsBoth", [](League& l) { l.m_ranking = R(R::SILVER, 1), l.m_victoriesForThisRanking = 6; }, same},
        MergeCase{"EqualRankingKeepsTheLargerCount", [](League& l) { l.m_victoriesForThisRanking = 6; },
                  [](League& l) { l.m_victoriesForThisRanking = 6; }},
        MergeCase{"EqualRankingSmallerCountStays", [](League& l) { l.m_victoriesForThisRanking = 1; }, same},
        MergeCase{"LargerTotal", [](League& l) { l.m_totalVictories = 25; }, [](League& l) { l.m_totalVictories = 25; }},
        MergeCase{"SmallerTotalStays", [](League& l) { l.m_totalVictories = 5; }, same},
        MergeCase{"LaterCompletion", [](League& l) { l.m_lastCompletedDailyBonus = Date(2027, 3, 11, 7, 0, 0); },
                  [](League& l) { l.m_lastCompletedDailyBonus = Date(2027, 3, 11, 7, 0, 0); }},
        MergeCase{"EarlierCompletionStays", [](League& l) { l.m_lastCompletedDailyBonus = Date(); }, same},
        MergeCase{"LaterGamesDateBringsItsNumber",
                  [](League& l) { l.m_currentDailyBonusGamesDate = Date(2027, 3, 13, 8, 0, 0), l.m_currentDailyBonusGamesNumber = 1; },
                  [](League& l) { l.m_currentDailyBonusGamesDate = Date(2027, 3, 13, 8, 0, 0), l.m_currentDailyBonusGamesNumber = 1; }},
        MergeCase{"EqualGamesDateKeepsTheLargerNumber", [](League& l) { l.m_currentDailyBonusGamesNumber = 3; },
                  [](League& l) { l.m_currentDailyBonusGamesNumber = 3; }},
        MergeCase{"EarlierGamesDateStays",
                  [](League& l) { l.m_currentDailyBonusGamesDate = Date(2027, 3, 2, 8, 0, 0), l.m_currentDailyBonusGamesNumber = 3; },
                  same},
        MergeCase{"PromotionFlagAndEndDateStay", [](League& l) { l.m_wasJustPromoted = true, l.m_endDate = Date(2027, 6, 1); }, same}),
    [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

// --- Saved form ---

std::string write(League& league) {
    std::string text;
    // EXPECT and not ASSERT, because a failed ASSERT returns without a value, which does not
    // compile in a function that returns a string.
    EXPECT_TRUE(SaveCopies::serialise("league.xml", SaveCopies::rootWriter(league), text));
    return text;
}

// Hands the status back, so the caller decides whether a failed read ends the test.
SaveCopies::Status read(const std::string& text, League& league) {
    return SaveCopies::parse(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), "league",
                             SaveCopies::rootReader(league));
}

TEST_F(LeagueTest, WrittenAndReadBackIsEqualWithTheChildrenInOrder) {
    League written = baseCopy();
    written.m_wasJustPromoted = true;
    // Differs from the default of 3, so the target would be noticed if it came back from the file.
    written.m_dailyBonusGamesTarget = 5;
    const std::string text = write(written);
    // The writer puts numbers and flags as attributes, dates and the ranking as elements: each kind
    // keeps the order of the record.
    const auto inOrder = [&text](std::initializer_list<const char*> keys) {
        // The search for a key starts where the one before was found, so a key that stands too
        // early in the text is missed and the check fails. A failed ASSERT leaves the lambda, not
        // the test around it.
        size_t at = 0;
        for (const char* key : keys) {
            const size_t found = text.find(key, at);
            ASSERT_NE(found, std::string::npos) << key << " after " << at << " in\n"
                                                << text;
            at = found;
        }
    };
    // The opening bracket here, and the blank and equals sign in the next call, tie the match to a
    // whole name.
    inOrder({"<m_startDate ", "<m_endDate ", "<m_ranking ", "<m_lastCompletedDailyBonus ", "<m_currentDailyBonusGamesDate "});
    inOrder({" m_totalVictories=", " m_victoriesForThisRanking=", " m_currentDailyBonusGamesNumber=", " m_wasJustPromoted="});
    EXPECT_EQ(text.find("m_dailyBonusGamesTarget"), std::string::npos) << text;
    League back;
    ASSERT_EQ(read(text, back), SaveCopies::Status::Read);
    EXPECT_EQ(back.m_dailyBonusGamesTarget, 3u);
    // The target is not part of the saved form, so it is put back to the default before the whole
    // leagues are compared.
    written.m_dailyBonusGamesTarget = 3;
    EXPECT_EQ(back, written);
}

struct DateCase {
    const char* name;
    Date date;
    bool kept;
};

class LeagueReadDate : public LeagueTest, public testing::WithParamInterface<DateCase> {};

// A date field out of range in the file is taken as unset, so no season waits for it.
TEST_P(LeagueReadDate, OutOfRangeIsUnsetAndLogged) {
    League written = baseCopy();
    // The four date fields share one value, so each row tests the reading of them all. The value
    // is written as it stands, and the range check happens on reading.
    written.m_startDate = written.m_endDate = written.m_lastCompletedDailyBonus = written.m_currentDailyBonusGamesDate = GetParam().date;
    const std::string text = write(written);
    League back;
    testing::internal::CaptureStdout();
    // A date out of range does not make the read fail: the league is still read, and the date
    // falls back to unset.
    ASSERT_EQ(read(text, back), SaveCopies::Status::Read);
    const std::string log = testing::internal::GetCapturedStdout();
    const Date expected = GetParam().kept ? GetParam().date : Date();
    for (const Date* d : {&back.m_startDate, &back.m_endDate, &back.m_lastCompletedDailyBonus, &back.m_currentDailyBonusGamesDate})
        EXPECT_EQ(*d, expected);
    // An unset date is a valid value, so it must come back without a log line.
    EXPECT_EQ(log.find("is not a date") != std::string::npos, !GetParam().kept) << log;
}

// Most of the rejected rows have a single part out of range, just past its limit. The last one has
// a valid day but -1 for the time, and the whole date is dropped instead of keeping the day.
INSTANTIATE_TEST_SUITE_P(League, LeagueReadDate,
                         testing::Values(DateCase{"FirstOfMonth", Date(2027, 3, 1), true},
                                         DateCase{"LastSecondOfYear", Date(2027, 12, 31, 23, 59, 59), true},
                                         DateCase{"Unset", Date(), true},
                                         DateCase{"MonthThirteen", Date(2027, 13, 1), false},
                                         DateCase{"DayZero", Date(2027, 3, 0), false},
                                         DateCase{"HourTwentyFour", Date(2027, 3, 1, 24, 0, 0), false},
                                         DateCase{"MinuteSixty", Date(2027, 3, 1, 0, 60, 0), false},
                                         DateCase{"PartlyUnset", Date(2027, 3, 1, -1, -1, -1), false}),
                         [](const testing::TestParamInfo<DateCase>& info) { return info.param.name; });

TEST_F(LeagueTest, ARankingReadOutsideTheBadgesIsChecked) {
    League written = baseCopy();
    // Crystal ends at rank 3, so the 8 must come back as 3.
    written.m_ranking = R(R::CRYSTAL, 8);
    const std::string text = write(written);
    League back;
    // The capture starts after the writing, so the log line expected below comes from the read.
    // This covers a ranking nested in a league, not one that is the root of its own file.
    testing::internal::CaptureStdout();
    read(text, back);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(back.m_ranking, R(R::CRYSTAL, 3));
    EXPECT_NE(log.find("not a badge"), std::string::npos) << log;
}

} // namespace
