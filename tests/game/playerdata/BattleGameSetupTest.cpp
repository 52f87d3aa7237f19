/*
 * Checks the battle rules a player can choose: how each menu operation moves them, how an arena
 * set is drawn, and how they survive being written to XML and read back. Menu operations and
 * duration lookups run as tables, where a row gets a freshly built setup and its result is
 * compared with expected numbers. The draw tests work on the calling thread's random seed, which
 * their fixture saves and puts back, so they can expect exact seed values. The reading tests feed
 * whole and damaged texts to a setup and expect values brought into range, or an untouched setup
 * when the text is refused.
 */
#include "game/playerdata/BattleGameSetup.h"

#include "engine/core/threads/Thread.h"
#include "support/FakeManagers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Ids = std::vector<int32_t>;

// One setup-menu operation: what it observes from a prepared setup, and what it should observe.
struct OperationCase {
    const char* name;
    // Changes the setup it is given and returns the numbers to compare, so one test body serves
    // operations on single fields and on lists alike.
    std::function<Ids(BattleGameSetup&)> run;
    Ids expected;
};

class BattleGameSetupOperations : public testing::TestWithParam<OperationCase> {};

TEST_P(BattleGameSetupOperations, GiveTheirValues) {
    // Built anew for each row, so a row starts from the defaults: first to 3, difficulty 1,
    // duration index 3 and all four ids in both power lists.
    BattleGameSetup setup;
    EXPECT_EQ(GetParam().run(setup), GetParam().expected);
}

const OperationCase kOperations[] = {
    {"FiveFirstToCyclesFromTheDefault",
     [](BattleGameSetup& s) {
         Ids seen;
         // The comma operator finishes the cycle step before the value is recorded. The default is
         // 3, so the first value seen is 5, then 7, and the wrap to 1 follows.
         for (int i = 0; i < 5; ++i) s.cycleFirstTo(), seen.push_back(s.rules.firstTo);
         return seen;
     },
     {5, 7, 1, 2, 3}},
    {"DifficultyTwoCyclesToZero",
     [](BattleGameSetup& s) {
         // 2 is the last difficulty, so one more step has to wrap to 0 rather than reach 3.
         s.rules.difficulty = 2;
         s.cycleDifficulty();
         return Ids{s.rules.difficulty};
     },
     {0}},
    {"RotatingSkinThreeCyclesToZero",
     [](BattleGameSetup& s) {
         s.rules.skinTypeRandomPool = 3;
         s.cycleSkinTypeRandomPool();
         return Ids{s.rules.skinTypeRandomPool};
     },
     {0}},
    {"ToggleAllPowerUpsEmptiesAFullList",
     [](BattleGameSetup& s) {
         s.toggleAllPowerUps();
         return s.getPowerUps();
     },
     {}},
    {"ToggleAllPowerUpsTwiceRestoresTheList",
     [](BattleGameSetup& s) {
         // The first call empties the full list and the second, finding it empty, fills it with
         // all four ids.
         s.toggleAllPowerUps(), s.toggleAllPowerUps();
         return s.getPowerUps();
     },
     {0, 1, 2, 3}},
    {"ToggleAllPowerUpsEmptiesASingleId",
     [](BattleGameSetup& s) {
         // A list that is only partly filled counts as active: with just id 2 in it, toggling all
         // empties the list instead of completing it.
         s.clearPowerUps(), s.togglePowerUp(2), s.toggleAllPowerUps();
         return s.getPowerUps();
     },
     {}},
    {"TogglePowerDownOneRemovesIt",
     [](BattleGameSetup& s) {
         s.togglePowerDown(1);
         return s.getPowerDowns();
     },
     {0, 2, 3}},
    {"TogglePowerDownOneTwiceRestoresTheOrder",
     [](BattleGameSetup& s) {
         // Id 1 is put back between 0 and 2, not appended, which shows that the list stays in
         // ascending order whatever the order of the toggles.
         s.togglePowerDown(1), s.togglePowerDown(1);
         return s.getPowerDowns();
     },
     {0, 1, 2, 3}},
    {"FirstPowerUpOfAnEmptyList",
     [](BattleGameSetup& s) {
         s.clearPowerUps();
         // An empty list has no first id and answers -1. The flag is turned into 0 or 1 so that
         // both answers fit in one list of numbers.
         return Ids{s.getFirstPowerUp(), s.hasPowerUpsActivated() ? 1 : 0};
     },
     {-1, 0}},
    {"FirstPowerDownIsTheSmallest",
     [](BattleGameSetup& s) {
         // Removing 0 and 1 from the full list leaves 2 and 3, so the first id is 2.
         s.togglePowerDown(0), s.togglePowerDown(1);
         return Ids{s.getFirstPowerDown()};
     },
     {2}},
    {"SetPowerUpWithTheFlagClearChangesNothing",
     [](BattleGameSetup& s) {
         // A clear flag does not mean "remove": after this loop all four ids are still active. Id
         // 3 then goes by the toggle, and the last call with a clear flag does not bring it back.
         for (int32_t id = 0; id < 4; ++id) s.setPowerUp(id, false);
         s.togglePowerUp(3);
         s.setPowerUp(3, false);
         return s.getPowerUps();
     },
     {0, 1, 2}},
    {"SetPowerDownWithTheFlagSetTogglesTheId",
     [](BattleGameSetup& s) {
         s.clearPowerDowns();
         // With the flag set the call toggles rather than adds: 3 goes in, 1 goes in, and the
         // second 3 takes the first one out, leaving only 1.
         s.setPowerDown(3, true), s.setPowerDown(1, true), s.setPowerDown(3, true);
         return s.getPowerDowns();
     },
     {1}},
    {"IdsOutsideTheFourAreIgnored",
     [](BattleGameSetup& s) {
         s.clearPowerUps();
         // Whatever is printed about the two ids is captured and dropped. The capture has to be
         // closed before another begins, because googletest allows one stdout capture at a time.
         testing::internal::CaptureStdout();
         s.togglePowerUp(4), s.togglePowerUp(-1);
         testing::internal::GetCapturedStdout();
         return s.getPowerUps();
     },
     {}},
    {"DurationCyclesWithinTheConfiguredPresets",
     [](BattleGameSetup& s) {
         Ids seen;
         s.rules.gameDurationTimer = 1;
         // With three presets the valid indices are 0 to 2, so starting at 1 the steps give 2,
         // wrap to 0 and reach 1 again.
         for (int i = 0; i < 3; ++i) s.cycleGameDuration(3), seen.push_back(s.rules.gameDurationTimer);
         return seen;
     },
     {2, 0, 1}},
    {"DefaultDurationCyclesToTheFirstWithOnePreset",
     [](BattleGameSetup& s) {
         testing::internal::CaptureStdout();
         // The default index 3 lies beyond a single preset, and one step brings it to 0, the one
         // index that exists.
         s.cycleGameDuration(1);
         testing::internal::GetCapturedStdout();
         return Ids{s.rules.gameDurationTimer};
     },
     {0}},
};

// The row's name becomes the end of the test's name, so it must be unique in its table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, BattleGameSetupOperations, testing::ValuesIn(kOperations),
                         [](const testing::TestParamInfo<OperationCase>& info) { return std::string(info.param.name); });

TEST(BattleGameSetupDefaults, MatchTheRecord) {
    const BattleGameSetup setup;
    EXPECT_EQ(setup.firstToIndex, 2);
    EXPECT_EQ(setup.rules.firstTo, 3);
    EXPECT_EQ(setup.rules.version, 9);
    EXPECT_TRUE(setup.rules.completeWithBots);
    EXPECT_EQ(setup.rules.gameDurationTimer, 3);
    EXPECT_TRUE(setup.rules.enableGhost);
    EXPECT_EQ(setup.rules.skinType, 4);
    // Only the range of the rotating skin is checked, since no particular starting value is
    // promised here.
    EXPECT_GE(setup.rules.skinTypeRandomPool, 0);
    EXPECT_LT(setup.rules.skinTypeRandomPool, 4);
    EXPECT_EQ(setup.rules.difficulty, 1);
    EXPECT_EQ(setup.getPowerUps(), (Ids{0, 1, 2, 3}));
    EXPECT_EQ(setup.getPowerDowns(), (Ids{0, 1, 2, 3}));
    EXPECT_STREQ(getDifficultyTextKey(0), "STR_EASY");
    EXPECT_STREQ(getDifficultyTextKey(1), "STR_MEDIUM");
    EXPECT_STREQ(getDifficultyTextKey(2), "STR_HARD");
    // A difficulty outside 0 to 2 has no text of its own and gets the medium one.
    EXPECT_STREQ(getDifficultyTextKey(7), "STR_MEDIUM");
}

// The stored duration index is used only below both the configured count and the progression's 12
// entries; past them the last usable preset plays, logged once per stored value.
struct DurationCase {
    const char* name;
    int32_t stored, presets, used;
    bool logged;
};

class BattleGameSetupDuration : public testing::TestWithParam<DurationCase> {};

TEST_P(BattleGameSetupDuration, IsBroughtToAUsablePreset) {
    const DurationCase& c = GetParam();
    BattleGameSetup setup;
    setup.rules.gameDurationTimer = c.stored;
    testing::internal::CaptureStdout();
    EXPECT_EQ(setup.getGameDurationIndex(c.presets), c.used);
    // The second call must give the same answer without logging again; the line count below covers
    // both calls together.
    EXPECT_EQ(setup.getGameDurationIndex(c.presets), c.used);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.logged ? 1 : 0) << log;
    // The lookup leaves the stored index alone. With 3 stored and one preset it answers 0, yet the
    // rules still hold 3.
    EXPECT_EQ(setup.rules.gameDurationTimer, c.stored);
}

// The limit is the smaller of the configured count and 12. With 13 stored and 20 presets the limit
// is 12, so index 11 is used. A negative index goes to the first preset, not the last: -1 with
// three presets gives 0. With no presets the answer is 0 and nothing is logged.
const DurationCase kDurations[] = {
    {"DefaultWithTheShippedSinglePreset", 3, 1, 0, true},
    {"DefaultWithFivePresets", 3, 5, 3, false},
    {"LastOfFourPresets", 3, 4, 3, false},
    {"PastTheProgressionArrays", 13, 20, 11, true},
    {"Negative", -1, 3, 0, true},
    {"NoPresets", 2, 0, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Table, BattleGameSetupDuration, testing::ValuesIn(kDurations),
                         [](const testing::TestParamInfo<DurationCase>& info) { return std::string(info.param.name); });

// The calling thread's seed, restored after each test.
class BattleGameSetupDraws : public testing::Test {
protected:
    BattleGameSetupDraws() : m_saved(*Kesto::getRandomSeed()) {}
    // The seed belongs to the thread, not to a setup, so without this a test's fixed seed would
    // leak into the tests that run after it.
    ~BattleGameSetupDraws() override { *Kesto::getRandomSeed() = m_saved; }
    // The expected seed after one draw, in unsigned 32-bit arithmetic. For 100000 the product
    // 4827100000 wraps to 532132704, which is below the modulus and stays. A 64-bit product would
    // give 532132706 instead, so widening the type here or in the generator changes the sequence.
    static uint32_t step(uint32_t seed) { return (seed * 48271u) % 2147483647u; }
    uint32_t m_saved;
};

TEST_F(BattleGameSetupDraws, FourDrawsFromAFullBagArePermutationAndTheFifthRefills) {
    // Zero is not among the starts, because it marks a thread that has no seed yet; that state has
    // its own test further down.
    for (const uint32_t start : {1u, 77u, 2147483646u, 0xFFFFFFFFu}) {
        *Kesto::getRandomSeed() = start;
        std::vector<int32_t> bag;
        Ids drawn;
        uint32_t seed = start;
        for (int i = 0; i < 4; ++i) {
            drawn.push_back(BattleGameSetup::drawFromBag(bag));
            seed = step(seed);
            // One draw moves the seed by exactly one step, whatever the number of ids left in the
            // bag.
            EXPECT_EQ(*Kesto::getRandomSeed(), seed) << start;
        }
        // The bag is left empty after the fourth draw; the refill waits for the next one.
        EXPECT_TRUE(bag.empty());
        // The order of the ids depends on the seed, so they are sorted and only the set is
        // compared.
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, (Ids{0, 1, 2, 3})) << start;
        BattleGameSetup::drawFromBag(bag);
        // The fifth draw refills the bag with four ids and takes one of them, which leaves 3.
        EXPECT_EQ(bag.size(), 3u) << start;
    }
    // The product wraps at 32 bits before the modulo.
    *Kesto::getRandomSeed() = 1;
    std::vector<int32_t> bag;
    BattleGameSetup::drawFromBag(bag);
    EXPECT_EQ(*Kesto::getRandomSeed(), 48271u);
    *Kesto::getRandomSeed() = 100000;
    // The bag still holds three ids here, so this draw needs no refill.
    BattleGameSetup::drawFromBag(bag);
    EXPECT_EQ(*Kesto::getRandomSeed(), 532132704u);
}

TEST_F(BattleGameSetupDraws, ArenaRulesAreDrawnWithOnePowerOfEachKind) {
    *Kesto::getRandomSeed() = 12345;
    BattleGameSetup setup;
    // Moves the rules away from what the arena sets, so that the checks in the loop prove the
    // values are written and not simply left over. The arena's duration index 2 also differs from
    // the default 3.
    setup.rules.difficulty = 2, setup.rules.enableGhost = false, setup.rules.completeWithBots = false;
    setup.rules.version = 3, setup.rules.gameDurationTimer = 0;
    setup.cycleFirstTo();
    Ids ups, downs, skins;
    for (int round = 0; round < 4; ++round) {
        setup.randomizeForArena();
        ASSERT_EQ(setup.getPowerUps().size(), 1u);
        ASSERT_EQ(setup.getPowerDowns().size(), 1u);
        ups.push_back(setup.getFirstPowerUp());
        downs.push_back(setup.getFirstPowerDown());
        skins.push_back(setup.rules.skinType);
        // The drawn skin is stored both as the skin and as the rotating one, so the two always
        // agree after an arena draw.
        EXPECT_EQ(setup.rules.skinTypeRandomPool, setup.rules.skinType);
        EXPECT_EQ(setup.firstToIndex, 0);
        EXPECT_EQ(setup.rules.firstTo, 1);
        EXPECT_EQ(setup.rules.gameDurationTimer, 2);
        EXPECT_TRUE(setup.rules.enableGhost);
        EXPECT_TRUE(setup.rules.completeWithBots);
        EXPECT_EQ(setup.rules.difficulty, 1);
        EXPECT_EQ(setup.rules.version, 9);
    }
    // The bags keep their contents: four arena matches see every value once.
    for (Ids* seen : {&ups, &downs, &skins}) {
        std::sort(seen->begin(), seen->end());
        EXPECT_EQ(*seen, (Ids{0, 1, 2, 3}));
    }
}

TEST_F(BattleGameSetupDraws, AnUnseededThreadSeedsFromTheMicrosecondClock) {
    KestoTest::FakeTimeMgr clock;
    clock.now = 7;
    *Kesto::getRandomSeed() = 0;
    // Built after the seed is zeroed. The three steps expected below leave no room for a draw
    // during construction, so building a setup must not touch the seed.
    BattleGameSetup setup;
    setup.randomizeForArena();
    // 7000 microseconds times 48259, then three draws: power-up, power-down and skin.
    EXPECT_EQ(*Kesto::getRandomSeed(), step(step(step(7000u * 48259u))));
}

// --- Reflection ---

std::string setupFile(const std::string& rulesAttributes, const std::string& rest) {
    // The root always holds index 2, which means first to 3. An attribute left out of the rules
    // keeps the value the setup had before the read.
    return "<data firstToIndex=\"2\"><netBattleGameSetupInfo " + rulesAttributes + " />" + rest + "</data>";
}

// Holds ids 0 and 1 only, so the result can be told from the full default list.
const std::string kAllPowerUps = "<powerUpsActivated><ELEMENT value=\"0\" /><ELEMENT value=\"1\" /></powerUpsActivated>";
const std::string kAllPowerDowns = "<powerDownsActivated><ELEMENT value=\"3\" /></powerDownsActivated>";

TEST(BattleGameSetupReflection, AWrittenSetupReadsBackEqual) {
    BattleGameSetup written;
    written.cycleFirstTo();
    written.cycleDifficulty();
    written.toggleGhost();
    written.setSkinType(2);
    written.rules.gameDurationTimer = 1;
    written.togglePowerUp(1);
    written.clearPowerDowns();
    // Toggled on in descending order, although the list has to come back as 0 then 3.
    written.togglePowerDown(3), written.togglePowerDown(0);
    const std::string text = written.toXml();
    ASSERT_FALSE(text.empty());
    // The written text carries its closing zero byte, which is counted in its size and handed to
    // the reader with it.
    EXPECT_EQ(text.back(), '\0');
    EXPECT_EQ(text.rfind("<data", 0), 0u) << text;

    BattleGameSetup read;
    // Empties the power-ups of the reading setup, so the ids found afterwards must come from the
    // text. Its power-downs stay full, which shows that a stored list replaces the old one and is
    // not added to it.
    read.toggleAllPowerUps();
    ASSERT_TRUE(read.fromXml(text.data(), text.size(), "QuickPlayBattleSetup.xml"));
    EXPECT_TRUE(read == written) << text;
    EXPECT_EQ(read.rules.firstTo, 5);
    EXPECT_EQ(read.getPowerUps(), (Ids{0, 2, 3}));
    EXPECT_EQ(read.getPowerDowns(), (Ids{0, 3}));
    // The lists are written ascending.
    EXPECT_LT(text.find("value=\"0\""), text.find("value=\"3\""));
}

// A stored file: its text, what the reader should make of it, and the field its log names.
struct FileCase {
    const char* name;
    std::string text;
    int32_t firstToIndex, firstTo, skinType, difficulty;
    Ids powerUps, powerDowns;
    const char* loggedField; // null: nothing logged
    // Rows that leave this out expect the text to be accepted. For a refused text the expected
    // values of the row are not looked at.
    bool accepted = true;
};

class BattleGameSetupFile : public testing::TestWithParam<FileCase> {};

TEST_P(BattleGameSetupFile, IsReadIntoRange) {
    const FileCase& c = GetParam();
    BattleGameSetup setup;
    // Differs from the default 1, so a difficulty that is merely missing, which stays 2, can be
    // told from one out of range, which becomes 1.
    setup.rules.difficulty = 2;
    const BattleGameSetup before = setup;
    testing::internal::CaptureStdout();
    EXPECT_EQ(setup.fromXml(c.text.data(), c.text.size(), "OnlineBattleSetup2.xml"), c.accepted);
    const std::string log = testing::internal::GetCapturedStdout();
    if (!c.accepted) {
        // A refused text must not leave the setup half changed, not even with an index that stood
        // before the break.
        EXPECT_TRUE(setup == before);
        EXPECT_NE(log.find("OnlineBattleSetup2.xml"), std::string::npos) << log;
        return;
    }
    EXPECT_EQ(setup.firstToIndex, c.firstToIndex);
    EXPECT_EQ(setup.rules.firstTo, c.firstTo);
    EXPECT_EQ(setup.rules.skinType, c.skinType);
    EXPECT_EQ(setup.rules.difficulty, c.difficulty);
    EXPECT_GE(setup.rules.skinTypeRandomPool, 0);
    EXPECT_LT(setup.rules.skinTypeRandomPool, 4);
    EXPECT_EQ(setup.getPowerUps(), c.powerUps);
    EXPECT_EQ(setup.getPowerDowns(), c.powerDowns);
    if (c.loggedField) {
        EXPECT_NE(log.find("OnlineBattleSetup2.xml"), std::string::npos) << log;
        EXPECT_NE(log.find(c.loggedField), std::string::npos) << log;
    } else {
        // A text with nothing to correct, missing lists included, must be read without a word in
        // the log.
        EXPECT_EQ(log, "");
    }
}

// The index decides over the stored number: index 4 gives first to 7 although the text says 2, and
// the bad index 9 goes back to index 2 and first to 3 although the text says 7. Lists missing from
// the text read as empty, not as the four defaults. Of the five stored ids 3, 2, 1, 3, 0 only the
// first four count, and the repeat is dropped, which leaves 1, 2 and 3 without 0.
const FileCase kFiles[] = {
    {"Plain", setupFile("firstTo=\"3\" skinType=\"1\" difficulty=\"0\"", kAllPowerUps + kAllPowerDowns), 2, 3, 1, 0, {0, 1}, {3}, nullptr},
    {"FirstToFollowsTheIndex",
     "<data firstToIndex=\"4\"><netBattleGameSetupInfo firstTo=\"2\" /></data>",
     4,
     7,
     4,
     2,
     {},
     {},
     nullptr},
    {"MissingListsReadEmpty", setupFile("", ""), 2, 3, 4, 2, {}, {}, nullptr},
    {"SkinTypeNineReadsAsRotating", setupFile("skinType=\"9\"", kAllPowerUps), 2, 3, 4, 2, {0, 1}, {}, "skinType"},
    {"NegativeSkinTypeReadsAsRotating", setupFile("skinType=\"-2\"", ""), 2, 3, 4, 2, {}, {}, "skinType"},
    {"DamagedFirstToIndex", "<data firstToIndex=\"9\"><netBattleGameSetupInfo firstTo=\"7\" /></data>", 2, 3, 4, 2, {}, {}, "firstToIndex"},
    {"NegativeFirstToIndex", "<data firstToIndex=\"-1\" />", 2, 3, 4, 2, {}, {}, "firstToIndex"},
    {"RotatingKindOutOfRange", setupFile("skinTypeRandomPool=\"6\"", ""), 2, 3, 4, 2, {}, {}, "skinTypeRandomPool"},
    {"DifficultyOutOfRange", setupFile("difficulty=\"7\"", ""), 2, 3, 4, 1, {}, {}, "difficulty"},
    {"PowerIdOutsideTheFour",
     setupFile("", "<powerUpsActivated><ELEMENT value=\"5\" /><ELEMENT value=\"2\" /></powerUpsActivated>"),
     2,
     3,
     4,
     2,
     {2},
     {},
     "powerUpsActivated"},
    {"RepeatedPowerIds",
     setupFile("", "<powerDownsActivated><ELEMENT value=\"1\" /><ELEMENT value=\"1\" /><ELEMENT value=\"0\" /></powerDownsActivated>"),
     2,
     3,
     4,
     2,
     {},
     {0, 1},
     "powerDownsActivated"},
    {"MoreThanFourIds",
     setupFile("",
               "<powerUpsActivated><ELEMENT value=\"3\" /><ELEMENT value=\"2\" /><ELEMENT value=\"1\" /><ELEMENT value=\"3\" />"
               "<ELEMENT value=\"0\" /></powerUpsActivated>"),
     2,
     3,
     4,
     2,
     {1, 2, 3},
     {},
     "powerUpsActivated"},
    {"Unparsable", "<data firstToIndex=\"4\"><netBattleGameSetupInfo", 0, 0, 0, 0, {}, {}, nullptr, false},
    {"AnotherRoot", "<settings firstToIndex=\"4\" />", 0, 0, 0, 0, {}, {}, nullptr, false},
    {"Empty", "", 0, 0, 0, 0, {}, {}, nullptr, false},
};

INSTANTIATE_TEST_SUITE_P(Table, BattleGameSetupFile, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

} // namespace
