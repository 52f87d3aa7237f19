// Many threads on the sync counters, the reader/writer locks and the thread-safe pool. A lost
// wake-up shows as a stall, which the watchdog turns into a failure; data races show under
// ThreadSanitizer (scripts/test --tsan).
#include "engine/core/memory/FastPool.h"
#include "engine/core/threads/Sync.h"
#include "engine/core/threads/SyncCounter.h"

#include <concurrentqueue/concurrentqueue.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace Kesto;

namespace {
// These tests run eight threads at once against one synchronisation object or pool and afterwards
// check totals that come out exact only if no wake-up, update or block was lost. Each test hands a
// body to runThreads, which gives every thread its index, and the index decides the role or the
// random sequence. Shared tallies are atomics, while the data a lock should protect is left plain
// so that a faulty lock can spoil it. The totals are read after runThreads has joined all threads,
// so they are final by then.
constexpr int kThreads = 8;

// Runs body(i) on kThreads threads; fails the test when they have not finished within the limit.
template <typename F>
void runThreads(F body, const char* what) {
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it. Everything else is captured by
    // reference, which holds because the threads are joined before this function returns.
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] {
        body(i);
        ++finished;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (finished.load() < kThreads) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "stress %s: %d of %d threads stalled (lost wake-up?)\n", what, kThreads - finished.load(),
                         kThreads);
            // A stalled thread can't be joined, and it still refers to this stack frame, so the
            // process ends here instead of returning a normal test failure.
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (auto& t : threads) t.join();
}

// One call may carry several registrations, so each of the count entries is added separately and
// batching doesn't change the total.
void countCallback(void** data, int32_t count) {
    for (int32_t i = 0; i < count; ++i) static_cast<std::atomic<int>*>(data[i])->fetch_add(1);
}
} // namespace

// Even threads allocate counters and wait on them, odd threads take handles from the queue and
// decrement. Each handle is queued three times, once for each unit of its value, so the last piece
// taken brings the counter to zero and wakes its waiter.
TEST(Stress, SyncCountersWaitersAndDecrementers) {
    constexpr int kRounds = 4000; // per waiter thread; 4 waiters, 4 decrementers
    constexpr int kPieces = 3;
    moodycamel::ConcurrentQueue<SyncCounterId> work;
    std::atomic<int> waitersDone{0};
    std::atomic<int> callbacks{0};
    std::atomic<int> decrements{0};
    std::atomic<int> wrongValues{0};
    runThreads(
        [&](int index) {
            if (index % 2 == 0) {
                for (int round = 0; round < kRounds; ++round) {
                    const SyncCounterId c = SyncCounter::alloc(kPieces);
                    // Registered before any piece is queued, while the value is still 3, so the
                    // callback has to be fired by a decrement reaching 1.
                    SyncCounter::addCallback(c, 1, &callbacks, &countCallback);
                    for (int p = 0; p < kPieces; ++p) work.enqueue(c);
                    SyncCounter::Wait(c, 0);
                    if (SyncCounter::getValue(c) != 0) ++wrongValues;
                }
                ++waitersDone;
            } else {
                SyncCounterId c;
                for (;;) {
                    if (work.try_dequeue(c)) {
                        SyncCounter::decrement(c, 1);
                        ++decrements;
                    } else if (waitersDone.load() == kThreads / 2) {
                        break;
                    } else {
                        std::this_thread::yield();
                    }
                }
            }
        },
        "sync counters");
    // 4 waiters * 4000 rounds * 3 pieces gives 48000 decrements, and one callback per counter
    // gives 16000.
    EXPECT_EQ(decrements.load(), kThreads / 2 * kRounds * kPieces);
    EXPECT_EQ(callbacks.load(), kThreads / 2 * kRounds);
    EXPECT_EQ(wrongValues.load(), 0);
    EXPECT_EQ(SyncCounter::getInUseCount(), 0u);
}

TEST(Stress, SyncCounterWithTwoWaitersEach) {
    constexpr int kRounds = 800;
    std::atomic<SyncCounterId> shared[kThreads / 2];
    // Handshake value of each pair: round + 1 means the handle is published, -(round + 1) means
    // the round is over. It runs 0, 1, -1, 2, -2 and so on. The added one keeps round 0 distinct
    // from the starting value.
    std::atomic<int> go[kThreads / 2];
    for (int i = 0; i < kThreads / 2; ++i) {
        shared[i] = kNullSyncCounter;
        go[i] = 0;
    }
    std::atomic<int> woken{0};
    // Pairs: the even thread allocates and waits, the odd one waits too and then decrements.
    runThreads(
        [&](int index) {
            const int pair = index / 2;
            for (int round = 0; round < kRounds; ++round) {
                if (index % 2 == 0) {
                    const SyncCounterId c = SyncCounter::alloc(1);
                    shared[pair] = c;
                    // Set after the handle is stored, so the partner that sees the new round also
                    // reads the new handle.
                    go[pair] = round + 1;
                    SyncCounter::Wait(c, 0);
                    ++woken;
                    while (go[pair].load() != -(round + 1)) std::this_thread::yield();
                } else {
                    while (go[pair].load() != round + 1) std::this_thread::yield();
                    const SyncCounterId c = shared[pair].load();
                    // This waiter races with the decrement below. Whether it blocks first or
                    // arrives after the counter has finished, it must return.
                    std::thread second([c, &woken] {
                        SyncCounter::Wait(c, 0);
                        ++woken;
                    });
                    SyncCounter::decrement(c, 1);
                    second.join();
                    // Sent only after the second waiter has joined, so both wake-ups of a round
                    // are complete before the next counter is allocated.
                    go[pair] = -(round + 1);
                }
            }
        },
        "two waiters");
    EXPECT_EQ(woken.load(), kThreads / 2 * kRounds * 2);
}

template <typename Lock>
void readWriteStress(const char* what) {
    Lock lock;
    int64_t guarded = 0; // plain data: the lock alone protects it
    std::atomic<int> writersInside{0};
    std::atomic<int> readersInside{0};
    std::atomic<int> violations{0};
    constexpr int kOps = 20000;
    runThreads(
        [&](int index) {
            uint32_t seed = 12345u + static_cast<uint32_t>(index);
            int64_t sink = 0;
            for (int op = 0; op < kOps; ++op) {
                seed = seed * 1664525u + 1013904223u;
                // The high byte is used because the low bits of such a generator repeat after
                // short periods. About one operation in eight is a write.
                if ((seed >> 24) % 8 == 0) {
                    lock.lockWrite();
                    // Both sides announce themselves before they look for the other. If a reader
                    // and a writer overlap, at least one of them therefore sees it.
                    if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0) ++violations;
                    ++guarded;
                    // Withdrawn before the unlock, otherwise the next holder could count a thread
                    // that has already finished.
                    writersInside.fetch_sub(1);
                    lock.unlockWrite();
                } else {
                    lock.lockRead();
                    readersInside.fetch_add(1);
                    if (writersInside.load() != 0) ++violations;
                    sink += guarded;
                    readersInside.fetch_sub(1);
                    lock.unlockRead();
                }
            }
            (void)sink;
        },
        what);
    EXPECT_EQ(violations.load(), 0);
    // A status of zero shows that no reader, writer or waiter is still recorded after the last
    // unlock.
    EXPECT_EQ(lock.getStatus(), 0u);
    EXPECT_GT(guarded, 0);
}

TEST(Stress, ReadWriteLock) { readWriteStress<ReadWriteLock>("read/write lock"); }
TEST(Stress, SpinReadWriteLock) { readWriteStress<SpinReadWriteLock>("spin read/write lock"); }

TEST(Stress, CountingLock) {
    CountingLock lock;
    int64_t guarded = 0;
    constexpr int kOps = 20000;
    runThreads(
        [&](int) {
            for (int op = 0; op < kOps; ++op) {
                lock.lock();
                ++guarded;
                lock.unlock();
            }
        },
        "counting lock");
    // The increment is a plain read and write, so two threads inside together could lose one and
    // leave the sum below 160000.
    EXPECT_EQ(guarded, int64_t(kThreads) * kOps);
}

TEST(Stress, ThreadSafeFastPool) {
    ThreadSafeFastPool pool(24, 64);
    constexpr int kOps = 20000;
    std::atomic<int> corrupted{0};
    runThreads(
        [&](int index) {
            std::vector<uint64_t*> held;
            uint32_t seed = 777u + static_cast<uint32_t>(index);
            for (int op = 0; op < kOps; ++op) {
                seed = seed * 1664525u + 1013904223u;
                // A set bit allocates while fewer than 32 blocks are held, otherwise the newest
                // held block is freed. A clear bit with nothing held does nothing.
                if (held.size() < 32 && ((seed >> 20) & 1)) {
                    auto* node = static_cast<uint64_t*>(pool.allocate());
                    // Fills the 24 bytes with the owner in the upper half and the operation in the
                    // lower: thread 3 at operation 5 writes 0x0000000300000005. A block given to
                    // two threads would show the wrong owner.
                    node[0] = node[1] = node[2] = (uint64_t(index) << 32) | uint64_t(op);
                    held.push_back(node);
                } else if (!held.empty()) {
                    uint64_t* node = held.back();
                    held.pop_back();
                    if (node[1] != node[2] || (node[1] >> 32) != uint64_t(index)) ++corrupted;
                    pool.free(node);
                }
            }
            for (uint64_t* node : held) pool.free(node);
        },
        "thread-safe pool");
    EXPECT_EQ(corrupted.load(), 0);
    // With the leftovers returned, every node of every 64-node block must be free again. A lost or
    // doubly listed node would upset this equality.
    EXPECT_EQ(pool.getFreeCount(), uint64_t(pool.getBlockCount()) * 64u);
}
