// The cost of one begin/end marker pair on the calling thread, with the profiler on (recorded in
// the rings, the game's sizes) and off (no profiler: the call sites only test the pointer).
#include "engine/core/profiler/Profiler.h"
#include "platform/AppleTimeMgr.h"

#include <benchmark/benchmark.h>

namespace {

constexpr uint32_t kHash = Kesto::djb2Hash("Bench::Marker");

// A frame begins every 4096 pairs, as frames would, so the ring never fills.
constexpr int kPairsPerFrame = 4096;

void BM_MarkerPairProfilerOn(benchmark::State& state) {
    Kesto::AppleTimeMgr time;
    Kesto::Profiler profiler;
    profiler.start(5, 8192, 1024);
    profiler.beginFrame();
    int pairs = 0;
    for (auto _ : state) {
        if (Kesto::Profiler* p = Kesto::Profiler::get()) p->beginMarker("Bench::Marker", kHash);
        if (Kesto::Profiler* p = Kesto::Profiler::get()) p->endMarker("Bench::Marker", kHash);
        if (++pairs == kPairsPerFrame) {
            pairs = 0;
            profiler.beginFrame();
        }
    }
    benchmark::DoNotOptimize(profiler.getCurrentThreadInfo()->getWritePosition());
    profiler.stop();
}
BENCHMARK(BM_MarkerPairProfilerOn);

void BM_MarkerPairProfilerOff(benchmark::State& state) {
    Kesto::AppleTimeMgr time;
    for (auto _ : state) {
        KESTO_PROFILE_SCOPE("Bench::Marker");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MarkerPairProfilerOff);

void BM_MarkerPairScopeProfilerOn(benchmark::State& state) {
    Kesto::AppleTimeMgr time;
    Kesto::Profiler profiler;
    profiler.start(5, 8192, 1024);
    profiler.beginFrame();
    int pairs = 0;
    for (auto _ : state) {
        {
            KESTO_PROFILE_SCOPE("Bench::Marker");
            benchmark::ClobberMemory();
        }
        if (++pairs == kPairsPerFrame) {
            pairs = 0;
            profiler.beginFrame();
        }
    }
    profiler.stop();
}
BENCHMARK(BM_MarkerPairScopeProfilerOn);

} // namespace
