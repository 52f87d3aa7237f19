/*
 * Checks the process-wide debug statistics and the paged vector that goes with them. Counters are
 * found by category and name, and live on from one test to the next, so the tests use separate
 * pairs of names. The load statistics queue and the watch filter are global as well, and the tests
 * that set them put them back at the end. The vector tests follow element addresses and page
 * counts through growth, reset and refilling.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/debug/DebugStats.h"
#include "engine/core/debug/PersistentVector.h"

using namespace Kesto;

namespace {

TEST(DebugStats, SamePairSameCounter) {
    DebugCounter* a = DebugStats::getCounter("DrawDatabase", "Draw calls", 0);
    EXPECT_EQ(DebugStats::getCounter("DrawDatabase", "Draw calls", 9), a);
    EXPECT_NE(DebugStats::getCounter("Other", "Draw calls", 0), a);
    // The starting range of a counter that nobody has configured. This holds only while no earlier
    // code in the process has set a range for the same pair.
    EXPECT_EQ(a->rangeFirst, 3);
    EXPECT_EQ(a->rangeSecond, 0);
    DebugStats::setCounterRange("DrawDatabase", "Draw calls", 0, 1500);
    EXPECT_EQ(a->rangeFirst, 0);
    EXPECT_EQ(a->rangeSecond, 1500);
    EXPECT_STREQ(a->category, "DrawDatabase");
}

TEST(DebugStats, ValueAndMaximum) {
    DebugStats::setCounter("Test", "Value", 5);
    // The lower value replaces the current one but leaves the maximum at 5. Adding 4 then gives 3
    // + 4 = 7, which passes 5 and raises both.
    DebugStats::setCounter("Test", "Value", 3);
    DebugCounter* counter = DebugStats::getCounter("Test", "Value", 0);
    EXPECT_EQ(counter->value.load(), 3);
    EXPECT_EQ(counter->maximum.load(), 5);
    DebugStats::addToCounter("Test", "Value", 4);
    EXPECT_EQ(counter->value.load(), 7);
    EXPECT_EQ(counter->maximum.load(), 7);
}

TEST(DebugStats, CountersFromManyThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 1000; ++i) DebugStats::addToCounter("Threads", "Shared", 1);
        });
    }
    // All threads must be joined before the total is read. 4 threads times 1000 additions give
    // 4000, and a lost update would make it less.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(DebugStats::getCounter("Threads", "Shared", 0)->value.load(), 4000);
    // Counters are listed in (category, name) order without duplicates.
    size_t shared = 0;
    DebugStats::forEachCounter([&](const DebugCounter& c) { shared += std::string(c.name) == "Shared" ? 1 : 0; });
    EXPECT_EQ(shared, 1u);
}

TEST(DebugStats, LoadStatisticsNeedAQueue) {
    QueuedStat stat;
    // With no queue installed the record is dropped, so the pop that follows finds nothing.
    DebugStats::recordFileLoad("textures/a.png", 2048, 1000, 3000);
    EXPECT_FALSE(DebugStats::popFileLoad(stat));
    DebugStats::installStatsQueue(true);
    // 2048 bytes are 2 KiB, and the times 1000 and 3000 are microseconds: their difference of 2000
    // is 2 ms.
    DebugStats::recordFileLoad("textures/a.png", 2048, 1000, 3000);
    ASSERT_TRUE(DebugStats::popFileLoad(stat));
    EXPECT_EQ(stat.path, "textures/a.png");
    EXPECT_FLOAT_EQ(stat.sizeKiB, 2.0f);
    EXPECT_FLOAT_EQ(stat.durationMs, 2.0f);
    DebugStats::installStatsQueue(false);
}

TEST(DebugStats, EmptyWatchFilterNeverBreaks) {
    // Blank terms are skipped and do not match everything, and a filter made only of exclusions
    // watches nothing.
    for (const char* filter : {"", ",", " , ,", "-b"}) {
        DebugStats::setWatchFilter(filter);
        EXPECT_FALSE(DebugStats::isWatched("textures/a.png")) << "filter \"" << filter << "\"";
        EXPECT_FALSE(DebugStats::isWatched(""));
        EXPECT_FALSE(DebugStats::isWatched(nullptr));
        debugBreakOnWatchedFile("textures/a.png"); // must return
    }
    DebugStats::setWatchFilter("-b,a.png"); // exclusions first: terms are tried in order
    EXPECT_TRUE(DebugStats::isWatched("textures/a.png"));
    // This path contains both terms, and the exclusion wins because it is reached first.
    EXPECT_FALSE(DebugStats::isWatched("b/a.png"));
    DebugStats::setWatchFilter("");
}

TEST(PersistentVector, ElementsNeverMove) {
    PersistentVector<std::string, 4> vector;
    std::vector<const std::string*> addresses;
    // Ten elements on pages of four need three pages, so the addresses noted early must survive
    // two further page allocations.
    for (int i = 0; i < 10; ++i) addresses.push_back(&vector.emplaceBack(std::to_string(i)));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(&vector[uint64_t(i)], addresses[size_t(i)]);
        EXPECT_EQ(vector[uint64_t(i)], std::to_string(i));
    }
    vector.clear();
    EXPECT_TRUE(vector.empty());
}

} // namespace

namespace {

TEST(PersistentVector, ResetKeepsPagesAndReusesTheSameAddresses) {
    PersistentVector<std::string, 4> vector;
    std::vector<const std::string*> before;
    for (int i = 0; i < 9; ++i) before.push_back(&vector.emplaceBack(std::to_string(i)));
    // Nine elements fill two pages of four and start a third.
    ASSERT_EQ(vector.pageCount(), 3u);
    vector.reset();
    EXPECT_TRUE(vector.empty());
    EXPECT_EQ(vector.pageCount(), 3u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(&vector.emplaceBack("again"), before[size_t(i)]) << i;
    EXPECT_EQ(vector.pageCount(), 3u);
    // The third page holds one element, so three more fill it up to twelve and only the fourth
    // opens a new page.
    vector.emplaceBack("more");
    vector.emplaceBack("more");
    vector.emplaceBack("more");
    vector.emplaceBack("more");
    EXPECT_EQ(vector.pageCount(), 4u);
}

TEST(PersistentVector, EachVectorHasItsOwnAlignment) {
    PersistentVector<uint8_t, 1024> bytes(1);
    PersistentVector<uint8_t, 16> wide(64);
    EXPECT_EQ(bytes.alignment(), 1u);
    EXPECT_EQ(wide.alignment(), 64u);
    for (int page = 0; page < 3; ++page) {
        for (int i = 0; i < 16; ++i) wide.emplaceBack(uint8_t(i));
        // Looks at the first element of each page, at indices 0, 16 and 32, since every page is a
        // separate allocation that must meet the alignment.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&wide[uint64_t(page) * 16]) % 64, 0u);
    }
    // An alignment below the element's is raised to it.
    PersistentVector<uint64_t, 8> words(1);
    EXPECT_EQ(words.alignment(), alignof(uint64_t));
}

} // namespace
