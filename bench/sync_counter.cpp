// Sync counters: allocation, decrement, and a wait that another thread ends. The decrement and the
// wait already reached also time a plain atomic counter doing the same in the same run ("ratio").
#include "engine/core/threads/SyncCounter.h"

#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

// Each iteration uses up its own counter: it starts at 1 and the single decrement brings it to
// zero, so one round covers the whole life of a counter.
static void BM_AllocAndFinish(benchmark::State& state) {
    for (auto _ : state) {
        const Kesto::SyncCounterId c = Kesto::SyncCounter::alloc(1);
        benchmark::DoNotOptimize(Kesto::SyncCounter::decrement(c, 1));
    }
}
BENCHMARK(BM_AllocAndFinish);

static void BM_Decrement(benchmark::State& state) {
    // Large enough that the count stays above zero in the timed loop for fewer than 2^30
    // (1,073,741,824) iterations, so plain decrements are measured and not the one that reaches
    // zero.
    Kesto::SyncCounterId c = Kesto::SyncCounter::alloc(1 << 30);
    SideBySide times;
    const double start = SideBySide::now();
    for (auto _ : state) benchmark::DoNotOptimize(Kesto::SyncCounter::decrement(c, 1));
    times.world = SideBySide::now() - start;
    // After n iterations 2^30 - n is left, so taking off another 2^30 brings the count to zero or
    // below. This happens after the time was read.
    Kesto::SyncCounter::decrement(c, 1 << 30);
    std::atomic<int64_t> plain{int64_t(1) << 62};
    times.reference = SideBySide::time([&] {
        for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
            // fetch_sub answers the value before the subtraction; the extra 1 makes it the new
            // count.
            benchmark::DoNotOptimize(plain.fetch_sub(1, std::memory_order_acq_rel) - 1);
        }
    });
    times.report(state, static_cast<double>(state.iterations()), "atomic_per_decrement");
}
BENCHMARK(BM_Decrement);

static void BM_WaitAlreadyReached(benchmark::State& state) {
    Kesto::SyncCounterId c = Kesto::SyncCounter::alloc(10);
    SideBySide times;
    const double start = SideBySide::now();
    // The count is 10 and the target 20, so the wait has nothing to wait for.
    for (auto _ : state) Kesto::SyncCounter::Wait(c, 20); // compares and returns
    times.world = SideBySide::now() - start;
    Kesto::SyncCounter::decrement(c, 10);
    std::atomic<int64_t> plain{10};
    times.reference = SideBySide::time([&] {
        for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
            // 10 > 20 is false at the first load, so the body never runs and each round costs one
            // load and one compare.
            while (plain.load(std::memory_order_acquire) > 20) {
            }
            // Makes the compiler assume that memory changed, so it cannot merge the loads of
            // successive rounds.
            benchmark::ClobberMemory();
        }
    });
    times.report(state, static_cast<double>(state.iterations()), "atomic_per_check");
}
BENCHMARK(BM_WaitAlreadyReached);

// Round trip: this thread allocates and waits; a helper thread decrements.
static void BM_WaitWokenByOtherThread(benchmark::State& state) {
    // A mailbox for one counter id; the null id means empty.
    std::atomic<Kesto::SyncCounterId> pending{Kesto::kNullSyncCounter};
    std::atomic<bool> stop{false};
    std::thread helper([&] {
        while (!stop.load(std::memory_order_acquire)) {
            // Takes the id and empties the mailbox in one step, so no counter is decremented
            // twice.
            const Kesto::SyncCounterId c = pending.exchange(Kesto::kNullSyncCounter);
            if (c != Kesto::kNullSyncCounter) Kesto::SyncCounter::decrement(c, 1);
        }
    });
    for (auto _ : state) {
        const Kesto::SyncCounterId c = Kesto::SyncCounter::alloc(1);
        pending.store(c, std::memory_order_release);
        // Returns only once the helper has decremented, and by then it has emptied the mailbox.
        // The next store therefore never overwrites an id that is still waiting.
        Kesto::SyncCounter::Wait(c, 0);
    }
    // The last wait has returned, so no id is left behind. The join must come before pending and
    // stop go out of scope, since the helper uses both by reference.
    stop = true;
    helper.join();
}
// Wall time, because the round trip includes time spent waiting for the other thread, which this
// thread's CPU time could miss.
BENCHMARK(BM_WaitWokenByOtherThread)->UseRealTime();
