// Allocation through the engine heap (operator new, the global heap, the container allocator)
// against plain malloc/free; each engine case also times the same work through malloc/free in the
// same run and prints the ratio.
#include "engine/core/memory/HeapAllocator.h"
#include "engine/core/memory/Memory.h"

#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

// Each engine case reads the clock once before and once after its whole benchmark loop and keeps
// the difference in times.world. It then repeats the same amount of work through the C heap, puts
// that time in times.reference and reports the two together. The reference has to come after the
// loop, since it takes its repeat count from state.iterations(). The two plain cases run the C
// heap work under the framework's timing alone.
static void BM_Malloc(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        // Makes the pointer count as used, so the compiler cannot remove the malloc/free pair as
        // dead work.
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_Malloc)->Arg(16)->Arg(256)->Arg(4096);

// The same number of malloc/free pairs of the size, timed into times.reference.
static void mallocReference(benchmark::State& state, size_t size, SideBySide& times) {
    times.reference += SideBySide::time([&] {
        for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
            void* p = std::malloc(size);
            benchmark::DoNotOptimize(p);
            std::free(p);
        }
    });
    times.report(state, static_cast<double>(state.iterations()), "malloc_per_pair");
}

static void BM_EngineNewDelete(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    SideBySide times;
    const double start = SideBySide::now();
    for (auto _ : state) {
        char* p = new char[size];
        benchmark::DoNotOptimize(p);
        delete[] p;
    }
    // Read before the reference runs, so that its malloc pairs are not counted as engine time.
    times.world = SideBySide::now() - start;
    mallocReference(state, size, times);
}
BENCHMARK(BM_EngineNewDelete)->Arg(16)->Arg(256)->Arg(4096);

static void BM_GlobalHeapAlloc(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    Kesto::MemoryHeap* heap = Kesto::MemoryMgr::getGlobalHeap();
    SideBySide times;
    const double start = SideBySide::now();
    for (auto _ : state) {
        void* p = heap->alloc(size, 16, __FILE__, __LINE__);
        benchmark::DoNotOptimize(p);
        heap->free(p, __FILE__, __LINE__);
    }
    times.world = SideBySide::now() - start;
    mallocReference(state, size, times);
}
BENCHMARK(BM_GlobalHeapAlloc)->Arg(16)->Arg(256)->Arg(4096);

// A thousand ints appended to a buffer grown by doubling through realloc.
static void reallocGrow() {
    int* data = nullptr;
    size_t capacity = 0;
    for (size_t i = 0; i < 1000; ++i) {
        if (i == capacity) {
            // Capacity goes 1, 2, 4 and so on up to 1024, so 1000 appends make 11 realloc calls.
            // The first passes a null pointer, which realloc treats as a plain malloc.
            capacity = capacity ? capacity * 2 : 1;
            data = static_cast<int*>(std::realloc(data, capacity * sizeof(int)));
        }
        data[i] = static_cast<int>(i);
    }
    benchmark::DoNotOptimize(data);
    std::free(data);
}

static void BM_EngineVectorGrow(benchmark::State& state) {
    SideBySide times;
    const double start = SideBySide::now();
    for (auto _ : state) {
        // Built inside the loop, so each iteration grows from empty and also pays for the release,
        // as reallocGrow does with its free.
        Kesto::EngineVector<int> v;
        for (int i = 0; i < 1000; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    times.world = SideBySide::now() - start;
    times.reference = SideBySide::time([&] {
        for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) reallocGrow();
    });
    times.report(state, static_cast<double>(state.iterations()), "realloc_per_grow");
}
BENCHMARK(BM_EngineVectorGrow);

// Runs the same reallocGrow that serves as the reference above; no vector is involved.
static void BM_StdVectorMallocGrow(benchmark::State& state) {
    for (auto _ : state) reallocGrow();
}
BENCHMARK(BM_StdVectorMallocGrow);
