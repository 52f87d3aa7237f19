// The league manager: seasons by the network date, the history, the displayed state, the merge of
// two copies and the two stored copies of "LeagueMgr.xml".
#include "game/playerdata/LeagueMgr.h"

#include "game/playerdata/SaveCopies.h"
#include "support/MemorySaveStores.h"
#include "support/SaveRecordText.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using KestoTest::recordOf;
using KestoTest::textOf;

using R = LeagueRanking;
using Kesto::Date;

// The network date as a test sets it (unset: not known), and the reports.
class FakeLeagueServices : public LeagueServices {
public:
    // Makes this object the league services for as long as it lives; the destructor takes it out
    // again, so no later code reaches a destroyed object.
    FakeLeagueServices() { install(this); }
    ~FakeLeagueServices() override { install(nullptr); }
    Date getNetworkDate() override { return now; }
    // Only counts the reports, so a test can tell one report from none or several.
    void reportLeagueLoyalty() override { ++loyaltyReports; }

    Date now;
    int loyaltyReports = 0;
};

// The league of a month of 2027 (month 13 is January 2028).
League monthLeague(int32_t month, R ranking = R(R::BRONZE, 1), uint32_t total = 0) {
    League league;
    // The end is the first day of the next month, so neighbouring months touch without a gap.
    // Month 12 runs from 1 December 2027 to 1 January 2028, and month 13 from there to 1 February
    // 2028.
    league.m_startDate = month > 12 ? Date(2028, month - 12, 1) : Date(2027, month, 1);
    league.m_endDate = month + 1 > 12 ? Date(2028, month + 1 - 12, 1) : Date(2027, month + 1, 1);
    league.m_ranking = ranking;
    league.m_totalVictories = total;
    return league;
}

// The start date identifies a league in these tests, so comparing the starts shows which leagues
// the history kept and in what order.
std::vector<Date> startsOf(const LeagueMgr& leagues) {
    std::vector<Date> starts;
    for (const League& league : leagues.getHistory()) starts.push_back(league.m_startDate);
    return starts;
}

// The stored layout of the leagues with the history written as it is: files that another
// program, or a damaged device, could have left.
struct RawLeagues : Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();
    void reflect(Kesto::ReflectiveFunctor& f) {
        // These names have to match the ones the league manager stores, or its texts would not be
        // read here, nor these texts there.
        reflectField(f, current, "m_currentLeague");
        reflectField(f, displayed, "m_lastDisplayedLeagueState");
        reflectField(f, history, "leagueHistory");
    }
    League current;
    League displayed;
    // A plain list: unlike the manager's history it is neither cleaned nor cut, so it can hold any
    // sequence and shows exactly what was written.
    std::vector<League> history;
};

class LeagueMgrTest : public testing::Test {
protected:
    void SetUp() override { SaveCopies::clearRefusedNames(); }
    void TearDown() override { SaveCopies::clearRefusedNames(); }

    // The fake services and stores are declared before the manager, so they are in place when it
    // is built and still there when it is destroyed.
    FakeLeagueServices services;
    KestoTest::MemorySaveStores stores;
    LeagueMgr leagues;
};

} // namespace

// Stands at global scope, which is why the unnamed namespace is closed before it and opened again
// after it.
KESTO_DEFINE_CLASS_DESC(RawLeagues, "RawLeagues", nullptr)

namespace {

// --- Seasons ---

struct SeasonCase {
    const char* name;
    League current; // the running league before
    Date now;
    // Also decides the side effects: a due season must be stored and reported, and otherwise
    // nothing may be.
    bool due;
    std::vector<Date> archived; // the history after
    League expected;            // the running league after (the daily count aside)
};

// Takes the parameter through the interface class, since the common fixture is already a
// googletest fixture and a second one would clash with it.
class LeagueSeason : public LeagueMgrTest, public testing::WithParamInterface<SeasonCase> {};

TEST_P(LeagueSeason, StartsWhenTheMonthHasTurned) {
    const SeasonCase& c = GetParam();
    leagues.setCurrentLeague(c.current);
    services.now = c.now;
    // Asked before the season starts, because starting it settles the question: afterwards the
    // answer must be no in each of the cases.
    EXPECT_EQ(leagues.isNewLeagueDue(), c.due);
    testing::internal::CaptureStdout();
    leagues.startNewLeagueIfEnded();
    const std::string log = testing::internal::GetCapturedStdout();
    // A reference to the running league as it is after the call, not to be confused with the date
    // of the same name in the services.
    const League& now = leagues.getCurrentLeague();
    EXPECT_EQ(startsOf(leagues), c.archived);
    EXPECT_EQ(now.m_startDate, c.expected.m_startDate);
    EXPECT_EQ(now.m_endDate, c.expected.m_endDate);
    EXPECT_EQ(now.m_ranking, c.expected.m_ranking);
    EXPECT_EQ(now.m_victoriesForThisRanking, c.expected.m_victoriesForThisRanking);
    EXPECT_EQ(now.m_totalVictories, c.expected.m_totalVictories);
    EXPECT_FALSE(leagues.isNewLeagueDue());
    // A new season is shown as it is, unpromoted, stored in both copies and reported.
    EXPECT_EQ(services.loyaltyReports, c.due ? 1 : 0);
    // Nothing was stored before, so the mere presence of the file shows whether this call saved.
    EXPECT_EQ(stores.local.has("LeagueMgr.xml"), c.due);
    EXPECT_EQ(stores.cloud.values.count("LeagueMgr.xml") > 0, c.due);
    if (c.due) {
        EXPECT_FALSE(now.m_wasJustPromoted);
        EXPECT_EQ(leagues.getLastDisplayedLeagueState(), now);
        // The daily count of the new season starts from the moment it was opened, not from the
        // first of the month.
        EXPECT_EQ(now.m_currentDailyBonusGamesDate, c.now);
        EXPECT_EQ(recordOf<LeagueMgr>(stores.local.files["LeagueMgr.xml"]).getCurrentLeague(), now);
    }
    // A clock gone back is logged, and nothing else is.
    EXPECT_EQ(log.find("before the running league's start") != std::string::npos,
              !League::isUnset(c.now) && c.now < c.current.m_startDate)
        << log;
}

// Takes the league by value, so the one passed in stays as it is and the changed copy can be used
// inside a table row.
League withVictories(League league, uint32_t forRanking) {
    league.m_victoriesForThisRanking = forRanking;
    return league;
}

// Only the month right before brings a reward: from January to March two months have passed and
// the new league starts empty. SILVER 1 in December brings 3 victories, just enough to leave
// BRONZE 1, so January starts at BRONZE 2 with 0 towards the next ranking but 3 in total.
// February's league ends at 1 March 0:00, and that very moment already starts the new one.
INSTANTIATE_TEST_SUITE_P(
    Leagues, LeagueSeason,
    testing::Values(
        SeasonCase{"MarchAfterJanuaryStartsEmpty", monthLeague(1, R(R::GOLD, 2), 40), Date(2027, 3, 15, 10, 0, 0), true, {Date(2027, 1, 1)}, monthLeague(3)},
        // GOLD 2 brings 9 victories: 3 leave BRONZE 1, 4 leave BRONZE 2.
        SeasonCase{"MarchAfterFebruaryGetsTheReward", monthLeague(2, R(R::GOLD, 2), 40), Date(2027, 3, 1, 0, 0, 0), true, {Date(2027, 2, 1)}, withVictories(monthLeague(3, R(R::BRONZE, 3), 9), 2)},
        SeasonCase{"DecemberRollsToJanuary", monthLeague(12, R(R::SILVER, 1), 20), Date(2028, 1, 2, 8, 0, 0), true, {Date(2027, 12, 1)}, withVictories(monthLeague(13, R(R::BRONZE, 2), 3), 0)},
        SeasonCase{"TheFirstSeasonStarts", League(), Date(2027, 3, 15, 10, 0, 0), true, {}, monthLeague(3)},
        SeasonCase{"InsideTheSeasonNothing", monthLeague(3, R(R::GOLD, 1), 30), Date(2027, 3, 31, 23, 59, 59), false, {}, monthLeague(3, R(R::GOLD, 1), 30)},
        SeasonCase{"AClockGoneBackChangesNothing", monthLeague(3, R(R::GOLD, 1), 30), Date(2027, 2, 20, 10, 0, 0), false, {}, monthLeague(3, R(R::GOLD, 1), 30)},
        SeasonCase{"UnknownDateNothing", monthLeague(1, R(R::GOLD, 1), 30), Date(), false, {}, monthLeague(1, R(R::GOLD, 1), 30)}),
    [](const testing::TestParamInfo<SeasonCase>& info) { return info.param.name; });

// --- History ---

TEST_F(LeagueMgrTest, TheHistoryIgnoresMergesOrDropsWhatDoesNotFollowOn) {
    leagues.archiveLeague(League()); // no start: ignored
    EXPECT_EQ(leagues.getHistoryCount(), 0u);
    leagues.archiveLeague(monthLeague(1, R(R::SILVER, 1), 10));
    // The two entries of one month become one, which keeps the better result: GOLD 1 with 18
    // victories, not SILVER 1 with 10.
    leagues.archiveLeague(monthLeague(1, R(R::GOLD, 1), 18)); // the same month: merged
    League overlapping = monthLeague(1);
    overlapping.m_startDate = Date(2027, 1, 20);
    leagues.archiveLeague(overlapping); // starts inside January: dropped
    // A gap is no obstacle: March may follow January directly, as long as it starts after January
    // has ended.
    leagues.archiveLeague(monthLeague(3));
    EXPECT_EQ(startsOf(leagues), (std::vector<Date>{Date(2027, 1, 1), Date(2027, 3, 1)}));
    EXPECT_EQ(leagues.getHistoryEntry(0).m_ranking, R(R::GOLD, 1));
    EXPECT_EQ(leagues.getHistoryEntry(0).m_totalVictories, 18u);
    // There are two entries, so index 2 is one past the end. It gives an empty league rather than
    // failing.
    const League outside = leagues.getHistoryEntry(2);
    EXPECT_TRUE(League::isUnset(outside.m_startDate));
    EXPECT_TRUE(League::isUnset(outside.m_endDate));
    EXPECT_EQ(outside.m_ranking, R(R::BRONZE, 1));
}

TEST_F(LeagueMgrTest, SearchesByDateAndCountsTheMonthsInARow) {
    League november;
    november.m_startDate = Date(2026, 11, 1);
    november.m_endDate = Date(2026, 12, 1);
    // Added from the oldest to the newest, since a league that does not follow the last entry
    // would not be kept. December is left out on purpose to make the gap.
    for (const League& past : {november, monthLeague(1), monthLeague(2)}) leagues.archiveLeague(past);
    leagues.setCurrentLeague(monthLeague(3, R(R::GOLD, 1)));
    // Where two leagues touch, the later one wins or the earlier one's end counts, depending on
    // what exists: 1 January finds January's league, and 1 April, with no April league, still
    // finds March's. One second later nothing is found.
    const struct {
        Date date;
        Date start; // of the league found (unset: none)
    } rows[] = {
        {Date(2027, 3, 31), Date(2027, 3, 1)},
        {Date(2027, 4, 1), Date(2027, 3, 1)}, // the end is included
        {Date(2027, 4, 1, 0, 0, 1), Date()},
        {Date(2027, 2, 28, 23, 0, 0), Date(2027, 2, 1)},
        {Date(2027, 1, 1), Date(2027, 1, 1)},
        {Date(2026, 12, 15), Date()}, // the gap
        {Date(2026, 11, 30), Date(2026, 11, 1)},
        {Date(2026, 10, 1), Date()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(leagues.findLeagueForDate(row.date).m_startDate, row.start) << row.date.month << "/" << row.date.day;
    // 31 March looks up "31 February", which lies in February's league.
    EXPECT_EQ(leagues.findLeagueOfPreviousMonth(Date(2027, 3, 31)).m_startDate, Date(2027, 2, 1));
    // The month before January 2027 is December 2026, which is missing, so the search crosses the
    // year and finds none.
    EXPECT_EQ(leagues.findLeagueOfPreviousMonth(Date(2027, 1, 5)).m_startDate, Date());
    // March, February, January, then December is missing.
    EXPECT_EQ(leagues.countConsecutivePastLeagues(leagues.getCurrentLeague()), 2);
    // The first entry is November, with nothing stored before it.
    EXPECT_EQ(leagues.countConsecutivePastLeagues(leagues.getHistoryEntry(0)), 0);
    // A league without dates has no month to count back from.
    EXPECT_EQ(leagues.countConsecutivePastLeagues(League()), 0);
}

// --- The displayed state ---

TEST_F(LeagueMgrTest, TheSnapshotIsTheRunningLeagueUnpromotedAndTheDailyCountFollowsIt) {
    services.now = Date(2027, 3, 10, 9, 0, 0);
    League running = monthLeague(3, R(R::BRONZE, 2), 3);
    // Set so that the check after the snapshot can show it being cleared.
    running.m_wasJustPromoted = true;
    leagues.setCurrentLeague(running);
    leagues.snapshotDisplayedState();
    // The flag is cleared in the running league itself, not only in the displayed copy, which is
    // why the two are equal afterwards.
    EXPECT_FALSE(leagues.wasJustPromoted());
    EXPECT_EQ(leagues.getLastDisplayedLeagueState(), leagues.getCurrentLeague());
    EXPECT_EQ(leagues.getLastDisplayedRanking(), R(R::BRONZE, 2));
    EXPECT_FALSE(leagues.hasDailyBonusChangedSinceDisplay());
    // Counts one game on 10 March. Only the running league changes, so it now differs from the
    // snapshot until the next one is taken.
    leagues.countDailyBonusGame();
    EXPECT_TRUE(leagues.hasDailyBonusChangedSinceDisplay()); // one game more
    EXPECT_EQ(leagues.getDailyBonusGamesNumber(), 1u);
    leagues.snapshotDisplayedState();
    EXPECT_FALSE(leagues.hasDailyBonusChangedSinceDisplay());
    // Only the date moves on. The single game of 10 March no longer counts, so the number goes
    // back to 0 and the running league takes over the new date.
    services.now = Date(2027, 3, 11, 9, 0, 0);
    EXPECT_TRUE(leagues.hasDailyBonusChangedSinceDisplay()); // a new day, with no game yet
    EXPECT_EQ(leagues.getDailyBonusGamesNumber(), 0u);
    EXPECT_EQ(leagues.getCurrentLeague().m_currentDailyBonusGamesDate, services.now);
}

// --- Merge ---

struct MergeCase {
    const char* name;
    // Fills both sides before the merge: the first is the manager that is merged into and checked,
    // the second the copy it takes in.
    std::function<void(LeagueMgr& kept, LeagueMgr& other)> setUp;
    std::function<void(const LeagueMgr& merged)> check;
};

class LeagueMgrMerge : public LeagueMgrTest, public testing::WithParamInterface<MergeCase> {};

TEST_P(LeagueMgrMerge, KeepsTheLaterMonthAndEveryoneOfTheHistory) {
    LeagueMgr other;
    GetParam().setUp(leagues, other);
    leagues.mergeWith(other);
    GetParam().check(leagues);
    // Merged once more with the same copy, nothing changes.
    const LeagueMgr once = leagues;
    // Merging has to be repeatable, since the same stored copy is met again at later loads and
    // saves. A second pass must not add entries to the history or victories to a league.
    leagues.mergeWith(other);
    EXPECT_EQ(leagues.getHistory(), once.getHistory());
    EXPECT_EQ(leagues.getCurrentLeague(), once.getCurrentLeague());
    EXPECT_EQ(leagues.getLastDisplayedLeagueState(), once.getLastDisplayedLeagueState());
}

INSTANTIATE_TEST_SUITE_P(
    Leagues, LeagueMgrMerge,
    testing::Values(
        MergeCase{"FebruaryIntoMarch",
                  [](LeagueMgr& kept, LeagueMgr& other) {
                      // The kept copy has already closed February with 4 victories while the other
                      // still plays it with 12. March stays the running league, and the other's
                      // February goes into the history, where it improves the existing entry.
                      kept.archiveLeague(monthLeague(1, R(R::BRONZE, 3), 6));
                      kept.archiveLeague(monthLeague(2, R(R::BRONZE, 2), 4));
                      kept.setCurrentLeague(monthLeague(3, R(R::BRONZE, 1), 1));
                      kept.setLastDisplayedLeagueState(monthLeague(3, R(R::BRONZE, 1), 1));
                      other.archiveLeague(monthLeague(1, R(R::BRONZE, 3), 6));
                      other.setCurrentLeague(monthLeague(2, R(R::SILVER, 1), 12));
                      other.setLastDisplayedLeagueState(monthLeague(2, R(R::SILVER, 1), 12));
                  },
                  [](const LeagueMgr& merged) {
                      EXPECT_EQ(merged.getCurrentLeague(), monthLeague(3, R(R::BRONZE, 1), 1));
                      EXPECT_EQ(startsOf(merged), (std::vector<Date>{Date(2027, 1, 1), Date(2027, 2, 1)}));
                      EXPECT_EQ(merged.getHistoryEntry(1).m_ranking, R(R::SILVER, 1)); // merged with February's entry
                      EXPECT_EQ(merged.getHistoryEntry(1).m_totalVictories, 12u);
                      EXPECT_EQ(merged.getLastDisplayedLeagueState(), monthLeague(3, R(R::BRONZE, 1), 1));
                  }},
        MergeCase{"MarchIntoFebruary",
                  [](LeagueMgr& kept, LeagueMgr& other) {
                      // The same situation from the other side: here the kept copy is a month
                      // behind. It takes over March as the running league, and its own February is
                      // moved to the history behind the January of the other copy.
                      kept.setCurrentLeague(monthLeague(2, R(R::SILVER, 1), 12));
                      other.archiveLeague(monthLeague(1));
                      other.setCurrentLeague(monthLeague(3, R(R::BRONZE, 2), 3));
                      other.setLastDisplayedLeagueState(monthLeague(3, R(R::BRONZE, 1), 2));
                  },
                  [](const LeagueMgr& merged) {
                      EXPECT_EQ(merged.getCurrentLeague(), monthLeague(3, R(R::BRONZE, 2), 3));
                      EXPECT_EQ(startsOf(merged), (std::vector<Date>{Date(2027, 1, 1), Date(2027, 2, 1)}));
                      EXPECT_EQ(merged.getHistoryEntry(1).m_totalVictories, 12u);
                      EXPECT_EQ(merged.getLastDisplayedLeagueState(), monthLeague(3, R(R::BRONZE, 1), 2));
                  }},
        MergeCase{"OneMonthByTheRecordRule",
                  [](LeagueMgr& kept, LeagueMgr& other) {
                      // Both copies play March, and the better one is taken whole. SILVER 2 with
                      // 20 victories wins, and with it its 1 victory for the ranking, although the
                      // other league has 4; the two are neither added nor mixed field by field.
                      kept.setCurrentLeague(withVictories(monthLeague(3, R(R::SILVER, 1), 17), 4));
                      kept.setLastDisplayedLeagueState(monthLeague(3, R(R::GOLD, 1), 30)); // ahead of the merged league
                      other.setCurrentLeague(withVictories(monthLeague(3, R(R::SILVER, 2), 20), 1));
                      other.setLastDisplayedLeagueState(monthLeague(3, R(R::SILVER, 1), 12));
                  },
                  [](const LeagueMgr& merged) {
                      const League expected = withVictories(monthLeague(3, R(R::SILVER, 2), 20), 1);
                      EXPECT_EQ(merged.getCurrentLeague(), expected);
                      // Neither displayed state is kept as it was: GOLD 1 with 30 victories would
                      // show more than the merged league has.
                      EXPECT_EQ(merged.getLastDisplayedLeagueState(), expected); // fell back to a copy
                      EXPECT_EQ(merged.getHistoryCount(), 0u);
                  }},
        MergeCase{"IntoItself",
                  [](LeagueMgr& kept, LeagueMgr& other) {
                      // Leaves out March, to check that a gap in the history survives the merge.
                      for (int32_t month : {1, 2, 4}) kept.archiveLeague(monthLeague(month, R(R::GOLD, 2), 20));
                      kept.setCurrentLeague(withVictories(monthLeague(5, R(R::SILVER, 1), 12), 2));
                      kept.setLastDisplayedLeagueState(monthLeague(5, R(R::BRONZE, 3), 9));
                      other = kept;
                  },
                  [](const LeagueMgr& merged) {
                      // Three entries, not six: the same months meet and merge instead of being
                      // added again.
                      EXPECT_EQ(startsOf(merged), (std::vector<Date>{Date(2027, 1, 1), Date(2027, 2, 1), Date(2027, 4, 1)}));
                      EXPECT_EQ(merged.getCurrentLeague(), withVictories(monthLeague(5, R(R::SILVER, 1), 12), 2));
                      EXPECT_EQ(merged.getLastDisplayedLeagueState(), monthLeague(5, R(R::BRONZE, 3), 9));
                  }}),
    [](const testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

// --- Storage ---

TEST_F(LeagueMgrTest, EachSlotHasItsFileInBothCopies) {
    // A slot above 3 uses the file of slot 3, and slot 1 has no number in its name.
    const struct {
        int32_t slot;
        const char* name;
    } rows[] = {{2, "LeagueMgr2.xml"}, {3, "LeagueMgr3.xml"}, {7, "LeagueMgr3.xml"}, {1, "LeagueMgr.xml"}};
    for (const auto& row : rows) {
        leagues.setSaveSlot(row.slot);
        EXPECT_EQ(leagues.getFileName(), row.name) << row.slot;
    }
    // The slot has to be chosen before the save, as it decides the file in both stores.
    leagues.setSaveSlot(2);
    leagues.addVictory();
    ASSERT_TRUE(leagues.saveMerged());
    EXPECT_EQ(recordOf<LeagueMgr>(stores.local.files["LeagueMgr2.xml"]).getCurrentLeague().m_totalVictories, 1u);
    EXPECT_EQ(recordOf<LeagueMgr>(stores.cloud.values["LeagueMgr2.xml"]).getCurrentLeague().m_totalVictories, 1u);
    // The file of the first slot must not appear, as only the chosen slot may be written.
    EXPECT_FALSE(stores.local.has("LeagueMgr.xml"));
}

TEST_F(LeagueMgrTest, TheNewest120PastLeaguesAreWrittenAndTheFirst120Read) {
    for (int32_t i = 0; i < 150; ++i) {
        League past;
        // Makes 150 months in a row from January 2000. For 11 the league runs from December 2000
        // to January 2001, and for 12 it starts in January 2001. The number itself is stored as
        // the victories, so an entry can be recognised later.
        past.m_startDate = Date(2000 + i / 12, i % 12 + 1, 1);
        past.m_endDate = i % 12 == 11 ? Date(2001 + i / 12, 1, 1) : Date(2000 + i / 12, i % 12 + 2, 1);
        past.m_totalVictories = static_cast<uint32_t>(i);
        leagues.archiveLeague(past);
    }
    // The limit does not apply in memory; all 150 leagues are there until they are written.
    ASSERT_EQ(leagues.getHistoryCount(), 150u);
    const std::string text = textOf(leagues);
    // Read through the raw layout, so the count is that of the text and not the result of the
    // manager's own limit when reading.
    const RawLeagues written = recordOf<RawLeagues>(text);
    ASSERT_EQ(written.history.size(), 120u);
    // The oldest 30 are left out: 150 less 120 makes number 30 the first one written.
    EXPECT_EQ(written.history.front().m_totalVictories, 30u);
    EXPECT_EQ(written.history.back().m_totalVictories, 149u);

    RawLeagues stored;
    // The raw layout writes all 150, which the manager itself would not do, so the limit on
    // reading can be tested alone.
    for (const League& past : leagues.getHistory()) stored.history.push_back(past);
    testing::internal::CaptureStdout();
    const LeagueMgr back = recordOf<LeagueMgr>(textOf(stored));
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(back.getHistoryCount(), 120u);
    // Reading keeps the other end of the list than writing does: numbers 0 to 119, the oldest
    // ones, and the newest 30 are dropped.
    EXPECT_EQ(back.getHistoryEntry(0).m_totalVictories, 0u);
    EXPECT_EQ(back.getHistoryEntry(119).m_totalVictories, 119u);
    EXPECT_NE(log.find("150 past leagues are stored; the first 120 are read"), std::string::npos) << log;
}

TEST_F(LeagueMgrTest, AStoredHistoryIsCleanedAsItIsRead) {
    RawLeagues stored;
    League overlapping = monthLeague(2);
    // Starts on 10 February, inside the month that stands before it in the list, so it has to be
    // dropped.
    overlapping.m_startDate = Date(2027, 2, 10);
    League sameMonth = monthLeague(1, R(R::GOLD, 1), 20);
    League wrongRanking = monthLeague(4);
    // SILVER has no step 9. The league is kept, with the ranking brought down to SILVER 3.
    wrongRanking.m_ranking = R(R::SILVER, 9);
    League noDate = monthLeague(5);
    noDate.m_startDate = Date(2027, 13, 1); // read as unset: no league
    // Three of the eight entries remain as leagues. The two without a usable start are skipped,
    // the second January is merged into the first and lifts it to GOLD 1, the overlapping one is
    // dropped, and the plain January after February neither adds an entry nor changes the first.
    stored.history = {League(), monthLeague(1, R(R::SILVER, 1), 10), sameMonth, monthLeague(2), overlapping,
                      monthLeague(1), wrongRanking, noDate};
    testing::internal::CaptureStdout();
    const LeagueMgr back = recordOf<LeagueMgr>(textOf(stored));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(startsOf(back), (std::vector<Date>{Date(2027, 1, 1), Date(2027, 2, 1), Date(2027, 4, 1)}));
    EXPECT_EQ(back.getHistoryEntry(0).m_ranking, R(R::GOLD, 1));
    EXPECT_EQ(back.getHistoryEntry(2).m_ranking, R(R::SILVER, 3));
}

TEST_F(LeagueMgrTest, LoadMergesTheCloudCopyIntoTheLocalOne) {
    LeagueMgr local;
    // Has one victory less than the cloud copy and no history, so both the 3 victories and the
    // February entry found later can only come from the cloud.
    local.setCurrentLeague(monthLeague(3, R(R::BRONZE, 1), 2));
    LeagueMgr cloud;
    cloud.archiveLeague(monthLeague(2, R(R::SILVER, 1), 12));
    cloud.setCurrentLeague(monthLeague(3, R(R::BRONZE, 1), 3));
    stores.local.files["LeagueMgr.xml"] = textOf(local);
    stores.cloud.values["LeagueMgr.xml"] = textOf(cloud);
    ASSERT_TRUE(leagues.load());
    EXPECT_EQ(leagues.getCurrentLeague().m_totalVictories, 3u);
    EXPECT_EQ(startsOf(leagues), (std::vector<Date>{Date(2027, 2, 1)}));
    LeagueMgr nothing;
    // Neither store has a file for slot 3, and a load that finds no copy at all reports it.
    nothing.setSaveSlot(3);
    EXPECT_FALSE(nothing.load());
}

TEST_F(LeagueMgrTest, ASaveKeepsWhatAnotherDeviceStoredSinceTheLoad) {
    LeagueMgr stored;
    stored.setCurrentLeague(withVictories(monthLeague(3, R(R::BRONZE, 1), 1), 1));
    // Both stores start with the same text, so a difference found later comes from what happens
    // after the load.
    stores.local.files["LeagueMgr.xml"] = stores.cloud.values["LeagueMgr.xml"] = textOf(stored);
    ASSERT_TRUE(leagues.load());
    // Another device wins twice and stores its cloud copy.
    LeagueMgr elsewhere = stored;
    elsewhere.addVictory();
    elsewhere.addVictory();
    stores.cloud.values["LeagueMgr.xml"] = textOf(elsewhere);
    // A change made only here. The save then has to bring together two sides that each know
    // something the other does not: 3 victories in the cloud and one daily game in memory.
    leagues.countDailyBonusGame();
    ASSERT_TRUE(leagues.saveMerged());
    // Both copies must hold the merged result, not just the one that was behind.
    for (const std::string* text : {&stores.local.files["LeagueMgr.xml"], &stores.cloud.values["LeagueMgr.xml"]}) {
        const League written = recordOf<LeagueMgr>(*text).getCurrentLeague();
        EXPECT_EQ(written.m_totalVictories, 3u);
        EXPECT_EQ(written.m_currentDailyBonusGamesNumber, 1u);
    }
}

// Shares its name with a type in another test file; both stand in unnamed namespaces, so they do
// not clash when the tests are linked together.
struct DamageCase {
    const char* name;
    std::string bytes;
};

class LeagueMgrDamaged : public LeagueMgrTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(LeagueMgrDamaged, IsLoggedSetAsideAndTheCloudCopyUsed) {
    LeagueMgr cloud;
    cloud.setCurrentLeague(monthLeague(3, R(R::BRONZE, 2), 4));
    // Two of the damaged texts mention 9 victories while the cloud copy has 4, so the number read
    // shows whether anything of the damaged text was used.
    stores.local.files["LeagueMgr.xml"] = GetParam().bytes;
    stores.cloud.values["LeagueMgr.xml"] = textOf(cloud);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(leagues.load());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("LeagueMgr.xml (local file)"), std::string::npos) << log;
    EXPECT_EQ(leagues.getCurrentLeague().m_totalVictories, 4u);
    const std::set<std::string> aside = stores.local.namesStartingWith("LeagueMgr.xml.corrupt-");
    // Stops here on a mismatch, because the next check uses the first name of the set.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(stores.local.files[*aside.begin()], GetParam().bytes);
    // The damaged bytes are already kept under another name, so the save may now replace the local
    // file.
    ASSERT_TRUE(leagues.saveMerged());
    EXPECT_EQ(recordOf<LeagueMgr>(stores.local.files["LeagueMgr.xml"]).getCurrentLeague().m_totalVictories, 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Leagues, LeagueMgrDamaged,
    testing::Values(DamageCase{"Cut", "<data><m_currentLeague m_totalVictories=\"9\"><m_startDate year=\"20"},
                    DamageCase{"RandomBytes", std::string("\x93\x01\xfe<\x7f\x12gx\xff", 9)},
                    DamageCase{"AnotherRoot", "<saveData><m_currentLeague m_totalVictories=\"9\"/></saveData>"}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST_F(LeagueMgrTest, AFailedWriteIsReported) {
    const struct {
        const char* what;
        // Captures the fixture, so each row can break one store of the running test.
        std::function<void()> breakStore;
    } rows[] = {
        {"the local store refuses", [this] { stores.local.failingSaves.insert("LeagueMgr.xml"); }},
        {"the cloud is offline", [this] { stores.cloud.offline = true; }},
    };
    for (const auto& row : rows) {
        // Takes back what the row before has broken, so that each row fails for its own reason
        // alone.
        stores.local.failingSaves.clear();
        stores.cloud.offline = false;
        // Shows that the save works with both stores in order, so the failure below comes from the
        // broken one.
        ASSERT_TRUE(leagues.saveMerged()) << row.what;
        row.breakStore();
        testing::internal::CaptureStdout();
        // One failing store is enough for a failure, even though the other copy can still be
        // written.
        EXPECT_FALSE(leagues.saveMerged()) << row.what;
        EXPECT_FALSE(leagues.resetAndSave()) << row.what;
        testing::internal::GetCapturedStdout();
    }
}

} // namespace
