/*
 * Checks how player indices are dealt to the four slots. A table of deals runs through one
 * parameterised test that sets the count, then the mode, then shuffles, and looks at both the
 * slots and the indices left in the pool. Plain tests cover the order really changing, refused
 * counts and the rebuild that follows a new count. The pool is used up by a shuffle, so it has to
 * be rebuilt before a full deal can be made again.
 */
#include "game/playerdata/PlayerIndexPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using Indices = std::vector<int16_t>;

// One deal and its expected outcome. When ordered is set, the left array is not looked at.
struct DealCase {
    const char* name;
    int32_t mode, count;
    std::array<bool, 4> takingPart;
    // Slots that must get -1; the others get distinct indices below the count.
    std::array<bool, 4> left;
    size_t poolLeft;
    bool ordered; // the slots keep 0, 1, 2, 3
};

class PlayerIndexPoolDeal : public testing::TestWithParam<DealCase> {};

TEST_P(PlayerIndexPoolDeal, DealsTheSlots) {
    const DealCase& c = GetParam();
    // Fixed seeds make a failure repeatable, and three of them keep one lucky order from passing
    // the test.
    for (uint32_t seed : {1u, 5u, 99u}) {
        PlayerIndexPool pool;
        pool.seedShuffle(seed);
        ASSERT_TRUE(pool.setCount(c.count));
        pool.mode = c.mode;
        pool.shuffle(c.takingPart);
        const Indices& slots = pool.getSlotIndices();
        ASSERT_EQ(slots.size(), 4u);
        EXPECT_EQ(pool.getPool().size(), c.poolLeft) << seed;
        if (c.ordered) {
            EXPECT_EQ(slots, (Indices{0, 1, 2, 3})) << seed;
            continue;
        }
        // Starts with what the pool kept and adds what the slots received. Sorted, the two must
        // give 0 to count - 1, which shows that no index was lost or dealt twice. With slots 0 and
        // 2 taking part, two dealt plus two left make 0, 1, 2, 3.
        Indices dealt = pool.getPool();
        for (size_t slot = 0; slot < 4; ++slot) {
            if (c.left[slot]) {
                EXPECT_EQ(slots[slot], -1) << seed << " slot " << slot;
            } else {
                dealt.push_back(slots[slot]);
            }
        }
        std::sort(dealt.begin(), dealt.end());
        Indices all;
        for (int16_t i = 0; i < c.count; ++i) all.push_back(i);
        EXPECT_EQ(dealt, all) << seed;
    }
}

constexpr std::array<bool, 4> kAll{true, true, true, true};

const DealCase kDeals[] = {
    {"FourSlotsTakeAPermutation", 0, 4, kAll, {false, false, false, false}, 0, false},
    {"SlotsZeroAndTwoOnly", 0, 4, {true, false, true, false}, {false, true, false, true}, 2, false},
    {"LearnModeKeepsTheOrder", 1, 4, {true, false, true, false}, {}, 4, true},
    {"TwoIndicesForFourSlots", 0, 2, kAll, {false, false, true, true}, 0, false},
    {"NoIndices", 0, 0, kAll, {true, true, true, true}, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Table, PlayerIndexPoolDeal, testing::ValuesIn(kDeals),
                         [](const testing::TestParamInfo<DealCase>& info) { return std::string(info.param.name); });

// An even shuffle of four keeps the order once in 24 rounds, so fifty unchanged rounds are
// practically impossible.
TEST(PlayerIndexPool, ShufflingEventuallyChangesTheOrder) {
    PlayerIndexPool pool;
    bool moved = false;
    for (int round = 0; round < 50 && !moved; ++round) {
        pool.rebuild();
        pool.shuffle(kAll);
        moved = pool.getSlotIndices() != Indices{0, 1, 2, 3};
    }
    EXPECT_TRUE(moved);
}

// The lists are shuffled first, so a refused call that still rebuilt them would show. The log must
// carry both the caller's text and the refused number.
TEST(PlayerIndexPool, ACountOutsideZeroToFourIsRefusedAndChangesNothing) {
    PlayerIndexPool pool;
    ASSERT_TRUE(pool.setCount(3));
    pool.shuffle({true, true, false, false});
    const Indices slots = pool.getSlotIndices();
    const Indices left = pool.getPool();
    for (int32_t count : {-1, 5, 300, -32768}) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(pool.setCount(count, "game setup from slot 3")) << count;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("slot 3"), std::string::npos) << log;
        EXPECT_NE(log.find(std::to_string(count)), std::string::npos) << log;
        EXPECT_EQ(pool.getCount(), 3);
        EXPECT_EQ(pool.getSlotIndices(), slots);
        EXPECT_EQ(pool.getPool(), left);
    }
}

// The pool follows the new count, but the slot list goes back to four entries in order even for a
// count of 2.
TEST(PlayerIndexPool, SettingTheCountRebuildsTheLists) {
    PlayerIndexPool pool;
    EXPECT_EQ(pool.mode, 0);
    EXPECT_EQ(pool.developerKeys, 0);
    EXPECT_EQ(pool.protocolVersionOverride, -1);
    EXPECT_EQ(pool.getCount(), 4);
    pool.shuffle(kAll);
    ASSERT_TRUE(pool.setCount(2));
    EXPECT_EQ(pool.getPool(), (Indices{0, 1}));
    EXPECT_EQ(pool.getSlotIndices(), (Indices{0, 1, 2, 3}));
}

} // namespace
