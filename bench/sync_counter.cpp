// Sync counters: allocation, decrement, and a wait that another thread ends.
#include "engine/core/threads/SyncCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

static void BM_AllocAndFinish(benchmark::State& state) {
    for (auto _ : state) {
        const Kesto::SyncCounterId c = Kesto::SyncCounter::alloc(1);
        benchmark::DoNotOptimize(Kesto::SyncCounter::decrement(c, 1));
    }
}
BENCHMARK(BM_AllocAndFinish);

static void BM_Decrement(benchmark::State& state) {
    Kesto::SyncCounterId c = Kesto::SyncCounter::alloc(1 << 30);
    for (auto _ : state) benchmark::DoNotOptimize(Kesto::SyncCounter::decrement(c, 1));
    Kesto::SyncCounter::decrement(c, 1 << 30);
}
BENCHMARK(BM_Decrement);

static void BM_WaitAlreadyReached(benchmark::State& state) {
    Kesto::SyncCounterId c = Kesto::SyncCounter::alloc(10);
    for (auto _ : state) Kesto::SyncCounter::Wait(c, 20); // compares and returns
    Kesto::SyncCounter::decrement(c, 10);
}
BENCHMARK(BM_WaitAlreadyReached);

// Round trip: this thread allocates and waits; a helper thread decrements.
static void BM_WaitWokenByOtherThread(benchmark::State& state) {
    std::atomic<Kesto::SyncCounterId> pending{Kesto::kNullSyncCounter};
    std::atomic<bool> stop{false};
    std::thread helper([&] {
        while (!stop.load(std::memory_order_acquire)) {
            const Kesto::SyncCounterId c = pending.exchange(Kesto::kNullSyncCounter);
            if (c != Kesto::kNullSyncCounter) Kesto::SyncCounter::decrement(c, 1);
        }
    });
    for (auto _ : state) {
        const Kesto::SyncCounterId c = Kesto::SyncCounter::alloc(1);
        pending.store(c, std::memory_order_release);
        Kesto::SyncCounter::Wait(c, 0);
    }
    stop = true;
    helper.join();
}
BENCHMARK(BM_WaitWokenByOtherThread)->UseRealTime();
