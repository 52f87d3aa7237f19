// getOrCreate of an existing resource (a lookup under the read lock and one atomic add) from 1, 2
// and 8 threads, and the matching unuse; the same through findAndUse by id. Each iteration makes
// 256 calls through the manager and then 256 through the reference, a plain program doing the same
// work (the path's hash, a std::unordered_map lookup under a std::shared_mutex read lock, an atomic
// add and, for the unuse, an atomic subtract), both timed by the thread's clock: "per_call" and
// "ref_per_call" are the seconds per call of each, averaged over the threads, and "ratio" their ratio.
#include "engine/resources/ThreadSafeResourceMgr.h"
#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace {
struct BenchAsset : Kesto::PathBasedResource {
    explicit BenchAsset(const char* path) { setPath(path); }
    void load() override {}
    void unload() override {}
};
struct BenchMgr : Kesto::ThreadSafeResourceMgrT<BenchAsset, const char*> {
    BenchAsset* create(const char* key) override { return new BenchAsset(key); }
    const char* getTypeName() override { return "BenchAsset"; }
};
BenchMgr* manager() {
    static BenchMgr* mgr = [] {
        auto* m = new BenchMgr();
        m->getOrCreate("gfx/shared.png"); // kept: the resource always exists
        return m;
    }();
    return mgr;
}

// The reference: a table of counted entries by path hash behind a reader-writer lock.
struct ReferenceTable {
    struct Entry {
        std::atomic<int32_t> uses{1};
    };
    std::shared_mutex lock;
    std::unordered_map<uint32_t, Entry*> entries;

    Entry* findAndUse(uint32_t id) {
        std::shared_lock<std::shared_mutex> guard(lock);
        auto it = entries.find(id);
        if (it == entries.end()) return nullptr;
        it->second->uses.fetch_add(1, std::memory_order_relaxed);
        return it->second;
    }
    Entry* getOrCreate(const char* path) { return findAndUse(Kesto::PathBasedResource::hashPath(path)); }
    static void unuse(Entry* e) {
        if (e) e->uses.fetch_sub(1, std::memory_order_acq_rel);
    }
};
ReferenceTable* reference() {
    static ReferenceTable* table = [] {
        auto* t = new ReferenceTable();
        t->entries[Kesto::PathBasedResource::hashPath("gfx/shared.png")] = new ReferenceTable::Entry();
        return t;
    }();
    return table;
}

constexpr int kBatch = 256;

void report(benchmark::State& state, const SideBySide& times) {
    const double calls = static_cast<double>(state.iterations()) * kBatch;
    state.counters["per_call"] = benchmark::Counter(times.world / calls * 1e-9, benchmark::Counter::kAvgThreads);
    state.counters["ref_per_call"] = benchmark::Counter(times.reference / calls * 1e-9, benchmark::Counter::kAvgThreads);
    state.counters["ratio"] =
        benchmark::Counter(times.reference > 0.0 ? times.world / times.reference : 0.0, benchmark::Counter::kAvgThreads);
}
} // namespace

static void BM_GetOrCreateExisting(benchmark::State& state) {
    BenchMgr* mgr = manager();
    ReferenceTable* table = reference();
    SideBySide times;
    for (auto _ : state) {
        times.world += SideBySide::time([&] {
            for (int i = 0; i < kBatch; ++i) {
                BenchAsset* a = mgr->getOrCreate("gfx/shared.png");
                benchmark::DoNotOptimize(a);
                mgr->unuse(a);
            }
        });
        times.reference += SideBySide::time([&] {
            for (int i = 0; i < kBatch; ++i) {
                ReferenceTable::Entry* e = table->getOrCreate("gfx/shared.png");
                benchmark::DoNotOptimize(e);
                ReferenceTable::unuse(e);
            }
        });
    }
    report(state, times);
}
BENCHMARK(BM_GetOrCreateExisting)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();

static void BM_FindAndUseById(benchmark::State& state) {
    BenchMgr* mgr = manager();
    ReferenceTable* table = reference();
    const uint32_t id = Kesto::PathBasedResource::hashPath("gfx/shared.png");
    SideBySide times;
    for (auto _ : state) {
        times.world += SideBySide::time([&] {
            for (int i = 0; i < kBatch; ++i) {
                Kesto::Resource* a = mgr->findAndUse(id);
                benchmark::DoNotOptimize(a);
                mgr->unuse(a);
            }
        });
        times.reference += SideBySide::time([&] {
            for (int i = 0; i < kBatch; ++i) {
                ReferenceTable::Entry* e = table->findAndUse(id);
                benchmark::DoNotOptimize(e);
                ReferenceTable::unuse(e);
            }
        });
    }
    report(state, times);
}
BENCHMARK(BM_FindAndUseById)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();
