/*
 * Checks the engine's memory layer: the global heap and the manager that finds it, the aligned
 * allocation functions, the global operators new and delete, the containers built on the heap and
 * the two node pools. Some blocks are taken through one entry point and given back through
 * another, so the tests also fix which of them share an underlying allocator. Failure has two
 * forms here: calls that answer null, and a plain new that ends the process and therefore runs in
 * a death test. The pool tests read block and free counts to follow when a pool grows.
 */
#include "engine/core/memory/FastPool.h"
#include "engine/core/memory/HeapAllocator.h"
#include "engine/core/memory/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace Kesto;

// These tests ask for impossible blocks on purpose: under AddressSanitizer the allocator must
// answer null as the system's does, instead of stopping the program itself.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

TEST(MemoryHeap, GlobalHeapNameAndUsage) {
    MemoryHeap* heap = MemoryMgr::getGlobalHeap();
    EXPECT_STREQ(heap->getName(), "GlobalHeap");
    EXPECT_EQ(heap->getUsage(), (std::pair<uint64_t, uint64_t>(0, 0)));
    EXPECT_EQ(heap->getQueryA(), 0u);
    // The global heap exists without being registered, so it does not add to the heap count.
    EXPECT_EQ(MemoryMgr::GetSingleton()->getHeapCount(), 0);
}

TEST(MemoryHeap, FindHeapWithoutRegisteredHeapsIsGlobal) {
    int local = 0;
    // A stack address belongs to no heap, and null is a permitted query; both fall back to the
    // global heap instead of giving null.
    EXPECT_EQ(MemoryMgr::GetSingleton()->findHeap(&local), MemoryMgr::getGlobalHeap());
    EXPECT_EQ(MemoryMgr::GetSingleton()->findHeap(nullptr), MemoryMgr::getGlobalHeap());
}

TEST(MemoryHeap, SmallAlignmentsGiveEightAlignedBlocks) {
    MemoryHeap* heap = MemoryMgr::getGlobalHeap();
    // posix_memalign takes only powers of two that are multiples of the pointer size, so on a
    // 64-bit system 1, 2 and 4 cannot be handed to it as they are. The heap has to accept them and
    // still answer with 8-aligned memory.
    for (uint64_t align : {1u, 2u, 4u, 8u}) {
        void* p = heap->alloc(13, align, __FILE__, __LINE__);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        heap->free(p, __FILE__, __LINE__);
    }
    void* big = heap->alloc(100, 256, __FILE__, __LINE__);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 256, 0u);
    heap->free(big, __FILE__, __LINE__);
}

TEST(MemoryHeap, NewIsSixteenAligned) {
    // The range includes sizes below 16, for which an allocator could settle for a weaker
    // alignment.
    for (int i = 1; i < 64; ++i) {
        char* p = new char[static_cast<size_t>(i)];
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        delete[] p;
    }
}

TEST(MemoryHeap, BadAlignmentFailsWithNull) {
    testing::internal::CaptureStderr();
    // 24 is a multiple of 8 but no power of two, so the request is rejected. The failure is
    // reported on stderr and returned as null; it does not end the process as a failed plain new
    // does.
    void* p = memAlignedAlloc(16, 24, __FILE__, __LINE__);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(err.find("posix_memalign : "), std::string::npos);
}

TEST(MemoryHeap, MallocBlockFreedThroughDelete) {
    void* p = memAlloc(32, __FILE__, __LINE__);
    ASSERT_NE(p, nullptr);
    ::operator delete(p); // the global heap frees with free
}

TEST(MemoryHeap, AlignedReallocCopiesNoMoreThanTheOldBlockHolds) {
    MemoryHeap* heap = MemoryMgr::getGlobalHeap();
    auto* p = static_cast<unsigned char*>(heap->alloc(8, 16, __FILE__, __LINE__));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 8);
    // Growing: only the old block's bytes are read (AddressSanitizer would catch an over-read).
    auto* q = static_cast<unsigned char*>(heap->realloc(p, 4096, 64, __FILE__, __LINE__));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 64, 0u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(q[i], 0xAB);
    // Shrinking: only the new size is copied.
    auto* r = static_cast<unsigned char*>(memAlignedRealloc(q, 4, 8, __FILE__, __LINE__));
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i], 0xAB);
    // Each successful realloc takes over the block it was given, so p and q must not be freed
    // here; only r is still owned.
    heap->free(r, __FILE__, __LINE__);
    // With no old block, realloc acts as a plain aligned allocation.
    void* fresh = memAlignedRealloc(nullptr, 10, 16, __FILE__, __LINE__);
    ASSERT_NE(fresh, nullptr);
    memFree(fresh, __FILE__, __LINE__);
}

TEST(MemoryHeap, NothrowNewOfHugeSizeReturnsNull) {
    // 2^62 bytes exceed what the address space can offer, so the request fails on every machine.
    // The nothrow form must hand the failure back and not take the fatal path of plain new.
    void* p = ::operator new(static_cast<size_t>(1) << 62, std::nothrow);
    EXPECT_EQ(p, nullptr);
}

TEST(MemoryHeapDeathTest, RunningOutEndsWithStatusOneNotACoreDump) {
    // The exit must be a normal one with code 1; an abort signal would fail this check. Printing p
    // uses the result, so the compiler has no reason to drop the allocation.
    EXPECT_EXIT(
        {
            void* p = ::operator new(static_cast<size_t>(1) << 62);
            std::printf("%p\n", p);
        },
        ::testing::ExitedWithCode(1), "out of memory: the engine heap could not allocate");
}

TEST(MemoryHeapDeathTest, NewNeverReturnsNull) {
    // EXPECT_DEATH accepts a signal as well as a nonzero exit code, so this holds only that
    // control does not come back from the failed new.
    EXPECT_DEATH(
        {
            void* p = ::operator new(static_cast<size_t>(1) << 62);
            std::printf("%p\n", p);
        },
        "could not allocate");
}

TEST(MemoryHeap, AllocFromAndFreeFrom) {
    void* p = MemoryHeap::allocFrom(40, MemoryMgr::getGlobalHeap(), __FILE__, __LINE__);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    // The heap is passed again on release and has to be the one the block came from.
    MemoryHeap::freeFrom(p, MemoryMgr::getGlobalHeap(), __FILE__, __LINE__);
}

TEST(MemoryHeap, EngineContainersUseTheHeap) {
    EngineVector<int> v;
    // The pushes outgrow the vector's storage several times, so old blocks are also returned to
    // the heap during the loop.
    for (int i = 0; i < 1000; ++i) v.push_back(i);
    EXPECT_EQ(v.get_allocator().heap(), MemoryMgr::getGlobalHeap());
    EngineString s("a text long enough to leave the small-string buffer behind");
    EngineHashMap<uint32_t, int> map;
    map[7] = 3;
    EXPECT_EQ(v[999], 999);
    EXPECT_EQ(map[7], 3);
}

TEST(FastPool, HandsOutABlockHighestAddressFirstThenGrows) {
    // One block serves 64 nodes, the first one and the 63 of the loop, so the count comes first
    // here. The thread-safe pool below takes the node size first.
    FastPool pool(64, 32);
    void* first = pool.allocate();
    EXPECT_EQ(pool.getBlockCount(), 1u);
    void* previous = first;
    for (int i = 1; i < 64; ++i) {
        void* node = pool.allocate();
        EXPECT_LT(reinterpret_cast<uintptr_t>(node), reinterpret_cast<uintptr_t>(previous));
        previous = node;
    }
    EXPECT_EQ(pool.getFreeCount(), 0u);
    EXPECT_EQ(pool.getBlockCount(), 1u);
    void* extra = pool.allocate();
    EXPECT_EQ(pool.getBlockCount(), 2u);
    pool.free(extra);
    // Freed nodes return in last-in, first-out order: extra goes back before first, so first is
    // handed out again before extra.
    pool.free(first);
    EXPECT_EQ(pool.allocate(), first); // freed nodes come back before new blocks
    EXPECT_EQ(pool.allocate(), extra);
    EXPECT_EQ(pool.getBlockCount(), 2u);
}

TEST(ThreadSafeFastPool, NodeSizesRoundToEight) {
    EXPECT_EQ(ThreadSafeFastPool(3, 16).getNodeSize(), 8u);
    EXPECT_EQ(ThreadSafeFastPool(8, 16).getNodeSize(), 8u);
    // Sizes go up to the next multiple of 8: 3 becomes 8, 8 stays, 20 becomes 24.
    EXPECT_EQ(ThreadSafeFastPool(20, 16).getNodeSize(), 24u);
    ThreadSafeFastPool pool(32, 256);
    void* a = pool.allocate();
    EXPECT_EQ(pool.getBlockCount(), 1u);
    // A block holds 256 nodes, and one of them is handed out.
    EXPECT_EQ(pool.getFreeCount(), 255u);
    pool.free(a);
    EXPECT_EQ(pool.getFreeCount(), 256u);
}
