// The cost of one begin/end marker pair on the calling thread, with the profiler on (recorded in
// the rings, the game's sizes) and off (no profiler: the call sites only test the pointer). With
// the profiler on, the same run also times a plain loop that does what a pair must (two time
// reads, the name and both times stored in a ring) and prints the ratio.
#include "engine/core/profiler/Profiler.h"
#include "platform/AppleTimeMgr.h"

#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr uint32_t kHash = Kesto::djb2Hash("Bench::Marker");

// A frame begins every 4096 pairs, as frames would, so the ring never fills.
constexpr int kPairsPerFrame = 4096;

// The plain loop: `count` pairs written into a ring of the profiler's size for one thread.
void referencePairs(Kesto::TimeMgr& time, benchmark::IterationCount count) {
    struct Record {
        const char* name;
        int64_t start, end;
    };
    static std::vector<Record> ring(5 * 8192);
    size_t at = 0;
    for (benchmark::IterationCount i = 0; i < count; ++i) {
        Record& r = ring[at];
        r.name = "Bench::Marker";
        r.start = time.getTimeMarker();
        r.end = time.getTimeMarker();
        at = at + 1 == ring.size() ? 0 : at + 1;
    }
    benchmark::DoNotOptimize(ring.data());
}

void BM_MarkerPairProfilerOn(benchmark::State& state) {
    Kesto::AppleTimeMgr time;
    Kesto::Profiler profiler;
    profiler.start(5, 8192, 1024);
    profiler.beginFrame();
    int pairs = 0;
    SideBySide times;
    const double start = SideBySide::now();
    for (auto _ : state) {
        if (Kesto::Profiler* p = Kesto::Profiler::get()) p->beginMarker("Bench::Marker", kHash);
        if (Kesto::Profiler* p = Kesto::Profiler::get()) p->endMarker("Bench::Marker", kHash);
        if (++pairs == kPairsPerFrame) {
            pairs = 0;
            profiler.beginFrame();
        }
    }
    times.world = SideBySide::now() - start;
    benchmark::DoNotOptimize(profiler.getCurrentThreadInfo()->getWritePosition());
    profiler.stop();
    times.reference = SideBySide::time([&] { referencePairs(time, state.iterations()); });
    times.report(state, static_cast<double>(state.iterations()), "plain_per_pair");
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
