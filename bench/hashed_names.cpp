// Name registration: a repeated name is answered from the per-thread cache without a lock; a
// new name goes to the locked database. The lookup also times a plain std::unordered_map of the
// same names in the same run and prints the ratio.
#include "engine/core/hash/HashedName.h"

#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unordered_map>

static void BM_RegisterRepeatedName(benchmark::State& state) {
    const char* text = "Kesto::Profiler::Marker";
    const uint32_t hash = Kesto::djb2Hash(text);
    for (auto _ : state) benchmark::DoNotOptimize(Kesto::registerHashedName(hash, text));
}
BENCHMARK(BM_RegisterRepeatedName)->Threads(1)->Threads(4);

static void BM_HashAndRegisterLiteral(benchmark::State& state) {
    for (auto _ : state) {
        Kesto::HashedName name("SyncCounter::Wait");
        benchmark::DoNotOptimize(name.value);
    }
}
BENCHMARK(BM_HashAndRegisterLiteral);

static void BM_LookupFromSecondLevel(benchmark::State& state) {
    // 64 names cycle through the 16-entry first level, so lookups come from the second level.
    char texts[64][32];
    uint32_t hashes[64];
    for (int i = 0; i < 64; ++i) {
        std::snprintf(texts[i], sizeof texts[i], "bench/name/%d", i);
        hashes[i] = Kesto::djb2Hash(texts[i]);
        Kesto::registerHashedName(hashes[i], texts[i]);
    }
    int i = 0;
    SideBySide times;
    const double start = SideBySide::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Kesto::lookupHashedName(hashes[i]));
        i = (i + 1) & 63;
    }
    times.world = SideBySide::now() - start;
    std::unordered_map<uint32_t, const char*> plain;
    for (int k = 0; k < 64; ++k) plain.emplace(hashes[k], texts[k]);
    times.reference = SideBySide::time([&] {
        int k = 0;
        for (benchmark::IterationCount n = 0; n < state.iterations(); ++n) {
            benchmark::DoNotOptimize(plain.find(hashes[k])->second);
            k = (k + 1) & 63;
        }
    });
    times.report(state, static_cast<double>(state.iterations()), "map_per_lookup");
}
BENCHMARK(BM_LookupFromSecondLevel);

static void BM_RegisterNewNames(benchmark::State& state) {
    static uint32_t next = 0;
    char text[48];
    for (auto _ : state) {
        std::snprintf(text, sizeof text, "bench/new/%u", next++);
        benchmark::DoNotOptimize(Kesto::registerHashedName(Kesto::djb2Hash(text), text));
    }
}
BENCHMARK(BM_RegisterNewNames);

static void BM_HashPathName(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Kesto::hashPathName("Gfx\\Menu\\Title.PNG"));
}
BENCHMARK(BM_HashPathName);
