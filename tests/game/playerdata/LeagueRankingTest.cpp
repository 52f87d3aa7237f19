#include "game/playerdata/LeagueRanking.h"

#include <gtest/gtest.h>

namespace {

using R = LeagueRanking;

struct NextCase {
    const char* name;
    R from, to;
};

class LeagueRankingNext : public testing::TestWithParam<NextCase> {};

TEST_P(LeagueRankingNext, Steps) {
    EXPECT_EQ(GetParam().from.next(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(LeagueRanking, LeagueRankingNext,
                         testing::Values(NextCase{"NoneToBronzeOne", R(), R(R::BRONZE, 1)},
                                         NextCase{"SilverOneToTwo", R(R::SILVER, 1), R(R::SILVER, 2)},
                                         NextCase{"BronzeThreeToSilverOne", R(R::BRONZE, 3), R(R::SILVER, 1)},
                                         NextCase{"DiamondThreeToLegendaryOne", R(R::DIAMOND, 3), R(R::LEGENDARY, 1)},
                                         NextCase{"LegendarySevenToEight", R(R::LEGENDARY, 7), R(R::LEGENDARY, 8)}),
                         [](const testing::TestParamInfo<NextCase>& info) { return info.param.name; });

struct OrderCase {
    const char* name;
    R a, b;
    bool atLeast;
};

class LeagueRankingOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(LeagueRankingOrder, AtLeast) {
    EXPECT_EQ(GetParam().a.isAtLeast(GetParam().b), GetParam().atLeast);
}

INSTANTIATE_TEST_SUITE_P(LeagueRanking, LeagueRankingOrder,
                         testing::Values(OrderCase{"SameRanking", R(R::GOLD, 2), R(R::GOLD, 2), true},
                                         OrderCase{"LowerRank", R(R::GOLD, 1), R(R::GOLD, 2), false},
                                         OrderCase{"HigherMaterialLowerRank", R(R::CRYSTAL, 1), R(R::GOLD, 3), true},
                                         OrderCase{"LowerMaterialHigherRank", R(R::BRONZE, 3), R(R::SILVER, 1), false},
                                         OrderCase{"NoneAgainstBronzeOne", R(), R(R::BRONZE, 1), false}),
                         [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

} // namespace
