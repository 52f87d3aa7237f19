/*
 * Checks how a ranking, made of a material and a rank, steps upwards, compares, turns into display
 * text and is brought back into range. The suites are mostly tables of cases: a struct holds the
 * input and the expected answer, and one test body runs for each row. One rule links them: a
 * ranking can be built with values no badge has, and stepping, labels and the readers work from
 * its checked form. Standard output is captured where that check may log, and some tests expect
 * the log text as well.
 */
#include "game/playerdata/LeagueRanking.h"

#include "engine/reflection/ReadXml.h"
#include "engine/text/TextMgr.h"
#include "game/playerdata/SaveCopies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

using R = LeagueRanking;

// Material names in angle brackets, so that a label shows which key it used.
class BracketTexts : public Kesto::TextMgr {
public:
    // A key missing here shows up in a label as a question mark and the key, so a wrong look-up
    // names itself in the failure message.
    std::map<std::string, std::string> texts = {
        {"STR_BADGE_MATERIAL_NONE", "<none>"},
        {"STR_BADGE_MATERIAL_BRONZE", "<bronze>"},
        {"STR_BADGE_MATERIAL_SILVER", "<silver>"},
        {"STR_BADGE_MATERIAL_GOLD", "<gold>"},
        {"STR_BADGE_MATERIAL_CRYSTAL", "<crystal>"},
        {"STR_BADGE_MATERIAL_DIAMOND", "<diamond>"},
        {"STR_BADGE_MATERIAL_LEGENDARY", "<legendary>"},
    };
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
    // Finds the text by key alone, whatever the first argument is, and reports success even for an
    // unknown key.
    bool copyStringAt(int32_t, const char* key, char* buffer, uint32_t length) override {
        const auto found = texts.find(key);
        const std::string text = found != texts.end() ? found->second : "?" + std::string(key);
        // strncpy writes no terminator when the text fills the space it is given, so the last byte
        // is set to zero separately. A longer text is cut to length - 1 characters.
        std::strncpy(buffer, text.c_str(), length - 1);
        buffer[length - 1] = 0;
        return true;
    }
};

// --- Next ranking ---

struct NextCase {
    // Becomes part of the test name, so it must be unique within its suite and hold no blanks or
    // punctuation.
    const char* name;
    R from, to;
};

class LeagueRankingNext : public testing::TestWithParam<NextCase> {};

TEST_P(LeagueRankingNext, Steps) {
    EXPECT_EQ(GetParam().from.next(), GetParam().to);
}

// Bronze to Diamond end at rank 3, so the step from there goes to rank 1 of the next material.
// Legendary goes on counting, and its largest 32-bit rank stays where it is instead of wrapping to
// 0. Values outside the badges are brought into range before the step: material 9 rank 4 counts as
// Legendary 4 and gives Legendary 5, while material -3 counts as no badge and gives Bronze 1.
INSTANTIATE_TEST_SUITE_P(LeagueRanking, LeagueRankingNext,
                         testing::Values(NextCase{"NoneToBronzeOne", R(), R(R::BRONZE, 1)},
                                         NextCase{"SilverOneToTwo", R(R::SILVER, 1), R(R::SILVER, 2)},
                                         NextCase{"BronzeThreeToSilverOne", R(R::BRONZE, 3), R(R::SILVER, 1)},
                                         NextCase{"DiamondThreeToLegendaryOne", R(R::DIAMOND, 3), R(R::LEGENDARY, 1)},
                                         NextCase{"LegendarySevenToEight", R(R::LEGENDARY, 7), R(R::LEGENDARY, 8)},
                                         NextCase{"LegendaryLastRankStays", R(R::LEGENDARY, 0xFFFFFFFFu), R(R::LEGENDARY, 0xFFFFFFFFu)},
                                         NextCase{"MaterialNineStepsAsLegendary", R(9, 4), R(R::LEGENDARY, 5)},
                                         NextCase{"NegativeMaterialStepsAsNone", R(-3, 2), R(R::BRONZE, 1)}),
                         [](const testing::TestParamInfo<NextCase>& info) { return info.param.name; });

// --- Order ---

struct OrderCase {
    const char* name;
    R a, b;
    int order; // -1 a below b, 0 equal, 1 a above b
};

class LeagueRankingOrder : public testing::TestWithParam<OrderCase> {};

// One expected order drives all the questions, so the methods cannot disagree about a pair. For
// order 0, isAtMost and isAtLeast hold and the others are false.
TEST_P(LeagueRankingOrder, AllFourTestsAndDiffers) {
    const OrderCase& c = GetParam();
    EXPECT_EQ(c.a.isBelow(c.b), c.order < 0);
    EXPECT_EQ(c.a.isAtMost(c.b), c.order <= 0);
    EXPECT_EQ(c.a.isAbove(c.b), c.order > 0);
    EXPECT_EQ(c.a.isAtLeast(c.b), c.order >= 0);
    EXPECT_EQ(c.a.differs(c.b), c.order != 0);
    // The other way round.
    EXPECT_EQ(c.b.isAbove(c.a), c.order < 0);
    EXPECT_EQ(c.b.isBelow(c.a), c.order > 0);
}

// Material decides before rank: Gold 1 is above Silver 3. Within one material the rank is compared
// as a number, so Legendary 12 is above Legendary 9, which a comparison as text would get wrong.
INSTANTIATE_TEST_SUITE_P(LeagueRanking, LeagueRankingOrder,
                         testing::Values(OrderCase{"TwoDefaults", R(), R(), 0},
                                         OrderCase{"SameRanking", R(R::GOLD, 2), R(R::GOLD, 2), 0},
                                         OrderCase{"LowerRank", R(R::GOLD, 1), R(R::GOLD, 2), -1},
                                         OrderCase{"GoldOneAboveSilverThree", R(R::GOLD, 1), R(R::SILVER, 3), 1},
                                         OrderCase{"LegendaryOneAboveDiamondThree", R(R::LEGENDARY, 1), R(R::DIAMOND, 3), 1},
                                         OrderCase{"LegendaryTwelveAboveNine", R(R::LEGENDARY, 12), R(R::LEGENDARY, 9), 1},
                                         OrderCase{"LowerMaterialHigherRank", R(R::BRONZE, 3), R(R::SILVER, 1), -1},
                                         OrderCase{"NoneBelowBronzeOne", R(), R(R::BRONZE, 1), -1}),
                         [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

// --- Labels ---

struct LabelCase {
    const char* name;
    R ranking;
    const char* text;
};

class LeagueRankingLabel : public testing::TestWithParam<LabelCase> {
protected:
    // A member of the fixture, so it exists before the test body asks for a label and lasts until
    // the body is done.
    BracketTexts texts;
};

// The blank is there even without a rank, so no badge gives the name and a trailing blank.
// Legendary ranks are written in digits, the other badges in Roman numerals.
TEST_P(LeagueRankingLabel, ReadsTheMaterialNameABlankAndTheRank) {
    // Checking a ranking outside the badges may log. The capture keeps that out of the test
    // output, and its text is dropped.
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetParam().ranking.getDisplayText(), GetParam().text);
    testing::internal::GetCapturedStdout();
}

// Rankings outside the badges are shown as their checked ranking: no look-up leaves the tables.
INSTANTIATE_TEST_SUITE_P(LeagueRanking, LeagueRankingLabel,
                         testing::Values(LabelCase{"SilverTwo", R(R::SILVER, 2), "<silver> II"},
                                         LabelCase{"BronzeOne", R(R::BRONZE, 1), "<bronze> I"},
                                         LabelCase{"DiamondThree", R(R::DIAMOND, 3), "<diamond> III"},
                                         LabelCase{"LegendaryTwelve", R(R::LEGENDARY, 12), "<legendary> 12"},
                                         LabelCase{"None", R(), "<none> "},
                                         LabelCase{"GoldRankFifty", R(R::GOLD, 50), "<gold> III"},
                                         LabelCase{"GoldRankZero", R(R::GOLD, 0), "<gold> I"},
                                         LabelCase{"MaterialSeven", R(7, 2), "<legendary> 2"},
                                         LabelCase{"MaterialMinusOne", R(-1, 3), "<none> "},
                                         LabelCase{"LegendaryRankZero", R(R::LEGENDARY, 0), "<legendary> 1"}),
                         [](const testing::TestParamInfo<LabelCase>& info) { return info.param.name; });

TEST(LeagueRankingTables, AnswerNullOutsideTheirEntries) {
    EXPECT_STREQ(R::getMaterialKey(R::CRYSTAL), "STR_BADGE_MATERIAL_CRYSTAL");
    EXPECT_EQ(R::getMaterialKey(7), nullptr);
    EXPECT_EQ(R::getMaterialKey(-1), nullptr);
    // Numerals run from 1 to 10, so 0 and 11 are the nearest numbers without an entry.
    EXPECT_STREQ(R::getRankNumeral(10), "X");
    EXPECT_EQ(R::getRankNumeral(0), nullptr);
    EXPECT_EQ(R::getRankNumeral(11), nullptr);
}

// --- Rankings from outside are checked ---

struct CheckCase {
    const char* name;
    int32_t material;
    uint32_t rank;
    R expected;
};

class LeagueRankingCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(LeagueRankingCheck, ClampsIntoTheBadgesAndLogsAChange) {
    const CheckCase& c = GetParam();
    // Google Test allows one capture of standard output at a time, so this one is ended before the
    // next begins below.
    testing::internal::CaptureStdout();
    const R checked = R::checked(c.material, c.rank, "test");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(checked, c.expected);
    EXPECT_TRUE(checked.isValid());
    // The constructor keeps its arguments as given, so comparing them with the expected ranking
    // tells whether the check had to change something. The log line must appear in exactly those
    // cases: Diamond 9 becomes Diamond 3 and logs, Silver 2 stays and is silent.
    const bool changed = c.expected != R(c.material, c.rank);
    EXPECT_EQ(log.find("[league] test: the ranking") != std::string::npos, changed) << log;
    // The peers' form: material in the low half, rank in the high half.
    testing::internal::CaptureStdout();
    // The rank is widened before the shift, since shifting a 32-bit value by 32 is undefined. The
    // material goes through uint32_t so that a negative one does not fill the rank's half with
    // ones: material -4 with rank 2 gives 0x00000002FFFFFFFC.
    EXPECT_EQ(R::fromPlayerValue((uint64_t(c.rank) << 32) | static_cast<uint32_t>(c.material), "peer"), c.expected);
    testing::internal::GetCapturedStdout();
}

// The checked material sets the limits of the rank. Below 0 it becomes no badge, above 6
// Legendary. No badge then takes rank 0, Bronze to Diamond 1 to 3, and Legendary at least 1, so
// 4000 stays. Material 77 with rank 0 needs both corrections and ends as Legendary 1.
INSTANTIATE_TEST_SUITE_P(LeagueRanking, LeagueRankingCheck,
                         testing::Values(CheckCase{"BadgeStays", R::SILVER, 2, R(R::SILVER, 2)},
                                         CheckCase{"LegendaryHighRankStays", R::LEGENDARY, 4000, R(R::LEGENDARY, 4000)},
                                         CheckCase{"NoneStays", R::NONE, 0, R()},
                                         CheckCase{"NegativeMaterialIsNone", -4, 2, R()},
                                         CheckCase{"MaterialSevenIsLegendary", 7, 5, R(R::LEGENDARY, 5)},
                                         CheckCase{"MaterialSeventySevenRankZero", 77, 0, R(R::LEGENDARY, 1)},
                                         CheckCase{"BronzeRankZero", R::BRONZE, 0, R(R::BRONZE, 1)},
                                         CheckCase{"DiamondRankNine", R::DIAMOND, 9, R(R::DIAMOND, 3)},
                                         CheckCase{"GoldHugeRank", R::GOLD, 0xFFFFFFFFu, R(R::GOLD, 3)},
                                         CheckCase{"LegendaryRankZero", R::LEGENDARY, 0, R(R::LEGENDARY, 1)},
                                         CheckCase{"NoneWithARank", R::NONE, 3, R()}),
                         [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

// A ranking read from a save file is checked too.
TEST(LeagueRankingXml, WritesMaterialThenRankAndChecksWhatItReads) {
    R written(R::CRYSTAL, 2);
    std::string text;
    ASSERT_TRUE(SaveCopies::serialise("ranking.xml", SaveCopies::rootWriter(written), text));
    // The leading blank and the equals sign make the search match a whole attribute name.
    const size_t material = text.find(" m_material="), rank = text.find(" m_rank=");
    ASSERT_NE(material, std::string::npos) << text;
    EXPECT_LT(material, rank) << text;
    R read;
    ASSERT_EQ(SaveCopies::parse(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), "ranking",
                                SaveCopies::rootReader(read)),
              SaveCopies::Status::Read);
    EXPECT_EQ(read, written);

    // Both values are out of range: material 12 becomes Legendary, whose lowest rank is 1, so rank
    // 0 becomes 1.
    const std::string bad = "<data m_material=\"12\" m_rank=\"0\" />";
    testing::internal::CaptureStdout();
    // The target still holds Crystal 2 from the first part, so the Legendary 1 expected below must
    // come from this second parse.
    SaveCopies::parse(reinterpret_cast<const uint8_t*>(bad.data()), static_cast<uint32_t>(bad.size()), "ranking",
                      SaveCopies::rootReader(read));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read, R(R::LEGENDARY, 1));
    EXPECT_NE(log.find("not a badge"), std::string::npos) << log;
}

} // namespace
