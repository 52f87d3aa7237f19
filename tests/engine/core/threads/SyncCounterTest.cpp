/*
 * These tests pin down the counter's contract: a handle is allocated with a positive value,
 * decrements lower it, and waits and callbacks fire when it falls to their target. At zero the
 * record returns to a shared pool and the old handle goes stale, reading as 0 and never blocking.
 * The pool is shared by the whole process, so each test finishes the counters it allocates, and
 * tests that drain the pool first note how many are in use. The last test covers the job functions
 * that work without a job manager.
 */
#include "engine/core/jobs/JobMgr.h"
#include "engine/core/threads/SyncCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Kesto;
using namespace std::chrono_literals;

// A start value of zero or less has nothing to wait for, so alloc gives the null handle. Waiting
// on it returns at once and the other calls yield 0.
TEST(SyncCounter, NullHandles) {
    EXPECT_EQ(SyncCounter::alloc(0), kNullSyncCounter);
    EXPECT_EQ(SyncCounter::alloc(-5), kNullSyncCounter);
    SyncCounter::Wait(kNullSyncCounter, 0);
    EXPECT_EQ(SyncCounter::decrement(kNullSyncCounter, 1), 0);
    EXPECT_EQ(SyncCounter::getValue(kNullSyncCounter), 0);
    EXPECT_EQ(SyncCounter::decrement(0xFFFF, 1), 0); // index outside the pool
}

TEST(SyncCounter, DecrementsWakeTheWaiterAndGoStale) {
    const SyncCounterId c = SyncCounter::alloc(3);
    ASSERT_NE(c, kNullSyncCounter);
    EXPECT_EQ(SyncCounter::getValue(c), 3);
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        SyncCounter::Wait(c, 0);
        woke = true;
    });
    // decrement returns the value from before the subtraction, hence 3, 2 and 1 for a counter that
    // started at 3.
    EXPECT_EQ(SyncCounter::decrement(c, 1), 3);
    EXPECT_EQ(SyncCounter::decrement(c, 1), 2);
    // Gives a waiter that woke too early, at value 1, time to show itself before the check.
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(woke.load());
    EXPECT_EQ(SyncCounter::decrement(c, 1), 1);
    waiter.join();
    EXPECT_TRUE(woke.load());
    EXPECT_EQ(SyncCounter::getValue(c), 0);
    SyncCounter::Wait(c, 0); // stale: at once
    EXPECT_EQ(SyncCounter::decrement(c, 1), 0);
}

TEST(SyncCounter, WaitForAPositiveTarget) {
    const SyncCounterId c = SyncCounter::alloc(5);
    std::atomic<int> seen{-1};
    std::thread waiter([&] {
        SyncCounter::Wait(c, 2);
        // Reads 2 reliably, because the main thread joins this one before it decrements any
        // further.
        seen = SyncCounter::getValue(c);
    });
    SyncCounter::decrement(c, 1);
    SyncCounter::decrement(c, 1);
    SyncCounter::decrement(c, 1); // value 2: wakes
    waiter.join();
    EXPECT_EQ(seen.load(), 2);
    // Waiting for a target that was already reached returns at once (no lost wake-up).
    SyncCounter::Wait(c, 2);
    // The value is 2, already below this target, so a wait is satisfied by any value at or under
    // its target and not only by an exact match.
    SyncCounter::Wait(c, 3);
    // Takes the counter from 2 to zero so that its record goes back to the pool.
    SyncCounter::decrement(c, 2);
}

TEST(SyncCounter, OverDecrementFinishes) {
    const SyncCounterId c = SyncCounter::alloc(5);
    // Subtracting 7 from 5 stops at zero and finishes the counter. The return value is still the
    // earlier 5.
    EXPECT_EQ(SyncCounter::decrement(c, 7), 5);
    EXPECT_EQ(SyncCounter::getValue(c), 0);
}

TEST(SyncCounter, ReusedRecordHasANewGeneration) {
    std::vector<SyncCounterId> handles;
    const uint32_t before = SyncCounter::getInUseCount();
    // Take every free counter, finish them, and take them again: some record is reused.
    for (uint32_t i = 0; i < SyncCounter::kPoolSize - before; ++i) handles.push_back(SyncCounter::alloc(1));
    for (SyncCounterId h : handles) SyncCounter::decrement(h, 1);
    // The handles above covered every free record, so this one must share its record with one of
    // them.
    const SyncCounterId fresh = SyncCounter::alloc(1);
    bool sameIndexDifferentGeneration = false;
    // The low 16 bits of a handle are the record's index and the upper bits its generation. Equal
    // index with a different generation is what tells the stale handle from the fresh one.
    for (SyncCounterId h : handles)
        if ((h & 0xFFFF) == (fresh & 0xFFFF)) sameIndexDifferentGeneration = (h >> 16) != (fresh >> 16);
    EXPECT_TRUE(sameIndexDifferentGeneration);
    // The old handle to the reused record must read 0 although that record now holds 1 for the new
    // owner.
    for (SyncCounterId h : handles) EXPECT_EQ(SyncCounter::getValue(h), 0);
    EXPECT_EQ(SyncCounter::getValue(fresh), 1);
    SyncCounter::decrement(fresh, 1);
    EXPECT_EQ(SyncCounter::getInUseCount(), before);
}

TEST(SyncCounter, AllocBlocksWhenThePoolIsEmpty) {
    std::vector<SyncCounterId> handles;
    const uint32_t before = SyncCounter::getInUseCount();
    for (uint32_t i = 0; i < SyncCounter::kPoolSize - before; ++i) handles.push_back(SyncCounter::alloc(1));
    std::atomic<bool> got{false};
    std::thread t([&] {
        const SyncCounterId h = SyncCounter::alloc(1);
        got = true;
        SyncCounter::decrement(h, 1);
    });
    // Time for the thread to get through alloc if it wrongly failed to block on the drained pool.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(got.load());
    // Finishing a single counter frees one record, which is enough to let the blocked alloc
    // continue.
    SyncCounter::decrement(handles.back(), 1);
    t.join();
    EXPECT_TRUE(got.load());
    // This handle is already finished, so it is dropped before the rest are released.
    handles.pop_back();
    for (SyncCounterId h : handles) SyncCounter::decrement(h, 1);
}

namespace {
struct CallbackLog {
    std::atomic<int> calls{0};
    std::atomic<int> lastCount{0};
};
void countingCallback(void** data, int32_t count) {
    auto* log = static_cast<CallbackLog*>(data[0]);
    // The tests register the same log each time, so all entries of a batch must be equal. The
    // batch raises calls by one and leaves its size in lastCount.
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(data[i], data[0]);
    log->calls += 1;
    log->lastCount = count;
}
} // namespace

TEST(SyncCounter, ThresholdCallbackRunsOnce) {
    CallbackLog log;
    const SyncCounterId c = SyncCounter::alloc(10);
    SyncCounter::addCallback(c, 4, &log, &countingCallback);
    // Five decrements stop one above the threshold of 4, so nothing may have run yet. The sixth
    // reaches it, and later values of 3 and 0 must not run it again.
    for (int i = 0; i < 5; ++i) SyncCounter::decrement(c, 1); // 10 -> 5
    EXPECT_EQ(log.calls.load(), 0);
    SyncCounter::decrement(c, 1); // 4
    EXPECT_EQ(log.calls.load(), 1);
    EXPECT_EQ(log.lastCount.load(), 1);
    SyncCounter::decrement(c, 1); // 3
    EXPECT_EQ(log.calls.load(), 1);
    SyncCounter::decrement(c, 3);
    EXPECT_EQ(log.calls.load(), 1);
}

TEST(SyncCounter, CallbackAtOrAboveTheValueRunsAtOnce) {
    CallbackLog log;
    const SyncCounterId c = SyncCounter::alloc(3);
    // The value 3 is already at the threshold, so the callback runs inside addCallback without
    // waiting for a decrement.
    SyncCounter::addCallback(c, 3, &log, &countingCallback);
    EXPECT_EQ(log.calls.load(), 1);
    EXPECT_EQ(log.lastCount.load(), 1);
    SyncCounter::decrement(c, 3);
    // A finished counter counts as zero, so even a threshold of 0 has been reached and the
    // callback runs immediately.
    SyncCounter::addCallback(c, 0, &log, &countingCallback); // stale handle
    EXPECT_EQ(log.calls.load(), 2);
}

TEST(SyncCounter, CallbacksSharingAFunctionAreBatched) {
    CallbackLog log;
    const SyncCounterId c = SyncCounter::alloc(4);
    SyncCounter::addCallback(c, 2, &log, &countingCallback);
    SyncCounter::addCallback(c, 1, &log, &countingCallback);
    // 4 - 3 = 1 crosses thresholds 2 and 1 together. As both use the same function, it is called
    // once with two entries.
    SyncCounter::decrement(c, 3); // passes both thresholds in one decrement
    EXPECT_EQ(log.calls.load(), 1);
    EXPECT_EQ(log.lastCount.load(), 2);
    SyncCounter::decrement(c, 1);
}

TEST(SyncCounter, TwoThreadsWaitOnOneCounter) {
    const SyncCounterId c = SyncCounter::alloc(1);
    std::atomic<int> woke{0};
    std::thread a([&] {
        SyncCounter::Wait(c, 0);
        ++woke;
    });
    std::thread b([&] {
        // The free function must behave like SyncCounter::Wait here, and a single decrement has to
        // wake both threads.
        waitForCounter(c, 0);
        ++woke;
    });
    std::this_thread::sleep_for(10ms);
    SyncCounter::decrement(c, 1);
    a.join();
    b.join();
    EXPECT_EQ(woke.load(), 2);
}

TEST(JobMgr, NoJobManagerAndFallbacks) {
    EXPECT_EQ(JobMgr::getInstance(), nullptr);
    int marker = 0;
    // With no job running, the caller's own pointer comes back as the fallback.
    EXPECT_EQ(JobMgr::getCurrentJobData(&marker), &marker);
    std::atomic<int> ran{0};
    JobDecl job;
    job.entry = [](void* data) { ++*static_cast<std::atomic<int>*>(data); };
    job.data = &ran;
    const SyncCounterId c = SyncCounter::alloc(1);
    job.counter = static_cast<int32_t>(c);
    // Runs the entry on the calling thread and then decrements the job's counter, which is why its
    // value is 0 afterwards.
    job.run();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(SyncCounter::getValue(c), 0);
}
