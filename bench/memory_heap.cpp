// Allocation through the engine heap (operator new, the global heap, the container allocator)
// against plain malloc/free.
#include "engine/core/memory/HeapAllocator.h"
#include "engine/core/memory/Memory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

static void BM_Malloc(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_Malloc)->Arg(16)->Arg(256)->Arg(4096);

static void BM_EngineNewDelete(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        char* p = new char[size];
        benchmark::DoNotOptimize(p);
        delete[] p;
    }
}
BENCHMARK(BM_EngineNewDelete)->Arg(16)->Arg(256)->Arg(4096);

static void BM_GlobalHeapAlloc(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    Kesto::MemoryHeap* heap = Kesto::MemoryMgr::getGlobalHeap();
    for (auto _ : state) {
        void* p = heap->alloc(size, 16, __FILE__, __LINE__);
        benchmark::DoNotOptimize(p);
        heap->free(p, __FILE__, __LINE__);
    }
}
BENCHMARK(BM_GlobalHeapAlloc)->Arg(16)->Arg(256)->Arg(4096);

static void BM_EngineVectorGrow(benchmark::State& state) {
    for (auto _ : state) {
        Kesto::EngineVector<int> v;
        for (int i = 0; i < 1000; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_EngineVectorGrow);

static void BM_StdVectorMallocGrow(benchmark::State& state) {
    for (auto _ : state) {
        int* data = nullptr;
        size_t capacity = 0;
        for (size_t i = 0; i < 1000; ++i) {
            if (i == capacity) {
                capacity = capacity ? capacity * 2 : 1;
                data = static_cast<int*>(std::realloc(data, capacity * sizeof(int)));
            }
            data[i] = static_cast<int>(i);
        }
        benchmark::DoNotOptimize(data);
        std::free(data);
    }
}
BENCHMARK(BM_StdVectorMallocGrow);
