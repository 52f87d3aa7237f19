// The renderer's name registry and its manager.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine/core/debug/DebugStats.h"
#include "engine/renderer/NameRegistry.h"
#include "tests/engine/renderer/MaterialFixtures.h"

using namespace Kesto;
using namespace Kesto::BrimCpu;
using namespace KestoTest;

// Checks the registry that gives 32-bit names small indices, and the manager that brings it into
// being. Each test holds a BrimManager in a local variable and reaches the registry through the
// static getInstance(), which gives null again once the owning manager is gone. Asking for the
// index of an unknown name registers it. Passes and variants have separate tables, each numbered
// from 0 in order of first request.
TEST(NameRegistry, ExistsOnlyWithTheManager) {
    EXPECT_EQ(NameRegistry::getInstance(), nullptr);
    {
        BrimManager manager;
        EXPECT_NE(NameRegistry::getInstance(), nullptr);
    }
    EXPECT_EQ(NameRegistry::getInstance(), nullptr);
}

TEST(NameRegistry, ASecondManagerLeavesTheRegistryToTheFirst) {
    BrimManager first;
    NameRegistry* registry = NameRegistry::getInstance();
    ASSERT_NE(registry, nullptr);
    EXPECT_TRUE(first.ownsRegistry());
    ASSERT_EQ(registry->getPassIndex(H("FORWARD")), 0);
    // A job thread keeps looking the name up while a second manager comes and goes.
    std::atomic<bool> stop{false};
    std::atomic<bool> readerSawOther{false};
    // Runs through both the construction and the destruction of the second manager, as stop is set
    // after that block closes. The checks before join() are EXPECT: a failing ASSERT would return
    // early, and destroying a joinable std::thread calls std::terminate.
    std::thread reader([&] {
        while (!stop.load())
            if (registry->getPassIndex(H("FORWARD")) != 0) readerSawOther = true;
    });
    {
        LogCapture log;
        BrimManager second;
        EXPECT_FALSE(second.ownsRegistry());
        EXPECT_EQ(NameRegistry::getInstance(), registry);
        EXPECT_EQ(log.count("already owns the name registry"), 1u) << log.text();
    }
    stop = true;
    reader.join();
    EXPECT_FALSE(readerSawOther.load());
    // Still the first manager's registry, with its names.
    EXPECT_EQ(NameRegistry::getInstance(), registry);
    EXPECT_EQ(registry->getPassIndex(H("FORWARD")), 0);
    EXPECT_EQ(registry->getPassIndex(H("MENU")), 1);
}

TEST(NameRegistry, IndicesInOrderOfFirstRegistration) {
    BrimManager manager;
    NameRegistry& registry = *NameRegistry::getInstance();
    EXPECT_EQ(registry.getPassIndex(H("FORWARD")), 0);
    EXPECT_EQ(registry.getPassIndex(H("MENU")), 1);
    EXPECT_EQ(registry.getPassIndex(H("FORWARD")), 0);
    EXPECT_EQ(registry.getPassCount(), 2u);
    // The variant table is a table of its own.
    EXPECT_EQ(registry.getVariantIndex(H("Skinning")), 0);
    EXPECT_EQ(registry.getVariantIndex(H("Main")), 1);
    EXPECT_EQ(registry.getVariantName(1), H("Main"));
}

TEST(NameRegistry, TwoThreadsRegisteringOneNameGetOneIndex) {
    BrimManager manager;
    NameRegistry& registry = *NameRegistry::getInstance();
    for (uint32_t round = 0; round < 40; ++round) {
        const uint32_t name = H(("pass" + std::to_string(round)).c_str());
        std::atomic<int> ready{0};
        uint8_t got[2] = {};
        auto run = [&](int i) {
            // Each thread counts itself in and spins until the other arrives, so both ask for the
            // still unknown name at nearly the same moment.
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            got[i] = registry.getPassIndex(name);
        };
        std::thread a(run, 0), b(run, 1);
        a.join();
        b.join();
        EXPECT_EQ(got[0], got[1]);
        // One new name a round makes its index the round number. A name entered twice would shift
        // the later rounds.
        EXPECT_EQ(got[0], round);
    }
    EXPECT_EQ(registry.getPassCount(), 40u);
}

TEST(NameRegistry, AFullTableGives255AndLogsOnce) {
    BrimManager manager;
    NameRegistry& registry = *NameRegistry::getInstance();
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(registry.getVariantIndex(1000 + i), i);
    LogCapture log;
    EXPECT_EQ(registry.getVariantIndex(5000), NameRegistry::kNoIndex);
    EXPECT_EQ(registry.getVariantIndex(5001), NameRegistry::kNoIndex);
    // Registered above as 1000 + 63, so a full table still finds the names it holds.
    EXPECT_EQ(registry.getVariantIndex(1063), 63);
    EXPECT_EQ(registry.getVariantCount(), 64u);
    EXPECT_EQ(registry.getVariantName(63), 1063u);
    // Two names were turned away, 5000 and 5001, but one line is logged.
    EXPECT_EQ(log.count("the material-variant name table is full"), 1u) << log.text();
    // The pass table is not full.
    EXPECT_EQ(registry.getPassIndex(5000), 0);
}

TEST(NameRegistry, ManagerDeclaresTheCounterRanges) {
    BrimManager manager;
    struct Range {
        const char* name;
        int32_t low, high;
    };
    const Range ranges[] = {{"Draw calls", 0, 1500}, {"StaticObj", 3, 30000}, {"StaticObj instances", 3, 50000}, {"StaticGrp", 3, 500}, {"StaticGrp instances", 3, 30000}, {"DynObj", 3, 400}, {"DynObj instances", 3, 400}};
    for (const Range& r : ranges) {
        const DebugCounter* counter = DebugStats::getCounter("DrawDatabase", r.name);
        // ASSERT, because the counter is dereferenced next.
        ASSERT_NE(counter, nullptr) << r.name;
        EXPECT_EQ(counter->rangeFirst, r.low) << r.name;
        EXPECT_EQ(counter->rangeSecond, r.high) << r.name;
    }
}
