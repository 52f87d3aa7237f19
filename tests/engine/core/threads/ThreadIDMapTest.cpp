/*
 * These tests fill a map of 33 slots past its capacity, first with explicit ids from one thread
 * and then with real threads arriving together. A known id must keep its slot, and an id that
 * finds the map full must get null.
 */
#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/threads/ThreadIDMap.h"

using namespace Kesto;

namespace {

TEST(ThreadIDMap, ThirtyFourthThreadGetsNoSlot) {
    ThreadIDMap<int, 33> map;
    std::set<int*> slots;
    for (uint32_t id = 100; id < 133; ++id) slots.insert(map.get(id));
    EXPECT_EQ(slots.size(), 33u);
    EXPECT_EQ(slots.count(nullptr), 0u);
    EXPECT_EQ(map.count(), 33u);
    testing::internal::CaptureStdout();
    // Ids 100 to 132 hold all slots, so 133, printed as hexadecimal 85, is refused with a message.
    // The refusal of 134 prints nothing more.
    EXPECT_EQ(map.get(133), nullptr);
    EXPECT_EQ(map.get(134), nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "ThreadIDMap: every one of the 33 slots is taken, thread 00000085 gets none\n"); // once
    EXPECT_EQ(map.count(), 33u);
    EXPECT_EQ(map.get(100), &map.at(0)); // known threads keep their slot
    // Slots are given out in order of arrival, so the 33rd id gets index 32.
    EXPECT_EQ(map.get(132), &map.at(32));
}

TEST(ThreadIDMap, ThreadsArrivingTogetherGetDistinctSlots) {
    ThreadIDMap<int, 33> map;
    constexpr int kThreads = 40;
    std::vector<int*> got(kThreads);
    std::vector<std::thread> threads;
    // Every thread stays alive until all have asked, so no thread id is reused.
    std::latch allAsked(kThreads);
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // Each thread writes only its own element, so the vector needs no lock.
            got[size_t(i)] = map.get();
            if (got[size_t(i)]) {
                EXPECT_EQ(map.get(), got[size_t(i)]);
            }
            allAsked.arrive_and_wait();
        });
    for (std::thread& t : threads) t.join();
    std::set<int*> distinct;
    int none = 0;
    for (int* slot : got) slot ? (void)distinct.insert(slot) : (void)++none;
    EXPECT_EQ(distinct.size(), 33u);
    EXPECT_EQ(none, kThreads - 33);
    EXPECT_EQ(map.count(), 33u);
    // The slots must begin on a 64-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&map.at(0)) % 64, 0u);
}

} // namespace
