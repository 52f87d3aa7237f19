// getOrCreate of an existing resource (a lookup under the read lock and one atomic add) from 1, 2
// and 8 threads, and the matching unuse.
#include "engine/resources/ThreadSafeResourceMgr.h"

#include <benchmark/benchmark.h>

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
} // namespace

static void BM_GetOrCreateExisting(benchmark::State& state) {
    BenchMgr* mgr = manager();
    for (auto _ : state) {
        BenchAsset* a = mgr->getOrCreate("gfx/shared.png");
        benchmark::DoNotOptimize(a);
        mgr->unuse(a);
    }
}
BENCHMARK(BM_GetOrCreateExisting)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();

static void BM_FindAndUseById(benchmark::State& state) {
    BenchMgr* mgr = manager();
    const uint32_t id = Kesto::PathBasedResource::hashPath("gfx/shared.png");
    for (auto _ : state) {
        Kesto::Resource* a = mgr->findAndUse(id);
        benchmark::DoNotOptimize(a);
        mgr->unuse(a);
    }
}
BENCHMARK(BM_FindAndUseById)->Threads(1)->Threads(2)->Threads(8)->UseRealTime();
